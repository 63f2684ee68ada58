// The box-integrated current-continuity equation of one carrier on a 2D or
// 3D grid, assembled into the store of module current.
//
// Row of an interior node: the diagonal is the sum of the face conductances
// of every octant whose cell lies inside the grid and outside the current
// contacts, each upper neighbour gets -G (the lower couplings are the lower
// neighbours' upper ones: one element per pair, checked to agree unless a
// magnetic field makes them unequal), the right-hand side is -R (electrons)
// or +R (holes) with R the net recombination integrated over the present
// part of the box. Faces at the domain edge or towards a contact carry no
// current; contact rows are set afterwards (set_dirichlet_current). A node
// whose cells all lie in contacts gets identity rows. The further copies of
// an interface node are tied to its first copy with K = 0.01 times the first
// copy's star diagonal (added to it), so that they all solve to its level;
// the copies of kind 'a' form a star around the second copy.
//
// The elements are collected in lists bounded by the setting
// "current-allocate-auxiliary-matrix" and compacted to the exact count at
// the end; a bound too small ends the run asking for a larger value.
#pragma once

#include <string_view>

namespace sq3::current_setup2d3d {

void currentmatrix2d3d(std::string_view chargec);

// The same discretization into block whichmatrix (1 .. 4) of the coupled
// Jacobian (current::curmatv) in mode "matrix" (the matrix above) or
// "diffEF" (derivatives of the face currents with respect to the potential
// at the density addresses, every neighbour of a row stored, lower ones
// first). The block must be released before.
void currentmatrix_for_coupled2d3d(int whichmatrix, std::string_view chargec, std::string_view modec);

} // namespace sq3::current_setup2d3d
