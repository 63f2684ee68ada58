/*
 * Converts between the linear number of a material point, its index triple and its coordinates,
 * with axis 1 running fastest.
 */
#include "interface_to_input_parser/input_block_one.hpp"

#include "common/one_based.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/grid_sources.hpp"

namespace sq3::input_block_one {

namespace src = sq3::grid_sources;

std::array<double, 3> material_coordinates(int i_j_k) {
    if (i_j_k < 1 || i_j_k > src::n_material_points())
        stop("Error material_coordinates: Number of i_j_k point out of range.");
    const auto idx = i_j_k_2_ijk(i_j_k);
    std::array<double, 3> x{};
    for (int d = 1; d <= src::dim(); ++d)
        at1(x, d) = src::cell_centre(d, at1(idx, d));
    return x;
}

// Inverse of i_j_k_2_ijk for indices inside the grid: with 4 points on axis 1, (2, 3) becomes 2 +
// 4 * 2 = 10.
int ijk_2_i_j_k(int i, int j, int k) {
    const int dim = src::dim();
    int n = i;
    if (dim >= 2) n += src::grid_size(1) * (j - 1);
    if (dim >= 3) n += src::grid_size(1) * src::grid_size(2) * (k - 1);
    return n;
}

std::array<int, 3> i_j_k_2_ijk(int i_j_k) {
    const int dim = src::dim();
    if (dim == 1) return {i_j_k, 1, 1};
    const int s1 = src::grid_size(1);
    if (dim == 2) return {(i_j_k - 1) % s1 + 1, (i_j_k - 1) / s1 + 1, 1};
    const int s12 = s1 * src::grid_size(2);
    // Position within one plane of axes 1 and 2, from 0. On a 4 x 3 x 2 grid point 22 gives 21 %
    // 12 = 9, hence (2, 3, 2).
    const int m = (i_j_k - 1) % s12;
    return {m % s1 + 1, m / s1 + 1, (i_j_k - 1) / s12 + 1};
}

} // namespace sq3::input_block_one
