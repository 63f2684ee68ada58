// Fixed (Dirichlet) potentials on the assembled Poisson problem: a fixed
// node's rows become scaled identity rows, diagonal d (10 in 1D, 1 in 2D,
// 1e-9 in 3D) and right-hand side d * value, its couplings move into the
// right-hand side of its neighbours and its charge weights are cleared.
#pragma once

namespace sq3::mod_set_dirichlet_poisson {

// Fixes every unknown of node (i, j, k) to value (V).
void dirichlet(int i, int j, int k, double value);

// Fixes the nodes of every Poisson cluster with the value its kind gives,
// the last cluster first; a node is fixed once per call, so a node shared by
// two contacts takes the later contact's value.
void set_dirichlet_poisson();

} // namespace sq3::mod_set_dirichlet_poisson
