// The contacts of the current equations and the boundary values of the
// outer faces. Only voltage-controlled contacts become current contacts:
// ohmic and Schottky contacts with control "voltage", and Fermi contacts,
// in that order, each of kind 2 (its quasi-Fermi level is the equilibrium
// level lowered by the applied voltage times |q|). Mixed, current-controlled,
// Dirichlet and Neumann contacts are reported and left out, Fermi-linear
// contacts left out silently.
#pragma once

namespace sq3::current_functions {

// Rebuilds the boundary arrays of the domain's dimension (every face of
// kind 1, value 0: zero normal current) and the contacts
// (current::num_current_clusters, current_clusterm and its cell map) from
// the Poisson contacts, printing the list; the voltages are those the
// contacts hold now.
void define_current_clusters();

// The boundary value of part `whichinterface` (2D/3D) of the boundary face
// of node (i, j, k): ch "l" or "r" in 1D, "x", "y" or "z" (the axis normal
// to the face) in 2D and 3D. A malformed request ends the run.
double boundary_value_current(char ch, int i, int j, int k, int whichinterface);

// density times mobility times gradient: the drift-diffusion current of one face.
double getcurrentdriftdiffusion(double density, double mobility, double gradient);

} // namespace sq3::current_functions
