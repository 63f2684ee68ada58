// The rotated valence-band strain Hamiltonian at a material grid point and at
// a node of the physical grid; at a node the deformation potentials are the
// plain mean over the node's 2^dim octant cells.
#pragma once

#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"

namespace sq3::set_strain_mat {

using mod_setup_rot_kp::cmatrix3;
using mod_setup_rot_kp::strain_coefficients;

cmatrix3 getstrainhvvmaterialpoint(int i, const matrix3& r);
strain_coefficients getdeformationpotentials(int i, int j, int k);
cmatrix3 getstrainhvvphysgridpoint(int i, int j, int k, const matrix3& r);

} // namespace sq3::set_strain_mat
