// The supercell of the engine: the oriented conventional cell of a
// zincblende ("cub") or wurtzite ("hex") crystal and its atoms, the supercell
// of whole conventional cells between the parse file's bounds, its atoms
// sorted by atomic planes (along axis 3, then 2, then 1: the row order of the
// Hamiltonian), strained by the simulator's displacement field, and the
// basis and coordinate output files.
//
// Cell vectors are stored as columns: at1(P, k) is vector k. Lengths in
// Angstrom; atom coordinates are fractions of the cell vectors.
#pragma once

#include "electronic_structure/TightBinding/lacewright/parameter.hpp"
#include "electronic_structure/TightBinding/lacewright/vectors.hpp"
#include "numerical_library/matrix_view.hpp"

#include <span>
#include <string_view>

namespace sq3::lacewright {

using cell_vectors = std::array<vec3<double>, 3>;
using orientation = std::array<std::array<double, 3>, 3>; // O(i, j) = at1(at1(o, i), j)

// The 27 translations with components -1..1, by increasing length, equal
// lengths in the order i (slowest), j, k (fastest).
void lattice_vectors();

// The primitive vectors of the lattice type; another type stops the run.
cell_vectors primitive_lattice(std::string_view lattice_type, const vec3<double>& constants);
// The primitive vectors P (turned onto [111] for "hex") and the oriented
// conventional cell C, printed.
void make_conv_cell(cell_vectors& p, cell_vectors& c, const vec3<double>& constants,
                    std::string_view lattice_type, const orientation& o);
// The atoms of one primitive cell, named after the ions of object 1.
ion_basis primitive_basis(std::string_view lattice_type, int& n_prim);
// The atoms of the box [0, |c1|) x [0, |c2|) x [0, |c3|), in order of acceptance.
ion_basis make_conv_basis(const cell_vectors& p, const cell_vectors& c, int& n_conv,
                          std::string_view lattice_type, const orientation& o);
// Reorders the atoms stably by atomic plane along `axis` and sets their
// plane indices and max_planes(axis).
void sort_basis(ion_basis& atoms, int axis);
// Moves every atom by its displacement [Angstrom], component i along supercell axis i.
void strain_cell(std::span<const vec3<double>> displacement);
// Builds the strained supercell and its neighbour lists; the displacement
// field (3 x points, metres) and grid (nm) are the simulator's.
void super_cell(const vec3<double>& constants, std::string_view lattice_type, const orientation& o,
                matrix_view<const double> displacement, std::span<const double> grid);

// The xmol file of the atoms and one hydrogen per dangling bond, in the
// run's output directory.
void basis_output();
// The absolute atom coordinates, in the strain directory.
void basis_coord_output();

} // namespace sq3::lacewright
