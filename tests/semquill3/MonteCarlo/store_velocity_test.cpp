// The velocity table of a tabulated subband dispersion, its result files
// and the sheet density of the gas.
#include "MonteCarlo/store_velocity.hpp"

#include "common/fortran_format.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include "sq3_reader_fixture.hpp"

#include <cmath>
#include <limits>

namespace mv = sq3::mod_store_velocity;
using sq3::array2;
using sq3::array3;
using sq3::array4;

namespace {

constexpr double a = 0.002;  // eV per node index squared
constexpr double dk = 1.0e8; // 1/m
constexpr int nk = 6;

double parabola(int i, int j) {
    return a * (i * i + j * j);
}

class StoreVelocityTest : public sq3_reader_fixture {
  protected:
    void reset_state() override {
        reset_all();
        sq3::physical_data::kbt = 0.025;
        sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
    }
};

} // namespace

TEST_F(StoreVelocityTest, MirrorsTheTableAndDifferencesEveryNode) {
    // Two subbands given on the nodes i <= j only; the rest and the whole
    // velocity table hold values that must not survive.
    const double stale = std::numeric_limits<double>::quiet_NaN();
    array3<double> e({2, nk, nk}, 99.0);
    array4<double> v({2, 2, nk, nk}, stale);
    for (int b = 1; b <= 2; ++b)
        for (int j = 1; j <= nk; ++j)
            for (int i = 1; i <= j; ++i)
                e(b, i, j) = b * parabola(i, j);
    const auto r = test_support::run_captured([&] { mv::store_velocity(nk, nk, dk, 2, "", e, v); });
    ASSERT_FALSE(r.stopped()) << r.out;

    // d(a i^2)/di: central 2 a i inside, forward 3 a on the first node,
    // backward a (2 nk - 1) on the last.
    const auto exact = [](int p) {
        if (p == 1) return 3.0 * a / dk;
        if (p == nk) return a * (2 * nk - 1) / dk;
        return 2.0 * a * p / dk;
    };
    for (int b = 1; b <= 2; ++b)
        for (int j = 1; j <= nk; ++j)
            for (int i = 1; i <= nk; ++i) {
                SCOPED_TRACE(testing::Message() << b << " " << i << " " << j);
                EXPECT_DOUBLE_EQ(e(b, i, j), b * parabola(i, j));
                EXPECT_NEAR(v(1, b, i, j), b * exact(i), 1e-12 * b * exact(nk));
                EXPECT_NEAR(v(2, b, i, j), b * exact(j), 1e-12 * b * exact(nk));
            }

    // One line per node but the last: k, then one column per subband, each
    // number two blanks and a 14-character field.
    const auto v100 = lines(test_support::read_file("velocity_k100.dat"));
    ASSERT_EQ(v100.size(), static_cast<std::size_t>(nk - 1));
    EXPECT_EQ(v100[0], "    0.100000E+09    0.600000E-10    0.120000E-09");
    const auto e110 = lines(test_support::read_file("energy110.dat"));
    ASSERT_EQ(e110.size(), static_cast<std::size_t>(nk - 1));
    EXPECT_EQ(e110[1], "    0.282843E+09    0.160000E-01    0.320000E-01");
    const auto v110 = lines(test_support::read_file("velocity_k110.dat"));
    EXPECT_EQ(v110[1].substr(18, 14), sq3::fortran_format::format_e(std::hypot(exact(2), exact(2)), 14, 6));
    EXPECT_EQ(lines(test_support::read_file("energy100.dat"))[2],
              "    0.300000E+09    0.200000E-01    0.400000E-01");
}

TEST_F(StoreVelocityTest, TooSmallTableStopsNamingIt) {
    array3<double> e({1, nk, nk});
    array4<double> v({2, 1, nk - 1, nk});
    const auto r = test_support::run_captured([&] { mv::store_velocity(nk, nk, dk, 1, "", e, v); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error store_velocity: array velocity_kM too small.")) << r.out;
    EXPECT_FALSE(std::filesystem::exists("velocity_k100.dat"));
}

TEST_F(StoreVelocityTest, SheetDensitySumsOccupiedStates) {
    constexpr int points = 5;
    array2<double> sg({2, points});
    array2<double> dos({3, points});
    double full = 0.0;
    for (int n = 1; n <= points; ++n) {
        sg(1, n) = 0.01 * n;
        for (int k = 1; k <= 2; ++k) {
            dos(k, n) = 1.0 + k + n;
            full += sg(1, n) * dos(k, n);
        }
    }
    const double q = 1.602176634e-19;
    struct row {
        double ef;
        int nsub;
        double expected;
    };
    for (const row& c : {row{50.0, 2, q * 2.11679e37 * full}, row{-50.0, 2, 0.0}, row{50.0, 0, 0.0}}) {
        SCOPED_TRACE(c.ef);
        double ns = -1.0;
        const auto r = test_support::run_captured(
            [&] { ns = mv::sheet_density(c.nsub, points, sg, dos, c.ef, -0.1, 1.0, ""); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_NEAR(ns, c.expected, 1e-12 * std::abs(q * 2.11679e37 * full));
        EXPECT_TRUE(contains(r.out, "dens_ns exact = "));
        const auto file = lines(test_support::read_file("dens_ns.dat"));
        ASSERT_EQ(file.size(), 5U);
        // Free-format lines: one blank before each text.
        EXPECT_TRUE(file[0].starts_with("  E_Fermi               = ")) << file[0];
        EXPECT_TRUE(file[3].starts_with(" (E_Fermi - Ev_0) / kBT = ")) << file[3];
        EXPECT_TRUE(file[4].starts_with(" dens_ns exact = ")) << file[4];
    }
}
