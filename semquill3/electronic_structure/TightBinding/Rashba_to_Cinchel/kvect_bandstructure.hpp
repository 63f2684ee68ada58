// The k paths of band-structure runs of the integrated tight-binding program:
// a polyline through fixed vertices of k space (pure numbers; the caller
// states the unit), sampled with a fixed number of points per segment, with
// a path coordinate that runs from 0 at the first point to 1 at the last.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace sq3::mod_kvect_bandstructure {

struct k_path {
    int nr_kpoints = 0;
    std::vector<std::array<double, 3>> vectcartm; // k vector n at position n (from 1, through at1)
    std::vector<double> path_coordv;
};

// Family "bulk" (6 segments through L, Gamma, X, U, L, K, Gamma; the path
// name is ignored) or "superlattice" ("band" with 2 or 4 segments, or one of
// the two k_parallel paths with 2). Each segment adds nr_k_between_vertices
// points from its start vertex on; the last vertex closes the path. A family,
// path name or count that does not fit stops the run naming it.
k_path kvect_bandstructure(std::string_view cinchel_typec, std::string_view ktypec, int nr_vertices,
                           int nr_k_between_vertices);

} // namespace sq3::mod_kvect_bandstructure
