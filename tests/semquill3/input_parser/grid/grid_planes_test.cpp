// Plane positions, merging of coinciding planes, cell centres and the sort.
#include "input_parser/grid/module_get_grid_info.hpp"
#include "input_parser/grid/module_hpsort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using sq3::module_get_grid_info::build_planes;
using sq3::module_get_grid_info::grid_entry;
using sq3::module_get_grid_info::merge_coinciding_planes;
using sq3::module_get_grid_info::plane_centres;
using sq3::module_hpsort::hpsort;

namespace {

// The sorted, merged planes and the centres of the entries, as the grid reader builds them.
std::vector<double> centres_of(const std::vector<grid_entry>& entries, double delta = 1e-3) {
    std::vector<double> planes = build_planes(entries, delta);
    hpsort(planes);
    merge_coinciding_planes(planes, entries);
    return plane_centres(planes);
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

} // namespace

TEST(GridPlanes, WorkedExamples) {
    struct plane_case {
        grid_entry entry;
        std::vector<double> planes;
        std::vector<double> centres;
    };
    const plane_case cases[] = {
        {{{0, 10}, {4}, {1.0}}, {0, 10, 2, 4, 6, 8}, {1, 3, 5, 7, 9}},
        {{{0, 7}, {2}, {2.0}}, {0, 7, 1, 3}, {0.5, 2, 5}},
        {{{0, 7}, {2}, {0.5}}, {0, 7, 4, 6}, {2, 5, 6.5}},
        // No inserted plane: the interval is one cell.
        {{{0, 3}, {0}, {1.0}}, {0, 3}, {1.5}},
        // Factors at the edges of the delta band count as one.
        {{{0, 4}, {1}, {1.0 - 1e-3}}, {0, 4, 2}, {1, 3}},
        {{{0, 4}, {1}, {1.0 + 1e-3}}, {0, 4, 2}, {1, 3}},
    };
    for (const auto& c : cases) {
        expect_near_all(build_planes({c.entry}, 1e-3), c.planes);
        expect_near_all(centres_of({c.entry}), c.centres);
    }
}

TEST(GridPlanes, EntriesSharingALineAreMergedIntoPositiveCells) {
    // Two entries meeting at 4: the shared line is one plane, not a cell of width 0.
    expect_near_all(centres_of({{{0, 4}, {1}, {1.0}}, {{4, 10}, {2}, {1.0}}}), {1, 3, 5, 7, 9});
    // Lines 0 4 and 6 10 without inserted planes: centres 2, 5, 8.
    expect_near_all(centres_of({{{0, 4}, {0}, {1.0}}, {{6, 10}, {0}, {1.0}}}), {2, 5, 8});

    // An inserted plane that rounds onto a line within 1e-13 gives way to the line.
    std::vector<double> planes{0.0, 1.0 - 4e-14, 1.0, 1.0 + 5e-14, 2.0};
    merge_coinciding_planes(planes, {{{0, 1, 2}, {0, 0}, {1, 1}}});
    EXPECT_EQ(planes, (std::vector<double>{0.0, 1.0, 2.0}));
    // Two given lines within 1e-13, one of them the domain border: the border
    // stays, whichever of the two comes first, so the exact border check holds.
    planes = {0.0, 5.0, 10.0 - 1e-14, 10.0};
    merge_coinciding_planes(planes, {{{0, 5, 10.0 - 1e-14}, {0, 0}, {1, 1}}, {{0, 10}, {0}, {1}}},
                            std::vector<double>{0.0, 10.0});
    EXPECT_EQ(planes, (std::vector<double>{0.0, 5.0, 10.0}));
    planes = {0.0, 1e-14, 5.0, 10.0};
    merge_coinciding_planes(planes, {{{1e-14, 5}, {0}, {1}}, {{0, 10}, {0}, {1}}},
                            std::vector<double>{0.0, 10.0});
    EXPECT_EQ(planes, (std::vector<double>{0.0, 5.0, 10.0}));
    // Planes 1e-13 apart stay apart.
    planes = {0.0, 1.0, 1.0 + 2e-13};
    merge_coinciding_planes(planes, {});
    EXPECT_EQ(planes.size(), 3u);
}

TEST(GridPlanes, HeapSort) {
    struct sort_case {
        std::vector<double> in, out;
    };
    for (auto c : {sort_case{{3, 1, 2}, {1, 2, 3}}, sort_case{{2, 2, 1}, {1, 2, 2}}, sort_case{{5}, {5}},
                   sort_case{{}, {}}, sort_case{{9, -1, 4, 4, 0, 7, -3, 2}, {-3, -1, 0, 2, 4, 4, 7, 9}}}) {
        hpsort(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

namespace {

// The heap sort by itself (the order the grid reader has always produced),
// element access from 1.
void reference_heap_sort(std::vector<double>& ra) {
    const int n = static_cast<int>(ra.size());
    if (n < 2) return;
    auto a = [&](int p) -> double& { return ra[static_cast<std::size_t>(p - 1)]; };
    int l = n / 2 + 1, ir = n;
    while (true) {
        double t;
        if (l > 1) {
            t = a(--l);
        } else {
            t = a(ir);
            a(ir) = a(1);
            if (--ir == 1) {
                a(1) = t;
                return;
            }
        }
        int i = l, j = 2 * l;
        while (j <= ir) {
            if (j < ir && a(j) < a(j + 1)) ++j;
            if (!(t < a(j))) break;
            a(i) = a(j);
            i = j;
            j *= 2;
        }
        a(i) = t;
    }
}

std::vector<std::uint64_t> bits_of(const std::vector<double>& v) {
    std::vector<std::uint64_t> b;
    for (double x : v)
        b.push_back(std::bit_cast<std::uint64_t>(x));
    return b;
}

} // namespace

// Whatever path the sort takes, its result has the bits of the heap sort,
// also where zeros of both signs or NaNs make orders of equal values differ.
TEST(GridPlanes, SortGivesTheHeapSortOrderBitForBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::vector<double>> cases = {
        {0.0, -0.0},
        {1.0, -0.0, 0.0, -1.0, 0.0, -0.0},
        {3.0, nan, 1.0, 2.0},
        {2.0, 1.0, nan, 1.0, -0.0, 0.0},
        {0.0, 10.0, 2.0, 4.0, 6.0, 8.0},
        {5.0, 5.0, 5.0, 1.0, 5.0},
        {-0.0, 3.0, -0.0, 1.0},
    };
    // Lines first, then the planes inserted between them, as the planes are built.
    std::vector<double> built = {0.0, 20.0, 30.0, 50.0};
    for (int i = 1; i < 500; ++i)
        built.push_back(0.1 * i);
    for (int i = 1; i < 200; ++i)
        built.push_back(20.0 + 0.05 * i);
    cases.push_back(built);
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> pick(-20, 20);
    for (int k = 0; k < 20; ++k) {
        std::vector<double> v(static_cast<std::size_t>(1 + 37 * k));
        for (double& x : v)
            x = 0.25 * pick(gen);
        cases.push_back(v);
    }
    for (const auto& c : cases) {
        std::vector<double> got = c, want = c;
        hpsort(got);
        reference_heap_sort(want);
        EXPECT_EQ(bits_of(got), bits_of(want)) << "case of " << c.size() << " values";
    }
}
