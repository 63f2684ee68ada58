#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/dos/gendos_2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace g2 = sq3::mod_gen2ddos;

namespace {

// Values f(ix, iy) on (0:m, 0:m), first index fastest.
std::vector<double> grid(int m, const std::function<double(int, int)>& f) {
    std::vector<double> a(static_cast<std::size_t>((m + 1) * (m + 1)));
    for (int iy = 0; iy <= m; ++iy)
        for (int ix = 0; ix <= m; ++ix)
            a[static_cast<std::size_t>(ix + (m + 1) * iy)] = f(ix, iy);
    return a;
}

TEST(Gen2DDos, LinearBandOnTheSmallestTilings) {
    // E = ix + iy on one square: two triangles with energies (0,1,2) and
    // (0,2,1), each adding 0.5, 1.0, 0.5 at e = 0.5, 1.0, 1.5.
    const auto e = grid(1, [](int ix, int iy) { return ix + iy; });
    struct row {
        int isymmetry;
        int weighted;
        std::function<double(int, int)> w;
        std::vector<double> expected;
    };
    const std::vector<row> rows = {
        {1, 0, [](int, int) { return 0.0; }, {0.0, 1.0, 2.0, 1.0, 0.0}},
        {2, 0, [](int, int) { return 0.0; }, {0.0, 1.0, 2.0, 1.0, 0.0}},
        {1, 1, [](int, int) { return 2.5; }, {0.0, 2.5, 5.0, 2.5, 0.0}},
        // weight 1 + ix, linear over each triangle: each triangle's density is
        // scaled by the weight at the middle of its level segment (worked out
        // by hand for both triangles of the rectangular tiling)
        {2, 1, [](int ix, int) { return 1.0 + ix; }, {0.0, 1.25, 3.0, 1.75, 0.0}},
        // weighted flag other than 1: the weight is not read
        {1, 7, [](int, int) { return 2.5; }, {0.0, 1.0, 2.0, 1.0, 0.0}},
    };
    for (const row& r : rows) {
        const auto w = grid(1, r.w);
        std::vector<double> dos(5, -9.0);
        g2::gen2ddos(r.isymmetry, e, w, 1, 1, 1, 1, 0.0, 2.0, 0.5, 5, r.weighted, dos);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(dos[k], r.expected[k], 1e-13)
                << "isymmetry " << r.isymmetry << " weighted " << r.weighted << " bin " << k + 1;
    }
}

TEST(Gen2DDos, ConstantBandFillsTheNearestBinOnEveryTiling) {
    const int m = 6;
    const auto e = grid(m, [](int, int) { return 0.33; });
    const auto w = grid(m, [](int, int) { return 3.0; });
    struct row {
        int isymmetry, nx, ny, weighted;
        double factor;
    };
    for (const row r : {row{1, 4, 4, 0, 1.0}, row{2, 3, 5, 0, 1.0}, row{3, 6, 6, 0, 1.0},
                        row{2, 3, 5, 1, 3.0}, row{0, 5, 5, 1, 3.0}}) {
        std::vector<double> dos(11);
        g2::gen2ddos(r.isymmetry, e, w, r.nx, r.ny, m, m, 0.0, 1.0, 0.1, 11, r.weighted, dos);
        for (int k = 1; k <= 11; ++k) {
            const double expected = k == 4 ? r.factor * 2.0 / 0.1 : 0.0;
            EXPECT_NEAR(dos[static_cast<std::size_t>(k - 1)], expected, 1e-11)
                << "isymmetry " << r.isymmetry << " bin " << k;
        }
    }
    // a band more than half a step above ef contributes nothing
    const auto high = grid(m, [](int, int) { return 1.06; });
    std::vector<double> dos(11, 1.0);
    g2::gen2ddos(1, high, high, 4, 4, m, m, 0.0, 1.0, 0.1, 11, 0, dos);
    for (double d : dos)
        EXPECT_EQ(d, 0.0);
}

TEST(Gen2DDos, ParabolicBandGivesTheFlatTwoDimensionalDensity) {
    // E = kx^2 + ky^2 with k = i/n on [0,1]^2: the region below e is a quarter
    // disc of area pi e / 4 out of 1, and the density integrates to 2, so it
    // is pi/2 for every e whose circle stays inside the grid.
    const int n = 70;
    const auto e = grid(n, [](int ix, int iy) {
        const double kx = static_cast<double>(ix) / n;
        const double ky = static_cast<double>(iy) / n;
        return kx * kx + ky * ky;
    });
    const int npts = 201;
    std::vector<double> dos(npts);
    g2::gen2ddos(1, e, e, n, n, n, n, 0.0, 2.0, 0.01, npts, 0, dos);
    for (int k = 21; k <= 91; ++k)
        EXPECT_NEAR(dos[static_cast<std::size_t>(k - 1)] / (std::numbers::pi / 2.0), 1.0, 0.01)
            << "e = " << 0.01 * (k - 1);
    double integral = 0.0;
    for (double d : dos)
        integral += d * 0.01;
    EXPECT_NEAR(integral, 2.0, 1e-2);
}

TEST(Gen2DDos, TilingSizeLimit) {
    EXPECT_EQ(g2::tiling_square(70).t, 9800);
    EXPECT_EQ(g2::tiling_hexagon(100).t, 10000);
    EXPECT_EQ(g2::tiling_tetra(50, 100).t, 10000);
    struct row {
        int isymmetry, nx, ny;
        const char* routine;
    };
    for (const row r : {row{1, 71, 71, "tiling_square"}, row{3, 101, 101, "tiling_hexagon"},
                        row{2, 50, 101, "tiling_tetra"}}) {
        const int m = 101;
        const std::vector<double> e(static_cast<std::size_t>((m + 1) * (m + 1)), 0.5);
        std::vector<double> dos(3);
        sq3::out::capture cap;
        EXPECT_THROW(g2::gen2ddos(r.isymmetry, e, e, r.nx, r.ny, m, m, 0.0, 1.0, 0.5, 3, 0, dos),
                     sq3::stop_exception);
        EXPECT_NE(cap.str().find(std::string("Error ") + r.routine), std::string::npos) << cap.str();
    }
    // the largest square tiling runs
    const auto e = grid(70, [](int ix, int iy) { return 0.01 * (ix + iy); });
    std::vector<double> dos(3);
    g2::gen2ddos(1, e, e, 70, 70, 70, 70, 0.0, 1.0, 0.5, 3, 0, dos);
    EXPECT_GT(dos[1], 0.0);
}

TEST(Gen2DDos, EnergyGridCheckIsRelativeToTheWindow) {
    const auto e = grid(2, [](int ix, int iy) { return ix + iy; });
    // a step computed by the caller whose rounding leaves an absolute
    // mismatch far above 2.2e-15 but only ~1e-16 of the window
    const double ei = -24.49309742605783;
    const double ef = 223.7290110328207;
    const int npts = 1843;
    const double egrid = (ef - ei) / (npts - 1);
    ASSERT_GT(std::abs(ef - ei - (npts - 1) * egrid), 2.220446049250313e-15);
    std::vector<double> dos(npts);
    g2::gen2ddos(1, e, e, 2, 2, 2, 2, ei, ef, egrid, npts, 0, dos);

    struct row {
        double ei, ef, egrid;
        int npts;
        int nkx, nky, maxx, maxy, isymmetry;
        const char* last_line;
    };
    for (const row r :
         {row{0.0, 2.0, 0.5, 4, 2, 2, 2, 2, 1, " ERROR gen2Ddos: npts inconsistent with ei,ef,egrid\n"},
          row{0.0, 2.0, 0.5, 5, 3, 2, 2, 2, 2, "  nkgamy  =            2\n"},
          row{0.0, 2.0, 0.5, 5, 2, 1, 2, 2, 1, " gen2Ddos ... set nkgamx=nkgamy for chosen symmetry\n"}}) {
        std::vector<double> d(static_cast<std::size_t>(r.npts));
        sq3::out::capture cap;
        EXPECT_THROW(
            g2::gen2ddos(r.isymmetry, e, e, r.nkx, r.nky, r.maxx, r.maxy, r.ei, r.ef, r.egrid, r.npts, 0, d),
            sq3::stop_exception);
        const std::string s = cap.str();
        const std::string tail = r.last_line;
        ASSERT_GE(s.size(), tail.size());
        EXPECT_EQ(s.substr(s.size() - tail.size()), tail) << s;
    }
}

TEST(Gen2DDos, TriangleHelpers) {
    struct row {
        double e1, e2, e3;
        std::array<int, 3> order;
    };
    for (const row r : {row{1, 1, 1, {3, 1, 2}}, row{0, 2, 1, {1, 3, 2}}, row{0, 1, 2, {1, 2, 3}},
                        row{2, 1, 0, {3, 2, 1}}, row{1, 0, 2, {2, 1, 3}}, row{2, 0, 1, {2, 3, 1}}}) {
        EXPECT_EQ(g2::sort_triangle(r.e1, r.e2, r.e3), r.order) << r.e1 << r.e2 << r.e3;
    }
    const auto f = g2::recvectors({0.3, 2.0, -0.5}, {1.0, 1.5, 3.0});
    const auto dot = [](const std::array<double, 2>& r, const std::array<double, 3>& v) {
        return r[0] * v[0] + r[1] * v[1];
    };
    EXPECT_NEAR(dot(f.r1, f.v1), 1.0, 1e-14);
    EXPECT_NEAR(dot(f.r2, f.v2), 1.0, 1e-14);
    EXPECT_NEAR(dot(f.r1, f.v2), 0.0, 1e-14);
    EXPECT_NEAR(dot(f.r2, f.v1), 0.0, 1e-14);
    EXPECT_EQ(g2::macheps(), 2.220446049250313e-16);
    EXPECT_EQ(g2::macheps2(), 2.220446049250313e-15);
    EXPECT_EQ(g2::macheps_obsolete(), 4.440892098500626e-16);
}

} // namespace
