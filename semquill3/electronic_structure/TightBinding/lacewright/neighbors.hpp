// The neighbour lists of the supercell: for every atom, every atom up to the
// neighbour order max_near among the images in the 27 cells around it,
// grouped into distance shells (order 0 is the atom itself), and the
// first-order bonds that leave the supercell through a face that is not
// periodic (dangling bonds). One node per atom, in atom order, from
// parameter.start_near; a node's entries are sorted by neighbour atom, then
// order, then translation.
#pragma once

#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <array>
#include <vector>

namespace sq3::lacewright {

// Builds the whole list, n_dg, n_dg_bond and n_coupled, and prints the shell
// table of atom 1 and the number of dangling bonds.
void neighbours_list();
// Recomputes every entry's distance from the current coordinates and prim.
void neighbours_dist();
// Whether entry j of the node at current_near is a dangling bond.
bool is_dg_bond(int j);
// The half-width of the search window in atomic planes per direction, as
// the last search left it.
const std::array<int, 3>& n_planes_max();
// The candidate neighbours of atom i in the current window, in increasing
// order: the atoms of the planes inside the window along all three
// directions (across the periodic wrap included), found through an index of
// the atoms by plane.
std::vector<int> select_neighbours(int i);
// The same candidates by testing every atom against atom i (for checks).
std::vector<int> select_neighbours_by_test(int i);

} // namespace sq3::lacewright
