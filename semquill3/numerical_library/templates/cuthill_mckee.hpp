// The reverse Cuthill-McKee order of the nodes of a symmetric pattern: a
// breadth-first sweep of each connected part from a far node (the first
// node of the last level of a sweep from its first node), the neighbours of
// a node in order of rising degree, then reversed. On the grids of the
// program it gives a band no wider than a few cross-sections.
//
// The pattern is given by rows, 1-based: the neighbours of node i are
// next(first(i)) .. next(first(i + 1) - 1), both triangles, no diagonal;
// first has n + 1 entries.
#pragma once

#include <vector>

namespace sq3 {

// order(k) is the node placed k-th, k = 1..n.
std::vector<int> reverse_cuthill_mckee(int n, const std::vector<int>& first, const std::vector<int>& next);

} // namespace sq3
