// Absolute valence-band edges (heavy, light and split-off hole) at a material
// grid point, strain included. The 6x6 valence-band Hamiltonian at k = 0
// (spin-orbit and crystal-field part plus strain) is diagonalised and its
// eigenvalues are told apart by their overlap with hole states quantised
// along the strain's principal axis. Zincblende edges come from the strained
// 6-band model of kp2sb (the 6x6 values then only serve a diagnostic
// comparison); wurtzite edges are the 6x6 eigenvalues.
#pragma once

#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"

#include <array>

namespace sq3 {

// result[0] heavy, result[1] light, result[2] split-off hole, in the units of E_v of the k.p sets.
void vb_abs_energyv(std::array<double, 3>& result, int i);

// The hole states quantised along the principal axis of eps that stands
// apart (columns: heavy, light, split-off hole and their partners), and the
// spin-orbit matrix turned into the same frame (left as it is without strain).
void get_basis_vectors(const matrix3& eps, mod_setup_rot_kp::cmatrix6& basis,
                       mod_setup_rot_kp::cmatrix6& h_so);

// One eigenvector per hole kind from overlap[j][k] (eigenvector j in
// ascending order of eigenvalue, kind k = heavy, light, split-off): each kind
// in turn takes the unused eigenvector of largest overlap, ties going to the
// lower eigenvalue. `collided` is set when a kind's best eigenvector was
// already taken by an earlier kind.
std::array<int, 3> assign_hole_kinds(const std::array<std::array<double, 3>, 6>& overlap, bool& collided);

} // namespace sq3
