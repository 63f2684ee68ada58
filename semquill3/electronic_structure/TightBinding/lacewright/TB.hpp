// The atomistic tight-binding engine's run: settings, parse and material
// data files, k vectors, reference state and coupling names, the strained
// supercell with its neighbour lists, the potential per atom, the atoms of
// every object, and per k vector and alloy realisation the Hamiltonian and
// its band edges, written to the eigenvalues file in the input directory.
#pragma once

#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"
#include "electronic_structure/TightBinding/lacewright/supercell.hpp"
#include "numerical_library/matrix_view.hpp"

#include <span>
#include <string>
#include <vector>

namespace sq3::lacewright {

// The k-vector table of a run: one vector per line of the file, fractions
// of the supercell's reciprocal vectors.
std::vector<vec3<double>> read_k_vectors();
// Reads the reference state and coupling names and numbers every ion's
// states and every pair's couplings against them.
void read_reference_names(int n_obj);
// One potential energy [eV] per atom from the strain directory.
void read_potential();
// Gives objects 2 .. n_obj their atoms (a well interval along axis 3 or a
// shape file) and those atoms the objects' ion names.
void assign_objects(int n_obj);

// One engine run. The record is not read; constants in Angstrom, the
// lattice type "cub" or "hex", the orientation from crystal to simulation
// axes, n_obj objects (the matrix included), the displacement field
// (3 x points, metres) on the grid (nm).
void lacewright(tbstruc::tb_record& record, const vec3<double>& constants, const std::string& lattice_type,
                const orientation& o, int n_obj, matrix_view<const double> displacement,
                std::span<const double> grid);

} // namespace sq3::lacewright
