// Lattice helpers of the Hamiltonian assembly (the direction cosines of a
// bond, the vector between two atoms of one supercell) and the print-out of
// the neighbour table. Lengths in Angstrom.
#pragma once

#include "electronic_structure/TightBinding/lacewright/vectors.hpp"

namespace sq3::lacewright {

// v / |v|, or (0, 0, 0) when |v| <= emach.
vec3<double> cosine(const vec3<double>& v);
// The Cartesian vector from atom j to atom i inside one supercell (no lattice
// translation): the cell vectors times the difference of their fractional
// coordinates.
vec3<double> d_basis(int i, int j);
// Prints the neighbour table (short form for print level 1, long form from
// 2, nothing below 1): every pair once, under its higher-numbered atom, and
// every atom with itself and its own periodic images. Leaves current_near null.
void lattice_output();

} // namespace sq3::lacewright
