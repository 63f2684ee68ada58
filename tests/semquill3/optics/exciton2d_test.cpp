// The quantum-wire exciton checked against numbers computed another way:
// the Coulomb integral of two points against its Bessel-function form, the
// offset-grouped pair sum against the point-by-point sum, the functional of
// Gaussian cross-section envelopes against the closed 1/r average of an
// anisotropic Gaussian, and the simplex minimum against a fine scan.
#include "optics/exciton2d.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace pc = sq3::mod_physical_constants;
namespace x2 = sq3::exciton2d;
using cplx = std::complex<double>;

constexpr double pi = 3.141592653589793;

class Exciton2d : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::bohr_radius = 5.29177210903e-11;
        pc::hartree_ev = 27.211386245988;
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // A uniform n x n grid of spacing h centred on 0, and num_el, num_hl
    // states from the given envelope functions; constant inverse masses.
    static void grid(int n, double h) {
        x2::data.xv.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x2::data.xv[static_cast<std::size_t>(i)] = (i - (n - 1) / 2.0) * h;
        x2::data.yv = x2::data.xv;
    }
    using envelope = std::function<cplx(double, double)>;
    static void states(const std::vector<envelope>& el, const std::vector<envelope>& hl, double eps) {
        const int nx = static_cast<int>(x2::data.xv.size()), ny = static_cast<int>(x2::data.yv.size());
        x2::data.epsilon = eps;
        x2::data.num_el_states = static_cast<int>(el.size());
        x2::data.num_hl_states = static_cast<int>(hl.size());
        const auto fill = [&](const std::vector<envelope>& f, sq3::array3<cplx>& a) {
            a.allocate({nx, ny, static_cast<int>(f.size())});
            sq3::array2<cplx> one({nx, ny});
            for (int k = 1; k <= static_cast<int>(f.size()); ++k) {
                for (int j = 1; j <= ny; ++j)
                    for (int i = 1; i <= nx; ++i)
                        one(i, j) =
                            f[static_cast<std::size_t>(k - 1)](x2::data.xv[static_cast<std::size_t>(i - 1)],
                                                               x2::data.yv[static_cast<std::size_t>(j - 1)]);
                x2::normalize1(one);
                for (int j = 1; j <= ny; ++j)
                    for (int i = 1; i <= nx; ++i)
                        a(i, j, k) = one(i, j);
            }
        };
        fill(el, x2::data.vec_el_sbm);
        fill(hl, x2::data.vec_hl_sbm);
        x2::data.vec_elm.allocate({nx, ny});
        x2::data.vec_hlm.allocate({nx, ny});
        x2::data.el_env.assign(el.size(), 0.0);
        x2::data.hole_env.assign(hl.size(), 0.0);
        x2::data.im_el_zz_simm.allocate({nx, ny}, 1 / 0.067);
        x2::data.im_hl_zz_simm.allocate({nx, ny}, 1 / 0.45);
    }
    // A Gaussian envelope whose density has variance s2 along x and y.
    static envelope gaussian(double s2, double x0 = 0.0) {
        return [s2, x0](double x, double y) {
            return cplx(std::exp(-((x - x0) * (x - x0) + y * y) / (4 * s2)), 0);
        };
    }
    static void copy_first_states() {
        for (int j = 1; j <= x2::data.vec_elm.extent(2); ++j)
            for (int i = 1; i <= x2::data.vec_elm.extent(1); ++i) {
                x2::data.vec_elm(i, j) = x2::data.vec_el_sbm(i, j, 1);
                x2::data.vec_hlm(i, j) = x2::data.vec_hl_sbm(i, j, 1);
            }
    }
    static std::string stop_text(const std::function<void()>& f) {
        sq3::out::capture log;
        try {
            f();
        } catch (const sq3::stop_exception& e) {
            return log.str() + e.message();
        }
        return "(no stop)";
    }
};

TEST_F(Exciton2d, MaterialGridMapsOntoTheWaveFunctionGrid) {
    sq3::array2<double> m({7, 6});
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 6; ++j)
            m(i, j) = 10 * i + j;
    sq3::array2<double> s;
    x2::mat2sim(7, 6, m, 6, 5, s);
    struct point {
        int i, j;
        double v;
    };
    for (const point& p : {point{3, 3, 16.5}, point{6, 5, 48.5}, point{2, 4, 14}, point{5, 2, 51},
                           point{1, 2, 11}, point{2, 1, 11}, point{2, 2, 21}, point{1, 1, 11}})
        EXPECT_EQ(s(p.i, p.j), p.v) << p.i << "," << p.j;

    EXPECT_NE(stop_text([&] { x2::mat2sim(7, 6, m, 7, 5, s); }).find("Error mat2sim: nx /= nxmat-1. nx = "),
              std::string::npos);
    const std::string y = stop_text([&] { x2::mat2sim(7, 6, m, 6, 6, s); });
    EXPECT_NE(y.find("Error mat2sim: ny /= nymat-1. ny = "), std::string::npos) << y;
    EXPECT_NE(y.find("                     nymat-1     = "), std::string::npos) << y;
}

// One electron point and one hole point 20 a_B apart, a = 20 a_B (alpha =
// 0.005, b = alpha d^2/2 = 1): C = sqrt(alpha) e^b K0(b) / (2 eps sqrt(pi)).
TEST_F(Exciton2d, CoulombIntegralOfTwoPointsIsTheBesselForm) {
    x2::data.xv = {0, 10, 30, 40};
    x2::data.yv = {-1, 0, 1};
    x2::data.vec_elm.allocate({4, 3});
    x2::data.vec_hlm.allocate({4, 3});
    x2::data.vec_elm(2, 2) = 1 / std::sqrt(15.0); // dx = 15, dy = 1: weight 1
    x2::data.vec_hlm(3, 2) = 1 / std::sqrt(15.0);
    const double alpha = 2.0 / 400, eps = 12.9;
    sq3::out::capture log;
    const double c = x2::coulomb_integration_infinity(alpha, eps, 0, 20);
    const double expected =
        std::sqrt(alpha) * std::exp(1.0) * std::cyl_bessel_k(0.0, 1.0) / (2 * eps * std::sqrt(pi));
    EXPECT_NEAR(expected, 1.76967e-3, 1e-8);
    EXPECT_NEAR(c / expected, 1.0, 1e-4);
    const std::string out = log.str();
    const auto at = out.find("Coulomb energy converged after ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(std::stoi(out.substr(at + 31)), 6);
    EXPECT_EQ(out.find(" k =           7"), std::string::npos);
}

// Unequal complex envelopes on a uniform grid: the sums grouped by grid
// offset equal the sums over all point pairs, also at heights far below
// the grid spacing.
TEST_F(Exciton2d, OffsetGroupedPairSumEqualsThePointSum) {
    const int nx = 11, ny = 9;
    x2::data.xv.resize(nx);
    x2::data.yv.resize(ny);
    for (int i = 0; i < nx; ++i)
        x2::data.xv[static_cast<std::size_t>(i)] = 3.0 + 1.7 * i;
    for (int j = 0; j < ny; ++j)
        x2::data.yv[static_cast<std::size_t>(j)] = -2.0 + 2.3 * j;
    x2::data.vec_elm.allocate({nx, ny});
    x2::data.vec_hlm.allocate({nx, ny});
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            x2::data.vec_elm(i, j) = {std::sin(0.3 * i * j) + 1.1, 0.2 * std::cos(i + 2.0 * j)};
            x2::data.vec_hlm(i, j) = {std::exp(-0.1 * (i - 6) * (i - 6)) * (1 + 0.05 * j), 0.1 * i};
        }
    const std::vector<double> z{1e-3, 0.5, 3.0, 40.0};
    std::vector<double> grouped(z.size()), direct(z.size());
    x2::coulomb_pair_sums(z, grouped, true);
    x2::coulomb_pair_sums(z, direct, false);
    for (std::size_t k = 0; k < z.size(); ++k)
        EXPECT_NEAR(grouped[k] / direct[k], 1.0, 1e-12) << z[k];
}

// Gaussian electron and hole densities of variance sigma^2 per axis: their
// distance in the plane has variance s^2 = 2 sigma^2 per axis, along the
// wire t^2 = 1/(2 alpha); then <1/r> = 2/sqrt(pi) * int_0^inf du /
// ((1 + 2 u^2 s^2) sqrt(1 + 2 u^2 t^2)), and E = imu/(2 a^2) - <1/r>/eps.
TEST_F(Exciton2d, GaussianEnvelopesGiveTheAnisotropicGaussianAverage) {
    const double sigma2 = 40.0 * 40.0, eps = 12.9;
    grid(61, 8.0); // spacing sigma/5, half-width 6 sigma
    states({gaussian(sigma2)}, {gaussian(sigma2)}, eps);
    for (double a : {100.0, 250.0, 600.0}) {
        const double alpha = 2 / (a * a), s2 = 2 * sigma2, t2 = 1 / (2 * alpha);
        // Simpson on u = v / (1 - v), v in [0, 1).
        const int m = 200000;
        double integral = 0;
        for (int k = 0; k <= m; ++k) {
            const double v = static_cast<double>(k) / m;
            double f = 0;
            if (k < m) {
                const double u = v / (1 - v), du = 1 / ((1 - v) * (1 - v));
                f = du / ((1 + 2 * u * u * s2) * std::sqrt(1 + 2 * u * u * t2));
            }
            integral += f * (k == 0 || k == m ? 1 : (k % 2 ? 4 : 2));
        }
        integral /= 3.0 * m;
        const double inverse_r = 2 / std::sqrt(pi) * integral;
        const double imu = 1 / 0.067 + 1 / 0.45;
        const double expected = imu / (2 * a * a) - inverse_r / eps;

        sq3::out::capture log;
        const std::vector<cplx> one{1.0};
        const double e = x2::exciton_energy_hl_excited(a, one, one);
        EXPECT_NEAR(x2::data.imu, imu, 1e-9 * imu);
        EXPECT_NEAR(x2::data.kineticenergyout, imu / (2 * a * a) * pc::hartree_ev, 1e-12);
        EXPECT_NEAR(x2::data.coulombenergyout / pc::hartree_ev / (-inverse_r / eps), 1.0, 2e-3) << a;
        EXPECT_NEAR(e, expected, 2e-3 * inverse_r / eps) << a;
        EXPECT_EQ(x2::data.electronenergiesout, 0.0);
        EXPECT_EQ(x2::data.holeenergiesout, 0.0);
    }
}

// Two electron states (an even and an odd envelope) and one hole state: a
// common complex factor of the coefficients drops out, and the cost of the
// excited state is its weight times its energy.
TEST_F(Exciton2d, MixingCoefficientsEnterThroughTheirNormalisedWeights) {
    grid(41, 8.0);
    const double s2 = 30.0 * 30.0;
    const envelope odd = [s2](double x, double y) {
        return cplx(x * std::exp(-(x * x + y * y) / (4 * s2)), 0);
    };
    states({gaussian(s2), odd}, {gaussian(s2)}, 12.9);
    x2::data.el_env = {0.0, 0.002};
    sq3::out::capture log;
    const std::vector<cplx> hl{1.0};
    const std::vector<cplx> c{1.0, {0.3, -0.4}};
    const double e1 = x2::exciton_energy_hl_excited(200, c, hl);
    const double weight = 0.25 / 1.25;
    EXPECT_NEAR(x2::data.electronenergiesout / pc::hartree_ev, weight * 0.002, 1e-12);
    const cplx f = std::polar(2.5, 0.7);
    const std::vector<cplx> scaled{f * c[0], f * c[1]};
    const std::vector<cplx> hl_scaled{std::polar(0.3, -1.0)};
    const double e2 = x2::exciton_energy_hl_excited(200, scaled, hl_scaled);
    EXPECT_NEAR(e2 / e1, 1.0, 1e-12);
}

// One state per carrier: the simplex varies a alone; its minimum is that of
// a fine scan of the same functional within the stopping tolerance. The
// truncated-Newton path, with its difference step of 20 a_B also given as
// the function's accuracy, ends in a failed line search here (code 3) and
// keeps a point no worse than its start.
TEST_F(Exciton2d, SimplexMinimumAgreesWithAFineScan) {
    grid(41, 8.0);
    states({gaussian(30.0 * 30.0)}, {gaussian(30.0 * 30.0)}, 12.9);
    sq3::out::capture log;
    copy_first_states();
    double best = 0, best_a = 0;
    for (double a = 100; a <= 500; a += 1) {
        const std::vector<cplx> one{1.0};
        const double e = x2::exciton_energy_hl_excited(a, one, one) * pc::hartree_ev * 1000;
        if (e < best) {
            best = e;
            best_a = a;
        }
    }
    std::vector<double> p{300}, step{30};
    double f_min = 0;
    x2::tminim(p, step, 1, f_min);
    EXPECT_LT(f_min, best + 0.01);
    EXPECT_GT(f_min, best - 0.01); // the scan's step leaves at most this below
    EXPECT_NEAR(p[0] / best_a, 1.0, 0.03);
    EXPECT_NE(log.str().find("tminim: Minimum is equal to "), std::string::npos);

    std::vector<double> x{300};
    double start = 0;
    x2::getf(start, x);
    double f = 0;
    x2::minimize_cnb(x, f);
    EXPECT_LE(f, start);
    const std::string tn = log.str();
    EXPECT_NE(
        tn.find("\n\n ERROR CODE =  3\n\n          CURRENT SOLUTION IS \n              I           X(I)\n"),
        std::string::npos);
    EXPECT_NE(tn.find("              1  "), std::string::npos);

    const std::string wrong = stop_text([&] {
        double g = 0;
        x2::objfun(std::vector<double>{300, 0, 0}, g);
    });
    EXPECT_NE(wrong.find("Error objfun: Number of parameters is insufficient."), std::string::npos) << wrong;
}

TEST_F(Exciton2d, EnergyTablesAndSelectors) {
    const auto dir = std::filesystem::temp_directory_path() / "sq3_exciton2d_energies";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "ev.dat").string();
    {
        std::ofstream f(file);
        f << "num_ev   eigenvalue[eV]\n    1  1.2\n    2  1.25\n    3  1.3\n";
    }
    std::vector<double> e(3);
    {
        sq3::out::capture log;
        x2::get_energies(file, e);
    }
    EXPECT_EQ(e, (std::vector<double>{1.2, 1.25, 1.3}));
    std::vector<double> four(4);
    EXPECT_NE(stop_text([&] { x2::get_energies(file, four); }).find("ends at line 4; 4 energies are needed."),
              std::string::npos);
    {
        std::ofstream f(file);
        f << "num_ev   eigenvalue[eV]\n    1  1.2\n    two\n";
    }
    EXPECT_NE(stop_text([&] { x2::get_energies(file, e); }).find("line 3, holds no state number and energy"),
              std::string::npos);
    std::filesystem::remove_all(dir);

    EXPECT_NE(stop_text([] {
                  x2::calculateexciton2d("kp", "./");
              }).find("Error CalculateExciton2D: k.p not implemented yet."),
              std::string::npos);
    EXPECT_NE(stop_text([] {
                  x2::calculateexciton2d("xx", "./");
              }).find("Error exciton2D: kp_or_SingleBandC ill-defined."),
              std::string::npos);
}

} // namespace
