// Material-point conversions: linear number, index triple and coordinates of
// the points of the material grid (axis 1 fastest). The conversions keep no
// state, so threaded loops may call them.
#pragma once

#include <array>

namespace sq3::input_block_one {

// Coordinates (nm) of material point i_j_k along axes 1, 2, 3; 0 on the
// axes the domain does not have. A number outside 1 .. n_material_points
// stops the run.
std::array<double, 3> material_coordinates(int i_j_k);

// Linear material number of (i, j, k); j is ignored in one dimension, k in
// one and two. No range check.
int ijk_2_i_j_k(int i, int j, int k);

// Index triple of material point i_j_k; 1 on the axes the domain does not
// have. No range check.
std::array<int, 3> i_j_k_2_ijk(int i_j_k);

} // namespace sq3::input_block_one
