// The peak search of the adaptive energy grids and the energy-grid file.
#include "common/run_state.hpp"
#include "green/energy_grid_subroutines.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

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
