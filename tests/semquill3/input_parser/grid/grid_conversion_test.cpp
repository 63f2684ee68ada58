// The running numbering of the geometry and finite-difference grids.
#include "grid_planes_fixture.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <array>
#include <random>

namespace conv = sq3::module_common_grid_conversion;

// Each stride is the product of the sizes before it: 1, 4 and 4 * 3 = 12. The finite-difference
// grid has one point more per axis, hence 5, 4, 3 with strides 1, 5, 20.
TEST_F(GridTest, StridesAndSplitOfAThreeDimensionalGrid) {
    make_grid({unit_cells(4), unit_cells(3), unit_cells(2)});
    EXPECT_EQ(conv::grid_size, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(conv::conv_geo, (std::vector<int>{1, 4, 12}));
    EXPECT_EQ(conv::fd_grid_size, (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(conv::conv_fid, (std::vector<int>{1, 5, 20}));

    std::array<int, 3> index{};
    // Numbers and indices count from 1: 17 - 1 = 16 = 1 * 12 + 1 * 4 + 0, which gives (1, 2, 2).
    conv::ijk_to_i_j_k(17, index, conv::grid_size);
    EXPECT_EQ(index, (std::array<int, 3>{1, 2, 2}));
    EXPECT_EQ(conv::i_j_k_to_ijk_geo(index), 17);
    // Every number splits and joins back; the last index is not reduced.
    for (int n = 1; n <= 24; ++n) {
        conv::ijk_to_i_j_k(n, index, conv::grid_size);
        EXPECT_EQ(conv::i_j_k_to_ijk_geo(index), n);
    }
    // 25 - 1 = 2 * 12, so the third index becomes 3 on an axis of two points. The split does not
    // report a number beyond the grid.
    conv::ijk_to_i_j_k(25, index, conv::grid_size);
    EXPECT_EQ(index, (std::array<int, 3>{1, 1, 3}));
    // Two sizes split into two indices and leave the third entry alone.
    index = {0, 0, 99};
    const std::array<int, 2> two{4, 3};
    conv::ijk_to_i_j_k(7, index, two);
    EXPECT_EQ(index, (std::array<int, 3>{3, 2, 99}));

    // Point 17 is (1, 2, 2), and the centre of unit cell i lies at i - 0.5. The fourth entry lies
    // beyond the grid's dimension and must keep its -7.
    std::array<double, 4> x{-1, -1, -1, -7};
    conv::get_geo_coordinates(x, 17);
    EXPECT_EQ(x, (std::array<double, 4>{0.5, 1.5, 1.5, -7}));
}

TEST_F(GridTest, OneDimensionalGridAndRangeOfNumbers) {
    make_grid({{1.0, 3.0, 5.0}});
    EXPECT_EQ(conv::conv_geo, (std::vector<int>{1}));
    EXPECT_EQ(conv::i_j_k_to_ijk_geo(std::array<int, 1>{3}), 3);
    std::array<double, 2> x{0, 42};
    conv::get_geo_coordinates(x, 3); // the point count itself is valid
    EXPECT_EQ(x, (std::array<double, 2>{5.0, 42}));

    // The numbers just outside the valid range of 1 to 3.
    for (int bad : {0, 4}) {
        sq3::out::capture cap;
        EXPECT_THROW(conv::get_geo_coordinates(x, bad), sq3::stop_exception);
        EXPECT_EQ(cap.str(),
                  sq3::fortran_format::free_format({"Invalid geometry grid point no. ", bad, 3}) + "\n");
    }
    std::vector<int> neighbors;
    // Three centres give four finite-difference points, so 4 is still valid here and 5 is the
    // first number refused.
    for (int bad : {0, 5}) {
        sq3::out::capture cap;
        EXPECT_THROW(conv::fid_grid_geo_neighbors(neighbors, bad), sq3::stop_exception);
        EXPECT_EQ(cap.str(),
                  sq3::fortran_format::free_format({"Invalid finite difference grid point no. ", bad}) +
                      "\n");
    }
}

TEST_F(GridTest, FiniteDifferencePointsAndTheirNeighbours) {
    make_grid({{1.0, 3.0, 7.0}});
    const auto& planes = sq3::mod_grid_planes::grid_planes;
    struct fd_case {
        int n;
        std::vector<int> neighbors;
        double x;
    };
    // Inner points lie midway between two centres: (1 + 3) / 2 = 2 and (3 + 7) / 2 = 5. The end
    // points sit on the outermost centres and name that one neighbour twice, so the list has the
    // same length everywhere.
    for (const fd_case& c : {fd_case{1, {1, 1}, 1.0}, fd_case{2, {1, 2}, 2.0}, fd_case{3, {2, 3}, 5.0},
                             fd_case{4, {3, 3}, 7.0}}) {
        std::vector<int> neighbors;
        conv::fid_grid_geo_neighbors(neighbors, c.n);
        EXPECT_EQ(neighbors, c.neighbors) << c.n;
        std::array<double, 1> x{};
        conv::get_fid_coordinates(1, planes, c.n, x);
        EXPECT_EQ(x[0], c.x) << c.n;
    }

    // Two dimensions: (lower, lower), (upper, lower), (lower, upper), (upper, upper).
    make_grid({{0.5, 1.5, 2.5}, {0.5, 1.5}});
    std::vector<int> neighbors;
    // The geometry grid is 3 by 2, so one step along y adds 3 to the number: neighbours 1 and 2 in
    // the lower row, 4 and 5 in the upper.
    conv::fid_grid_geo_neighbors(neighbors, 6); // fd index (2, 2)
    EXPECT_EQ(neighbors, (std::vector<int>{1, 2, 4, 5}));
    // Both axes are at their end, so each pair collapses to the last centre, (3, 2), which is
    // number 3 + 3 = 6.
    conv::fid_grid_geo_neighbors(neighbors, 12); // fd index (4, 3): the corner
    EXPECT_EQ(neighbors, (std::vector<int>{6, 6, 6, 6}));
    std::array<double, 2> x{};
    conv::get_fid_coordinates(2, sq3::mod_grid_planes::grid_planes, 6, x);
    EXPECT_EQ(x, (std::array<double, 2>{1.0, 1.0}));
}

TEST(IndexSort, PermutationListsKeysAscending) {
    std::vector<int> index;
    // The result holds positions counted from 1, not keys: the smallest key, 1, stands at position
    // 2, so 2 comes first.
    conv::indexi(std::vector<int>{3, 1, 2}, index);
    EXPECT_EQ(index, (std::vector<int>{2, 3, 1}));
    conv::indexi(std::vector<int>{5}, index);
    EXPECT_EQ(index, (std::vector<int>{1}));
    // The vector still holds an entry from the call before, which an empty key list has to clear.
    conv::indexi(std::vector<int>{}, index);
    EXPECT_TRUE(index.empty());

    std::mt19937 gen(7);
    // Ten possible keys for up to 101 entries force duplicates; the order among equal keys is left
    // open.
    std::uniform_int_distribution<int> key(0, 9);
    for (int size : {2, 3, 10, 101}) {
        std::vector<int> v(static_cast<std::size_t>(size));
        for (int& k : v)
            k = key(gen);
        conv::indexi(v, index);
        // Sorted, the positions must read 1 to size, so none is missing or repeated. This comes
        // first because the loop below uses them as subscripts.
        std::vector<int> sorted_index = index;
        std::sort(sorted_index.begin(), sorted_index.end());
        for (int p = 0; p < size; ++p)
            ASSERT_EQ(sorted_index[static_cast<std::size_t>(p)], p + 1);
        for (std::size_t p = 1; p < index.size(); ++p)
            EXPECT_LE(v[static_cast<std::size_t>(index[p - 1] - 1)],
                      v[static_cast<std::size_t>(index[p] - 1)]);
    }
}
