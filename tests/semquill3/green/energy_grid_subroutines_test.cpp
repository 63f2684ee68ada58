// The peak search of the adaptive energy grids and the energy-grid file.
#include "common/run_state.hpp"
#include "green/energy_grid_subroutines.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace sg = sq3::subroutines;
using test_support::contains;
using test_support::run_captured;

TEST(FindHotSpots, MaximaWhereTheSlopeTurns) {
    struct spot_case {
        std::vector<double> curve;
        std::vector<int> spots;
        std::vector<double> kept; // the curve on return
        bool vanishes;            // the second differences sum to zero
    };
    const std::vector<spot_case> cases{
        {{0, 1, 3, 2, 0}, {4}, {0, 0, 3, 0, 0}, false},
        // The central difference is exactly 0 at a symmetric peak.
        {{0, 1, 3, 1, 0}, {}, {0, 0, 0, 0, 0}, false},
        // The central difference smooths out the first maximum.
        {{0, 2, 1, 3, 0}, {4}, {0, 0, 1, 0, 0}, false},
        {{5, 4, 3, 2, 1}, {}, {5, 4, 3, 2, 1}, true},
        {{0, 0, 0, 0}, {}, {0, 0, 0, 0}, true},
        {{1, 2}, {}, {1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.curve));
        std::vector<double> v = c.curve;
        std::vector<int> idx(v.size(), -1);
        int count = -1;
        const int n = static_cast<int>(v.size());
        const auto r = run_captured([&] { sg::find_hot_spots(v, n, count, idx, "", false); });
        EXPECT_EQ(count, static_cast<int>(c.spots.size()));
        for (std::size_t i = 0; i < idx.size(); ++i)
            EXPECT_EQ(idx[i], i < c.spots.size() ? c.spots[i] : 0) << i;
        EXPECT_EQ(v, c.kept);
        EXPECT_EQ(contains(r.out, "sum of second derivative vanishes!"), c.vanishes) << r.out;
    }
}

TEST(FindHotSpots, ShortLengthIsReportedAndDebugFilesWritten) {
    sq3::run_state::reset_all();
    const auto dir = test_support::fresh_dir("hot_spots");
    std::vector<double> v{0, 1, 3, 2, 0, 7};
    std::vector<int> idx(6);
    int count = 0;
    // A length past the end of the curve is reported and the curve's own serves.
    const auto r = run_captured([&] {
        sg::find_hot_spots(std::span<double>(v).first(5), 6, count, idx, (dir / "").string(), true, 1e-14);
    });
    EXPECT_TRUE(contains(r.out, "Error find_hot_spots: array_length /= SIZE(arrayV)")) << r.out;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(idx[0], 4);
    EXPECT_EQ(v[5], 7.0);
    for (const char* f : {"vector.dat", "deriv_vector.dat", "deriv2_vector.dat", "hot_spot.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    // One record: the curve as it returns.
    const auto kept = test_support::lines(test_support::read_file(dir / "hot_spot.dat"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(test_support::numbers_of(kept[0]), (std::vector<double>{0, 0, 3, 0, 0}));
    std::filesystem::remove_all(dir);
}

TEST(WriteEnergyGrid, NamesAndLines) {
    sq3::run_state::reset_all();
    const auto dir = test_support::fresh_dir("energy_grid");
    const std::string d = (dir / "").string() + "   ";
    const std::vector<double> grid{0.0123, -0.5};
    const auto r = run_captured([&] { sg::writeenergygrid(2, grid, "EnergyGrid", d); });
    const auto plain = dir / "EnergyGrid.dat";
    EXPECT_TRUE(test_support::has_line(r.out, " New energy grid written to file: " + plain.string()))
        << r.out;
    EXPECT_EQ(test_support::read_file(plain), " EnergyGridPoint  energy[eV]\n"
                                              "       1   12.300000000000E-03\n"
                                              "       2 -500.000000000000E-03\n");
    run_captured([&] { sg::writeenergygrid(0, grid, "EnergyGrid", d, 12); });
    EXPECT_EQ(test_support::read_file(dir / "EnergyGrid_ind012.dat"), " EnergyGridPoint  energy[eV]\n");
    std::filesystem::remove_all(dir);
}

// One spot at s = 0.1 eV above e_min with all n points: the grid rises from
// e_min + 1e-5 to the spot in n / 2 points and falls from the spot + 1e-5 to
// e_max - 1e-5, densest at the spot for a negative exponent; a first spot
// closer than 1e-5 to e_min swaps start and peak; without spots a cubic grid.
TEST(FillInhomogeneousGrid2, BlocksAroundTheSpots) {
    const double e_min = 1.0, e_max = 2.0;
    {
        std::vector<double> grid(10);
        const std::vector<double> spots{0.1};
        std::vector<int> channels{10};
        const auto r =
            run_captured([&] { sg::fillinhomogeneousgrid2(grid, e_min, e_max, -0.3, spots, channels, 1); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(contains(r.out, " Adaptive energy grid: Emin =     1.00000000E+00 [eV]")) << r.out;
        EXPECT_FALSE(contains(r.out, "error in the weighting")) << r.out;
        EXPECT_NEAR(grid[0], e_min + 1e-5, 1e-14);
        EXPECT_NEAR(grid[4], e_min + 0.1, 1e-14);
        EXPECT_NEAR(grid[5], e_min + 0.1 + 1e-5, 1e-14);
        EXPECT_NEAR(grid[9], e_max - 1e-5, 1e-14);
        EXPECT_TRUE(std::is_sorted(grid.begin(), grid.end()));
        EXPECT_LT(grid[4] - grid[3], grid[1] - grid[0]); // crowded at the spot
        EXPECT_LT(grid[6] - grid[5], grid[9] - grid[8]);
    }
    {
        std::vector<double> grid(8);
        const std::vector<double> spots{2e-6};
        std::vector<int> channels{8};
        (void)run_captured([&] { sg::fillinhomogeneousgrid2(grid, e_min, e_max, -0.3, spots, channels, 1); });
        EXPECT_NEAR(grid[0], e_min + 2e-6, 1e-14);
        EXPECT_NEAR(grid[3], e_min + 1e-5, 1e-14);
    }
    {
        std::vector<double> grid(3);
        std::vector<int> channels;
        (void)run_captured([&] { sg::fillinhomogeneousgrid2(grid, e_min, e_max, -0.3, {}, channels, 0); });
        EXPECT_NEAR(grid[0], e_min + 1e-5, 1e-14);
        EXPECT_NEAR(grid[1], e_min + 1e-5 + 0.125 * (1 - 2e-5), 1e-14);
        EXPECT_NEAR(grid[2], e_max - 1e-5, 1e-14);
    }
}

// Counts that do not fit are replaced by equal shares, the last taking the
// rest, with the two messages; too few points per spot give the cubic grid
// (the block's exponential law would divide by zero).
TEST(FillInhomogeneousGrid2, SpotCountsAreChecked) {
    struct count_case {
        int n;
        std::vector<int> given, used;
        bool replaced;
    };
    for (const auto& c : std::vector<count_case>{{10, {5, 5}, {5, 5}, false},
                                                 {10, {3, 7}, {5, 5}, true},
                                                 {10, {6, 6}, {5, 5}, true},
                                                 {11, {0, 0}, {5, 6}, true}}) {
        std::vector<double> grid(static_cast<std::size_t>(c.n));
        const std::vector<double> spots{0.2, 0.6};
        std::vector<int> channels = c.given;
        const auto r =
            run_captured([&] { sg::fillinhomogeneousgrid2(grid, 0.0, 1.0, -0.3, spots, channels, 2); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(channels, c.used);
        EXPECT_EQ(contains(r.out, " error in the weighting of spot channels!"), c.replaced) << r.out;
        EXPECT_NEAR(grid.back(), 1.0 - 1e-5, 1e-14);
        // The second block starts where the first one's spacing runs on.
        EXPECT_NEAR(grid[static_cast<std::size_t>(c.used[0])] - grid[static_cast<std::size_t>(c.used[0]) - 1],
                    grid[static_cast<std::size_t>(c.used[0]) - 1] -
                        grid[static_cast<std::size_t>(c.used[0]) - 2],
                    1e-12);
    }
    std::vector<double> grid(7);
    const std::vector<double> spots{0.2, 0.6};
    std::vector<int> channels{0, 0};
    const auto r =
        run_captured([&] { sg::fillinhomogeneousgrid2(grid, 0.0, 1.0, -0.3, spots, channels, 2); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(
        contains(r.out, "Warning FillInhomogeneousGrid2: Not enough energy grid points for the peaks."));
    for (int i = 1; i <= 7; ++i) {
        const double x = (i - 1) / 6.0;
        EXPECT_NEAR(grid[static_cast<std::size_t>(i - 1)], 1e-5 + x * x * x * (1.0 - 2e-5), 1e-15) << i;
    }
}

// One message per exchange of neighbours; equal points stay; an ascending
// grid gives no message.
TEST(EnsureMonotonousGrid, SortsWithOneMessagePerExchange) {
    const std::string message = " Message EnsureMonotonousGrid: Regrouping has been required.";
    struct sort_case {
        std::vector<double> in, out;
        int messages;
    };
    for (const auto& c : std::vector<sort_case>{{{3, 1, 2}, {1, 2, 3}, 2},
                                                {{1, 2, 2, 3}, {1, 2, 2, 3}, 0},
                                                {{4, 3, 2, 1}, {1, 2, 3, 4}, 6},
                                                {{}, {}, 0}}) {
        std::vector<double> g = c.in;
        const auto r = run_captured([&] { sg::ensuremonotonousgrid(g); });
        EXPECT_EQ(g, c.out);
        EXPECT_EQ(static_cast<int>(test_support::lines(r.out).size()), c.messages) << r.out;
        if (c.messages > 0) {
            EXPECT_EQ(test_support::printed_line(r.out, 1), message);
        }
    }
}
