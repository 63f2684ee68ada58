/*
 * Converts between running point numbers and per-axis indices for the geometry grid and for the
 * finite-difference grid, which has one point more along each axis. Both number their points from
 * 1 with the first axis running fastest. The sizes and strides are shared state taken from
 * mod_grid_planes by init_common_grid_conversion, which must run after the planes are stored and
 * before any conversion. The coordinate and neighbour lookups build on those conversions; indexi
 * is a separate sorting helper.
 */
#include "input_parser/grid/module_common_grid_conversion.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <climits>
#include <cstdint>

namespace sq3::module_common_grid_conversion {

std::vector<int> grid_size;
std::vector<int> fd_grid_size;
std::vector<int> conv_geo;
std::vector<int> conv_fid;

void reset() {
    grid_size.clear();
    fd_grid_size.clear();
    conv_geo.clear();
    conv_fid.clear();
}

const run_state::registrar registered{reset};

void init_common_grid_conversion() {
    const int dim = module_common_masks::domain_dimension;
    const auto& planes = mod_grid_planes::grid_planes;
    grid_size.assign(static_cast<std::size_t>(dim), 0);
    fd_grid_size.assign(static_cast<std::size_t>(dim), 0);
    conv_geo.assign(static_cast<std::size_t>(dim), 0);
    conv_fid.assign(static_cast<std::size_t>(dim), 0);
    // Point numbers are plain integers everywhere; a grid whose finite-
    // difference point count does not fit one is refused here instead of
    // wrapping around later.
    std::int64_t fd_points = 1;
    for (std::size_t d = 0; d < grid_size.size(); ++d) {
        const std::int64_t g = static_cast<std::int64_t>(planes[d].coordinates.size());
        fd_points *= g + 1;
        // Tested after each axis, so the next multiplication starts from a value that fits an int.
        // The geometry grid is smaller along each axis and is covered by the same test.
        if (fd_points > INT_MAX) stop("Integer overflow when calculating the amount of memory to allocate");
        grid_size[d] = static_cast<int>(g);
        fd_grid_size[d] = static_cast<int>(g) + 1;
    }
    for (std::size_t d = 0; d < grid_size.size(); ++d) {
        // The stride of an axis is the product of the sizes before it: geometry sizes 4, 3, 2 give
        // 1, 4, 12, and the finite-difference sizes 5, 4, 3 give 1, 5, 20.
        conv_geo[d] = d == 0 ? 1 : conv_geo[d - 1] * grid_size[d - 1];
        conv_fid[d] = d == 0 ? 1 : conv_fid[d - 1] * fd_grid_size[d - 1];
    }
}

int i_j_k_to_ijk_geo(std::span<const int> index) {
    // The first index enters as it is, since its stride is 1. With strides 1, 4, 12 the index (2,
    // 3, 1) becomes 2 + 4 * 2 + 0 = 10.
    int n = index[0];
    for (std::size_t d = 1; d < conv_geo.size(); ++d)
        n += conv_geo[d] * (index[d] - 1);
    return n;
}

// Inverse of the numbering, for whichever grid `size` describes. For n = 10 and sizes 4, 3, 2 a
// layer has 12 points and m is 9, which gives back (2, 3, 1). The number is not checked here, so
// callers must pass one within the grid.
void ijk_to_i_j_k(int n, std::span<int> index, std::span<const int> size) {
    switch (size.size()) {
    case 3: {
        const int plane = size[0] * size[1];
        const int m = (n - 1) % plane;
        index[0] = m % size[0] + 1;
        index[1] = m / size[0] + 1;
        index[2] = (n - 1) / plane + 1;
        break;
    }
    case 2:
        index[0] = (n - 1) % size[0] + 1;
        index[1] = (n - 1) / size[0] + 1;
        break;
    case 1:
        index[0] = n;
        break;
    // Other dimensions leave the index untouched.
    default:
        break;
    }
}

namespace {

int point_count(const std::vector<int>& sizes) {
    int count = 1;
    for (int s : sizes)
        count *= s;
    return count;
}

} // namespace

void get_geo_coordinates(std::span<double> coordinates, int n) {
    const int count = point_count(grid_size);
    if (n < 1 || n > count) {
        out::print({"Invalid geometry grid point no. ", n, count});
        stop();
    }
    std::array<int, 3> index{};
    ijk_to_i_j_k(n, index, grid_size);
    const auto& planes = mod_grid_planes::grid_planes;
    for (std::size_t d = 0; d < grid_size.size(); ++d)
        coordinates[d] = planes[d].coordinates[static_cast<std::size_t>(index[d] - 1)];
}

// Finds the geometry cells that meet at a finite-difference point and returns how many entries of
// the list are filled: 2, 4 or 8 for one, two or three axes.
int fid_grid_geo_neighbors(std::array<int, 8>& neighbors, int n) {
    if (n < 1 || n > point_count(fd_grid_size)) {
        out::print({"Invalid finite difference grid point no. ", n});
        stop();
    }
    const std::size_t dim = fd_grid_size.size();
    std::array<int, 3> u{}, lower{}, upper{};
    ijk_to_i_j_k(n, u, fd_grid_size);
    for (std::size_t d = 0; d < dim; ++d) {
        // Point u lies between cells u - 1 and u. At either end of an axis one of them does not
        // exist, so both indices name the outermost cell: with 4 cells, point 5 gets 4 and 4.
        // Border points therefore list the same cell more than once.
        lower[d] = u[d] == 1 ? 1 : u[d] - 1;
        upper[d] = u[d] == fd_grid_size[d] ? u[d] - 1 : u[d];
    }
    const int count = 1 << dim;
    for (int m = 0; m < count; ++m) {
        std::array<int, 3> index{};
        // Bit d of m selects the upper cell along axis d. In two dimensions the order is
        // lower-lower, upper-lower, lower-upper, upper-upper, and get_fid_coordinates depends on
        // it.
        for (std::size_t d = 0; d < dim; ++d)
            index[d] = (m >> d) & 1 ? upper[d] : lower[d];
        neighbors[static_cast<std::size_t>(m)] = i_j_k_to_ijk_geo(std::span<const int>(index.data(), dim));
    }
    return count;
}

void fid_grid_geo_neighbors(std::vector<int>& neighbors, int n) {
    std::array<int, 8> list{};
    const int count = fid_grid_geo_neighbors(list, n);
    neighbors.assign(list.begin(), list.begin() + count);
}

void get_fid_coordinates(int c, std::span<const grid_type> planes, int n, std::span<double> coordinates) {
    std::array<int, 8> neighbors{};
    fid_grid_geo_neighbors(neighbors, n);
    for (int d = 0; d < c; ++d) {
        // Neighbour 2^(d-1) has the lower, neighbour 2^d the upper index along axis d (1-based).
        std::array<int, 3> low{}, high{};
        // The two neighbours differ only in bit d; for d = 1 they are elements 1 and 3.
        ijk_to_i_j_k(neighbors[static_cast<std::size_t>((1 << d) - 1)], low, grid_size);
        ijk_to_i_j_k(neighbors[static_cast<std::size_t>((2 << d) - 1)], high, grid_size);
        const auto& x = planes[static_cast<std::size_t>(d)].coordinates;
        // Midway between the two cell centres: centres 1 and 4 give 2.5. On a domain border both
        // are the same cell, so the result is the outermost centre and not the border plane.
        coordinates[static_cast<std::size_t>(d)] =
            0.5 * (x[static_cast<std::size_t>(low[static_cast<std::size_t>(d)] - 1)] +
                   x[static_cast<std::size_t>(high[static_cast<std::size_t>(d)] - 1)]);
    }
}

// Heap sort on the permutation alone: v stays untouched and index ends up listing its 1-based
// positions by ascending key. Keys 30, 10, 20 give 2, 3, 1. Equal keys come out in no promised
// order.
void indexi(std::span<const int> v, std::vector<int>& index) {
    const int n = static_cast<int>(v.size());
    index.resize(v.size());
    for (int p = 0; p < n; ++p)
        index[static_cast<std::size_t>(p)] = p + 1;
    // The loop below ends when r counts down to 1, which a list of one element would step past.
    if (n <= 1) return;
    // 1-based views of the permutation and of the keys.
    auto idx = [&](int p) -> int& { return index[static_cast<std::size_t>(p - 1)]; };
    auto key = [&](int p) { return v[static_cast<std::size_t>(p - 1)]; };
    int l = n / 2 + 1;
    int r = n;
    while (true) {
        int t;
        // While l is above 1 the heap is still being built; afterwards each round moves the
        // largest remaining key to the end and shrinks the heap.
        if (l > 1) {
            --l;
            t = idx(l);
        } else {
            t = idx(r);
            idx(r) = idx(1);
            --r;
            if (r == 1) {
                idx(1) = t;
                return;
            }
        }
        const int q = key(t);
        int i = l;
        int j = 2 * l;
        while (j <= r) {
            // Follows the child with the larger key, so the one moved up is not smaller than its
            // sibling.
            if (j < r && key(idx(j)) < key(idx(j + 1))) ++j;
            if (q < key(idx(j))) {
                idx(i) = idx(j);
                i = j;
                j *= 2;
            } else {
                break;
            }
        }
        idx(i) = t;
    }
}

} // namespace sq3::module_common_grid_conversion
