// The contact nodes of an assembled current matrix become fixed-value
// (Dirichlet) rows. Every contact of current::current_clusterm is walked,
// from the highest number down (where contacts share a node the highest
// sets its value), and each node its cells touch is handed once to the row
// routine. Values are quasi-Fermi potentials (V): for a contact of kind 2
// fermi_equilibrium / |q| - voltage, kind 1 the voltage, kind 3 zero on the
// nodes inside the kind-1 contacts.
#pragma once

namespace sq3::mod_set_dirichlet_current {

// coupled false: the current-block store of module current; true: block
// whichmatrix (1 .. 4) of the coupled Jacobian (its row routine belongs to
// the block builders).
void set_dirichlet_current(bool coupled, int whichmatrix);

// Makes the equations of node (i, j, k) in the current-block store fixed
// rows: diagonal s, right-hand side s times value (s = 10 in 1D and 3D, 1 in
// 2D), its couplings moved to the right-hand sides of the rows they touch.
void dirichlet(int i, int j, int k, double value);

} // namespace sq3::mod_set_dirichlet_current
