// The sentences of the note on a failed continuity solve along x that the conductances of the line's cells
// decide: the cells of the smallest and the largest conductance, and the neighbours whose conductances
// differ by more than double precision resolves.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace semquill {

// Those sentences for the conductances `G` of a line (cell c, from 1, at G[c - 1]), each starting on a new
// line: the cell of the smallest conductance; the cell of the largest where it is another; the neighbouring
// cells that differ by the largest factor where that factor is beyond what double precision resolves (one
// of them 0 differs by more than any factor). A conductance that is not a number sorts first, then 0.
// `cell` describes a cell, `at` gives the position of a grid point in nm as text. The cells the sentences
// name are appended to `named` in the order named.
std::string conductanceSentences(std::span<const double> G, const std::function<std::string(int)>& cell,
                                 const std::function<std::string(int)>& at, std::vector<int>& named);

} // namespace semquill
