// The Poisson equation of a two- or three-dimensional device by box
// integration over the physical grid: the symmetric matrix, the
// charge-independent right-hand side and the charge weights of the problem
// store.
//
// The control volume of a node is cut by the grid cells around it into
// 2^dim octants, o = 1 + bx + 2 by + 4 bz (b = 1 on the upper side of the
// axis). Every octant contributes to nine slots: 1 z-, 2 y-, 3 x-, 4 centre,
// 5 x+, 6 y+, 7 z+ couplings, 8 boundary flux (right-hand side), 9 volume.
// A multiple point puts all couplings and charges on its first copy; the
// further copies are tied to it by weak couplings.
#pragma once

#include <array>

namespace sq3::poisson_setup2d3d {

// Assembles the store of the present problem in one pass over the nodes
// (k outermost, i innermost). The off-diagonal elements go into lists whose
// capacity is "poisson-allocate-auxiliary-matrix"; a row that would overflow
// them stops the run naming that keyword.
void poissonmatrix2d3d();

// The nine slots of octant o of node (i, j, k): eps_self the permittivity of
// the octant's cell seen from the node, eps_x/y/z the same cell seen from the
// neighbour across that axis; faces (x, y, z) mark the simulation-boundary
// faces whose prescribed field enters slot 8.
std::array<double, 9> box(int octant, int i, int j, int k, double eps_self, double eps_x, double eps_y,
                          double eps_z, std::array<bool, 3> faces);

} // namespace sq3::poisson_setup2d3d
