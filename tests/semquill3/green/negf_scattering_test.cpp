// The scattering set-up of the NEGF modes, in process: the exponential
// integral and the angular coupling integrals against independent numbers,
// and the LO-phonon pair table on small grids.
#include "common/run_state.hpp"
#include "green/blocks.hpp"
#include "green/coupling_integrals.hpp"
#include "green/global_variables.hpp"
#include "green/initialisation.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/lo_phonon_self_energy.hpp"
#include "green/local_self_energies.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "green/scattering_rate.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <tuple>
#include <vector>

namespace fn = sq3::functions;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
using complex8 = std::complex<double>;

namespace {

class Scattering : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_scattering");
        gv::greendirectoryc = (dir_ / "").string();
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        std::filesystem::remove_all(dir_);
    }

    // The total-energy grid and the arrays of the LO pair table.
    void grid(const std::vector<double>& e) {
        nc::ne = static_cast<int>(e.size());
        const int ne = nc::ne;
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        for (int i = 1; i <= ne; ++i)
            gv::e_mappingv(i) = e[static_cast<std::size_t>(i - 1)];
        ASSERT_TRUE(gv::lo_couplingm.allocate({ne, ne}));
        ASSERT_TRUE(gv::lo_pairsv.allocate({5 * ne}));
        ASSERT_TRUE(gv::lo_abs_numberv.allocate({ne}));
        ASSERT_TRUE(gv::lo_emi_numberv.allocate({ne}));
        ASSERT_TRUE(gv::lo_abs_normv.allocate({ne}));
        ASSERT_TRUE(gv::lo_emi_normv.allocate({ne}));
    }

    std::string read(const std::string& name) const {
        std::ifstream f(dir_ / name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};

// Reference E1 values (Abramowitz and Stegun, table 5.1, and the series
// E1(-x) = -Ei(x) - i pi on the upper side of the cut).
TEST(ExpE1, SeriesAndContinuedFractionAgainstReferenceValues) {
    EXPECT_EQ(fn::exp_e1(0.0), complex8(1e300, 0.0));
    EXPECT_NEAR(fn::exp_e1(1.0).real(), 0.219383934, 1e-9);
    EXPECT_EQ(fn::exp_e1(1.0).imag(), 0.0);
    // |z| = 10 (series) and 10.5 (continued fraction) agree with the
    // tabulated x e^x E1(x): 0.915633339 at 10, and E1(10.5) = 2.36e-6 region.
    EXPECT_NEAR(fn::exp_e1(10.0).real() * 10.0 * std::exp(10.0), 0.915633339, 1e-8);
    const double e105 = fn::exp_e1(10.5).real(), e100 = fn::exp_e1(10.0).real();
    EXPECT_LT(e105, e100);
    EXPECT_NEAR(e105 * 10.5 * std::exp(10.5), 0.9192, 2e-4);
    // Negative argument, series: E1(-15) = -Ei(15) - i pi, Ei(15) = 234955.8524.
    const complex8 m15 = fn::exp_e1(-15.0);
    EXPECT_NEAR(m15.real() / -234955.8524, 1.0, 1e-8);
    EXPECT_NEAR(std::fabs(m15.imag()), std::numbers::pi, 1e-9);
    // Beyond |z| = 20 on the negative side the continued fraction, whose
    // values at conjugate points are conjugate; below the cut pi is
    // subtracted, above it not.
    const complex8 below = fn::exp_e1({-25.0, -1.0}), above = fn::exp_e1({-25.0, 1.0});
    EXPECT_NEAR(below.real(), above.real(), 1e-12 * std::fabs(above.real()));
    EXPECT_NEAR(above.imag() + below.imag(), -std::numbers::pi, 1e-9 * std::fabs(above.imag()));
}

TEST_F(Scattering, ThetaIntegralsAgainstFineQuadrature) {
    nc::nz = 3;
    nc::delta = 2.0;
    pc::debye_screening_length = 50.0;
    grid({0.0, 0.1, 0.2, 0.3});
    ASSERT_TRUE(gv::kineticm.allocate({nc::nz, nc::ne}));
    gv::kineticm.fill(3.80998 / (0.067 * 4.0));
    const double dd = nc::delta * nc::delta, kappa2 = 1.0 / 2500.0;
    const auto k = [&](double w) { return std::sqrt(w / (gv::kineticm(1, 1) * dd)); };
    // Twice the integral over [0, pi] by a 20000-interval midpoint rule.
    const auto twice = [](auto f) {
        const int n = 20000;
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += f((i + 0.5) * std::numbers::pi / n);
        return 2.0 * s * std::numbers::pi / n;
    };
    const double w1 = 0.05, w2 = 0.08, z = 12.0, k1 = k(w1), k2 = k(w2);
    const auto q = [&](double t) {
        return std::sqrt(k1 * k1 + k2 * k2 - 2 * k1 * k2 * std::cos(t) + kappa2);
    };
    const double i6 = twice([&](double t) { return std::exp(-q(t) * z) / (q(t) * q(t)) * (1 / q(t) + z); });
    EXPECT_NEAR(fn::theta_integral6(w1, w2, z, 0.15), i6, 1e-5 * i6);
    const double i5 = twice([&](double t) {
        return std::exp(-q(t) * z) / q(t) * (1 - kappa2 * z / (2 * q(t)) - kappa2 / (2 * q(t) * q(t)));
    });
    // 15 Simpson intervals: a few 1e-4 of relative error.
    EXPECT_NEAR(fn::theta_integral5(w1, w2, -z, 1, 1), i5, 1e-3 * std::fabs(i5));
    // Non-positive kinetic energies give 0 without reading the grid.
    for (double w : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(fn::theta_integral5(w, w2, z, 99, 99), 0.0);
        EXPECT_EQ(fn::theta_integral6(w1, w, z, 0.1), 0.0);
    }
    // At z = 0 the fitted form replaces the exponential at every angle.
    const double p0 = twice([&](double t) {
        const double x = q(t);
        const double f =
            0.95504 + 0.45532 * x - 26.30677 * x * x + 198.67451 * x * x * x - 549.26134 * x * x * x * x;
        return f / x * (1 - kappa2 / (2 * x * x));
    });
    EXPECT_NEAR(fn::theta_integral5(w1, w2, 0.0, 1, 1), p0, 1e-3 * std::fabs(p0));
}

// The screened interaction at a distance against the Fourier integral it
// samples: 301 equally weighted wave numbers k_i = kmax i / 150 are the
// trapezoidal rule of step kmax / 150 plus half a step at each end, scaled by
// (150 / 301) / (2 pi). The module data are chosen so that the screening
// term of the denominator is a quarter of the Coulomb term: a wrong average,
// sign or factor of either shows.
TEST_F(Scattering, FourierInteractionAgainstTheIntegralItSamples) {
    namespace mpc = sq3::mod_physical_constants;
    nc::nz = 2;
    for (const auto& [v, first, second] :
         {std::tuple{&gv::massv, 0.060, 0.074}, {&gv::dielec_eps0v, 1.5, 2.5}, {&gv::dopingv, 0.5, 1.5}}) {
        ASSERT_TRUE(v->allocate({2}));
        (*v)(1) = first;
        (*v)(2) = second;
    }
    sq3::derived_constants::h2b2m_evaa2 = 3.80998;
    mpc::boltzmann_constant = 1.380649e-23;
    pc::temperature = 300.0;
    pc::elementary_charge = 1.602176634e-19;
    pc::dielectric_const = pc::elementary_charge * pc::elementary_charge; // eps0 / e^2 = 1
    const double m = 0.067, eps = 2.0, n = 1.0, c = 3.80998 / m;
    const double cp = c * 300.0 * 1.380649e-23 / 1.602176634e-19;
    const struct {
        double x, energy, r, e_last;
    } cases[] = {
        {0.0, 10.0, 20.0, 100.0},
        {3.0, 10.0, 20.0, 100.0},
        {-3.0, 5.0, 40.0, 100.0},
        {2.0, 10.0, 20.0, 20.0}, // kmax = sqrt(20 / c) below 1 is raised to 1
    };
    grid({0.0, 1.0, 100.0});
    for (const auto& t : cases) {
        gv::e_mappingv(3) = t.e_last;
        const double ke2 = t.energy / c, kmax = std::max(1.0, std::sqrt(t.e_last / c));
        const auto f = [&](double k) {
            const double r2 = k * k + ke2, u = std::sqrt(cp * r2 / std::numbers::pi);
            return std::cos(t.x * k) / (eps * r2 - (2.0 - 16.0 * u / t.r) * n / t.r);
        };
        const int fine = 40000;
        double integral = 0.0;
        for (int i = 0; i < fine; ++i)
            integral += f(-kmax + (i + 0.5) * 2.0 * kmax / fine);
        integral *= 2.0 * kmax / fine;
        const double step = kmax / 150.0;
        const double expected =
            (integral + 0.5 * step * (f(-kmax) + f(kmax))) * (150.0 / 301.0) / (2.0 * std::numbers::pi);
        EXPECT_NEAR(fn::fourier_wr(t.x, t.energy, t.r), expected, 1e-3 * std::fabs(expected))
            << t.x << " " << t.energy << " " << t.r << " " << t.e_last;
    }
    for (double r : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(fn::fourier_wr(1.0, 10.0, r), 0.0) << r;
}

TEST_F(Scattering, LoPairTableOnSmallGrids) {
    struct pair_case {
        std::vector<double> e;
        double hw;
        std::vector<std::pair<int, int>> pairs;
        std::vector<int> abs_n, emi_n;
        std::vector<double> abs_norm, emi_norm;
    };
    std::vector<double> uniform;
    for (int i = 0; i <= 8; ++i)
        uniform.push_back(0.125 * i);
    const std::vector<pair_case> cases{
        {uniform,
         0.3,
         {{1, 3}, {1, 4}, {2, 4}, {2, 5}, {3, 5}, {3, 6}, {4, 6}, {4, 7}, {5, 7}, {5, 8}, {6, 8}},
         {2, 2, 2, 2, 2, 1, 0, 0, 0},
         {0, 0, 1, 2, 2, 2, 2, 2, 0},
         {0.5, 0.5, 0.5, 0.5, 0.5, 0.25, 0, 0, 0},
         {0, 0, 0.125, 0.375, 0.5, 0.5, 0.5, 0.5, 0}},
        // A first interval wider than the phonon energy couples point 1 to
        // itself; E(2) + hw equal to E(4) counts as absorption.
        {{0.0, 0.5, 0.625, 0.75},
         0.25,
         {{1, 1}, {1, 2}, {1, 3}, {2, 3}},
         {3, 1, 0, 0},
         {1, 1, 2, 0},
         {1.375, 0.25, 0, 0},
         {0.5, 0.5, 1.125, 0}},
        // A phonon energy beyond the grid: an empty table.
        {{0.0, 0.1, 0.2}, 0.5, {}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.e.size());
        sq3::run_state::reset_all();
        gv::greendirectoryc = (dir_ / "").string();
        grid(c.e);
        pc::lo_phononenergy = c.hw;
        sq3::subroutines::lo_phonon_pairs();
        ASSERT_EQ(gv::number_of_lopairs, static_cast<int>(c.pairs.size()));
        for (int p = 1; p <= gv::number_of_lopairs; ++p) {
            EXPECT_EQ(gv::lo_pairsv(p).first, c.pairs[static_cast<std::size_t>(p - 1)].first);
            EXPECT_EQ(gv::lo_pairsv(p).second, c.pairs[static_cast<std::size_t>(p - 1)].second);
        }
        for (int i = 1; i <= nc::ne; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            EXPECT_EQ(gv::lo_abs_numberv(i), c.abs_n[k]) << i;
            EXPECT_EQ(gv::lo_emi_numberv(i), c.emi_n[k]) << i;
            EXPECT_NEAR(gv::lo_abs_normv(i), c.abs_norm[k], 1e-14) << i;
            EXPECT_NEAR(gv::lo_emi_normv(i), c.emi_norm[k], 1e-14) << i;
            for (int j = 1; j <= nc::ne; ++j)
                EXPECT_EQ(gv::lo_couplingm(i, j), gv::lo_couplingm(j, i));
        }
    }
    // The files of the last case: the counts as integers, the coupling as zeros.
    const auto counts = test_support::lines(read("LO_norm_ab.dat"));
    ASSERT_EQ(counts.size(), 1U);
    EXPECT_EQ(test_support::words_of(counts[0]), (std::vector<std::string>{"0", "0", "0"}));
    const auto mtx = test_support::lines(read("LO_coupling.mtx"));
    ASSERT_EQ(mtx.size(), 3U);
    EXPECT_EQ(mtx[0], " 0.000000E+00 0.000000E+00 0.000000E+00");
}

TEST_F(Scattering, CouplingTablesFillBothEndsOfBoostedIntervals) {
    nc::nz = 4;
    nc::delta = 2.0;
    nc::nr_dself = 1;
    pc::debye_screening_length = 50.0;
    pc::lo_phononenergy = 0.05;
    grid({0.0, 0.05, 0.1, 0.15, 0.2});
    ASSERT_TRUE(gv::kineticm.allocate({nc::nz, nc::ne}));
    gv::kineticm.fill(3.80998 / (0.067 * 4.0));
    nc::nez = 8;
    const int nez = nc::nez, ne = nc::ne, nr = nc::nr_dself;
    ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
    for (int j = 1; j <= nez; ++j)
        gv::ez_mappingv(j) = 0.02 * (j - 1);
    sq3::subroutines::lo_phonon_pairs();
    ASSERT_TRUE(gv::lo_theta_intt5.allocate({0, 1, 1, 1, 1}, {nr, nez, nez, 5 * ne, 2}));
    ASSERT_TRUE(gv::theta_integral6t4.allocate({0, 1, 1, 1}, {nr, nez, nez, ne}));
    gv::lo_theta_intt5.fill(99.0);
    gv::theta_integral6t4.fill(99.0);
    gv::pop_phononl = true;
    gv::charged_impl = true;
    gv::boostl = true;
    gv::sc_boost_factor = 3;
    const auto r = test_support::run_captured([] { sq3::subroutines::fill_theta_integrals2(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "   ... polar LO phonon scattering"));
    EXPECT_TRUE(test_support::contains(r.out, "   ... charged impurity scattering"));

    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    // The intervals k = 1, 4, 7 are integrated: columns 1, 2, 4, 5, 7, 8 are
    // needed and filled; 3 and 6 keep what they held.
    for (int p = 1; p <= gv::number_of_lopairs; ++p)
        for (int j = 1; j <= nez; ++j)
            for (int k = 1; k <= nez; ++k)
                for (int l = 0; l <= nr; ++l) {
                    const int a = gv::lo_pairsv(p).first, b = gv::lo_pairsv(p).second;
                    const double got = gv::lo_theta_intt5(l, k, j, p, 1);
                    if (e(a) <= ez(j)) {
                        EXPECT_EQ(got, 0.0);
                    } else if (k == 3 || k == 6) {
                        EXPECT_EQ(got, 99.0) << p << " " << j << " " << k;
                    } else if (e(b) <= ez(k)) {
                        EXPECT_EQ(got, 0.0);
                    } else {
                        EXPECT_EQ(got, fn::theta_integral5(e(a) - ez(j), e(b) - ez(k), l * nc::delta, a, b));
                        EXPECT_GT(got, 0.0);
                    }
                    const double back = gv::lo_theta_intt5(l, k, j, p, 2);
                    if (e(b) > ez(j) && k != 3 && k != 6 && e(a) > ez(k)) {
                        EXPECT_EQ(back, fn::theta_integral5(e(b) - ez(j), e(a) - ez(k), l * nc::delta, b, a));
                    }
                }
    // Charged impurities: elastic and symmetric in the two Ez states where
    // both halves are evaluated.
    for (int i = 1; i <= ne; ++i)
        for (int j = 1; j <= nez; ++j)
            for (int k : {1, 2, 4, 5, 7, 8}) {
                const double got = gv::theta_integral6t4(1, k, j, i);
                if (e(i) <= ez(j) || e(i) <= ez(k)) {
                    EXPECT_EQ(got, 0.0);
                } else if (k >= j) {
                    EXPECT_EQ(got, fn::theta_integral6(e(i) - ez(j), e(i) - ez(k), nc::delta, e(i)));
                }
            }
    EXPECT_EQ(gv::theta_integral6t4(1, 1, 2, 5), gv::theta_integral6t4(1, 2, 1, 5));
    EXPECT_GT(gv::theta_integral6t4(1, 1, 2, 5), 0.0);

    // A ballistic run touches nothing and prints nothing.
    gv::lo_theta_intt5.fill(7.0);
    gv::ballisticl = true;
    const auto b = test_support::run_captured([] { sq3::subroutines::fill_theta_integrals2(); });
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(gv::lo_theta_intt5(0, 1, 1, 1, 1), 7.0);
}

// The inverse of a dense n x n complex matrix (column-major), by
// Gauss-Jordan elimination with partial pivoting.
std::vector<complex8> inverse(std::vector<complex8> a, int n) {
    std::vector<complex8> x(a.size());
    const auto at = [n](std::vector<complex8>& m, int r, int c) -> complex8& {
        return m[static_cast<std::size_t>(r + c * n)];
    };
    for (int i = 0; i < n; ++i)
        at(x, i, i) = 1.0;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(at(a, r, c)) > std::abs(at(a, piv, c))) piv = r;
        for (int k = 0; k < n; ++k) {
            std::swap(at(a, c, k), at(a, piv, k));
            std::swap(at(x, c, k), at(x, piv, k));
        }
        const complex8 d = at(a, c, c);
        for (int k = 0; k < n; ++k) {
            at(a, c, k) /= d;
            at(x, c, k) /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const complex8 m = at(a, r, c);
            for (int k = 0; k < n; ++k) {
                at(a, r, k) -= m * at(a, c, k);
                at(x, r, k) -= m * at(x, c, k);
            }
        }
    }
    return x;
}

// Equilibrium Green's functions of a flat chain, the pair table, the
// coupling tables and the LO self-energies of one update: in equilibrium
// the self-energies obey Sigma^< = -f (Sigma^R - Sigma^R^H) wherever the
// partners lie exactly one phonon energy apart (pauli 1/2).
TEST_F(Scattering, LoSelfEnergiesObeyFluctuationDissipation) {
    const int nz = 12, ne = 30, nez = 30, nr = 2;
    nc::nz = nz;
    nc::delta = 5.0;
    nc::nr_dself = nr;
    pc::temperature = 300.0;
    pc::elementary_charge = 1.602176634e-19;
    sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
    pc::debye_screening_length = 100.0;
    pc::lo_phononenergy = 0.03125;
    gv::pauli = 0.5;
    gv::beta = 1.0;
    gv::greendirectorytestdebugc = (dir_ / "").string();
    std::vector<double> e;
    for (int i = 1; i <= ne; ++i)
        e.push_back(i / 128.0);
    grid(e);
    nc::nez = nez;
    ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
    for (int j = 1; j <= nez; ++j)
        gv::ez_mappingv(j) = (j - 0.5) / 128.0;
    const double t = 3.80998 / (0.067 * nc::delta * nc::delta);
    ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
    gv::kineticm.fill(t);
    ASSERT_TRUE(gv::dielec_eps0v.allocate({nz}));
    ASSERT_TRUE(gv::dielec_epsinfv.allocate({nz}));
    gv::dielec_eps0v.fill(12.9);
    gv::dielec_epsinfv.fill(10.9);
    ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
    ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
    ASSERT_TRUE(gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
    ASSERT_TRUE(gv::selflt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
    const double mu = 0.15;
    for (int i = 1; i <= ne; ++i)
        for (int j = 1; j <= nez; ++j) {
            const double w = e[static_cast<std::size_t>(i - 1)] - gv::ez_mappingv(j);
            if (w <= 0.0) continue;
            std::vector<complex8> m(static_cast<std::size_t>(nz * nz));
            for (int z = 0; z < nz; ++z) {
                m[static_cast<std::size_t>(z + z * nz)] = complex8(w - 2.0 * t, 0.02);
                if (z + 1 < nz) {
                    m[static_cast<std::size_t>(z + 1 + z * nz)] = t;
                    m[static_cast<std::size_t>(z + (z + 1) * nz)] = t;
                }
            }
            const auto g = inverse(m, nz);
            const double f = fn::fermi(e[static_cast<std::size_t>(i - 1)], mu);
            for (int z = 1; z <= nz; ++z)
                for (int y = 1; y <= nz; ++y) {
                    const complex8 r = g[static_cast<std::size_t>(z - 1 + (y - 1) * nz)];
                    const complex8 ra = g[static_cast<std::size_t>(y - 1 + (z - 1) * nz)];
                    gv::greenrt4(z, y, j, i) = r;
                    gv::greenlt4(z, y, j, i) = -f * (r - std::conj(ra));
                }
        }
    sq3::subroutines::lo_phonon_pairs();
    ASSERT_TRUE(gv::lo_theta_intt5.allocate({0, 1, 1, 1, 1}, {nr, nez, nez, 5 * ne, 2}));
    gv::pop_phononl = true;
    ASSERT_FALSE(test_support::run_captured([] { sq3::subroutines::fill_theta_integrals2(); }).stopped());
    // Both treatments: the coupling integral of every term, and one averaged
    // coupling per band distance.
    for (const bool approximated : {false, true}) {
        SCOPED_TRACE(approximated);
        gv::tormig_approximationl = approximated;
        const auto r = test_support::run_captured([] { sq3::blocks::getselfenergies(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(test_support::has_line(
            r.out, approximated
                       ? " implementing polar optical phonons"
                       : " Compute the lesser self-energy due to inelastic scattering with LO-phonons."));
        if (approximated) {
            // The two lines of averaged couplings, symmetric in the band distance.
            int found = 0;
            for (const auto& l : test_support::lines(r.out)) {
                const auto v = test_support::numbers_of(l);
                if (v.size() != 2 * nr + 1) continue;
                ++found;
                EXPECT_GT(v[0], 0.0) << l;
                EXPECT_EQ(v[0], v[2 * nr]) << l;
                EXPECT_EQ(v[1], v[2 * nr - 1]) << l;
            }
            EXPECT_EQ(found, 2) << r.out;
        }
        // Sigma(z, z') of the band storage.
        const auto at = [](const auto& s, int z, int y, int j, int i) {
            return z >= y ? s(y, z - y, j, i) : s(z, z - y, j, i);
        };
        double largest = 0.0;
        for (const complex8& x : gv::selflt4)
            largest = std::max(largest, std::abs(x));
        ASSERT_GT(largest, 0.0);
        // Occupied and empty states both carry weight.
        ASSERT_GT(fn::fermi(e.back(), mu), 1e-3);
        ASSERT_LT(fn::fermi(e.back(), mu), 0.5);
        double worst = 0.0, broken = 0.0;
        for (int i = 1; i <= ne - 1; ++i)
            for (int j = 1; j <= nez; ++j)
                for (int z = 1; z <= nz; ++z)
                    for (int y = std::max(1, z - nr); y <= std::min(nz, z + nr); ++y) {
                        const double f = fn::fermi(e[static_cast<std::size_t>(i - 1)], mu);
                        const complex8 want =
                            -f * (at(gv::selfrt4, z, y, j, i) - std::conj(at(gv::selfrt4, y, z, j, i)));
                        const double dev = std::abs(at(gv::selflt4, z, y, j, i) - want);
                        if (e[static_cast<std::size_t>(i - 1)] + pc::lo_phononenergy < e.back() - 1e-12)
                            worst = std::max(worst, dev);
                        else if (i == ne - 4)
                            broken = std::max(broken, dev);
                    }
        EXPECT_LT(worst, 1e-12 * largest);
        // The state one phonon energy below the top has its partner at ne - 1.
        EXPECT_GT(broken, 1e-6 * largest);
    }
    // The elastic acoustic and alloy terms obey it at every state.
    gv::pop_phononl = false;
    gv::tormig_approximationl = false;
    gv::elastic_acoustic_phonon_scatteringl = true;
    gv::alloy_scatteringl = true;
    gv::kappa = 2.0;
    gv::artificial_acoustic = 1.0;
    gv::crystal_type_negf_c = "zb";
    pc::lattice_constv = {5.6534, 5.6534, 5.6534};
    ASSERT_TRUE(gv::alloy_concentrationv.allocate({nz}));
    ASSERT_TRUE(gv::alloy_pot_differencev.allocate({nz}));
    gv::alloy_concentrationv.fill(0.3);
    gv::alloy_pot_differencev.fill(0.4);
    const auto el = test_support::run_captured([] { sq3::blocks::getselfenergies(); });
    ASSERT_FALSE(el.stopped()) << el.out;
    double largest = 0.0, worst = 0.0;
    for (const complex8& x : gv::selflt4)
        largest = std::max(largest, std::abs(x));
    ASSERT_GT(largest, 0.0);
    for (int i = 1; i <= ne; ++i)
        for (int j = 1; j <= nez; ++j)
            for (int z = 1; z <= nz; ++z) {
                const double f = fn::fermi(e[static_cast<std::size_t>(i - 1)], mu);
                const complex8 r0 = gv::selfrt4(z, 0, j, i);
                worst = std::max(worst, std::abs(gv::selflt4(z, 0, j, i) + f * (r0 - std::conj(r0))));
            }
    EXPECT_LT(worst, 1e-12 * largest);
    // The polar factor file: nr_dself records of nz values.
    EXPECT_EQ(test_support::lines(read("aver_beta.dat")).size(), static_cast<std::size_t>(nr));
}

// No pair to average over: both averaged lines show zeros (not 0/0), and
// nothing is added.
TEST_F(Scattering, ApproximatedLoWithoutPairsPrintsZeroAverages) {
    nc::nz = 4;
    nc::delta = 2.0;
    nc::nr_dself = 1;
    pc::temperature = 300.0;
    pc::elementary_charge = 1.602176634e-19;
    sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
    pc::lo_phononenergy = 0.5;
    gv::greendirectorytestdebugc = (dir_ / "").string();
    grid({0.0, 0.1, 0.2});
    nc::nez = 2;
    ASSERT_TRUE(gv::ez_mappingv.allocate({2}));
    gv::ez_mappingv(2) = 0.05;
    ASSERT_TRUE(gv::dielec_eps0v.allocate({4}));
    ASSERT_TRUE(gv::dielec_epsinfv.allocate({4}));
    gv::dielec_eps0v.fill(12.9);
    gv::dielec_epsinfv.fill(10.9);
    ASSERT_TRUE(gv::selfrt4.allocate({1, -1, 1, 1}, {4, 1, 2, 3}));
    ASSERT_TRUE(gv::selflt4.allocate({1, -1, 1, 1}, {4, 1, 2, 3}));
    sq3::subroutines::lo_phonon_pairs();
    ASSERT_EQ(gv::number_of_lopairs, 0);
    const auto r = test_support::run_captured([] { sq3::self_energies::tormig_inel_opt_comb3(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto lines = test_support::lines(r.out);
    ASSERT_EQ(lines.size(), 2U) << r.out;
    for (const auto& l : lines)
        EXPECT_EQ(test_support::numbers_of(l), (std::vector<double>{0.0, 0.0, 0.0})) << l;
    for (const complex8& x : gv::selfrt4)
        EXPECT_EQ(x, complex8{});
}

// Inelastic acoustic phonons of GaAs-like constants (D = 10 eV, 5320 kg/m^3,
// 5200 m/s, zincblende 5.6534 Angstrom, 300 K).
class AcousticPhonons : public Scattering {
  protected:
    void constants(const std::vector<double>& e, const std::vector<double>& ez, int nz) {
        nc::nz = nz;
        nc::delta = 2.0;
        nc::nr_dself = 1;
        pc::temperature = 300.0;
        sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
        pc::planck_constant = 4.135667696e-15;
        pc::acoustic_deformation_potential = 10.0;
        pc::mass_density = 5320.0e-30;
        pc::sound_velocity = 5200.0e10;
        pc::lattice_constv = {5.6534, 5.6534, 5.6534};
        gv::crystal_type_negf_c = "zb";
        gv::artificial_acoustic = 1.0;
        gv::greendirectorytestdebugc = (dir_ / "").string();
        grid(e);
        nc::nez = static_cast<int>(ez.size());
        const int ne = nc::ne, nez = nc::nez;
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        for (int j = 1; j <= nez; ++j)
            gv::ez_mappingv(j) = ez[static_cast<std::size_t>(j - 1)];
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        gv::kineticm.fill(3.80998 / (0.067 * 4.0));
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::selfrt4.allocate({1, -1, 1, 1}, {nz, 1, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -1, 1, 1}, {nz, 1, nez, ne}));
    }
};

TEST_F(AcousticPhonons, DebyeReportWindowsAndTheTwoPointCase) {
    // Two energies: only E(1) receives, from its own window point with
    // weight (E(2) - E(1)) / 2.
    constants({0.1, 0.2}, {0.0, 0.02, 0.05}, 2);
    const complex8 gr(0.3, -1.5), gl(0.0, 0.8);
    gv::greenrt4.fill(gr);
    gv::greenlt4.fill(gl);
    const auto r =
        test_support::run_captured([] { sq3::self_energies::lesserselfenergyinelasticacousticphonons(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(
        test_support::contains(r.out, " maximum acoustic phonon energy: E_D' =         0.019019946 [eV]"))
        << r.out;
    EXPECT_TRUE(
        test_support::contains(r.out, " Debye energy:         E_D = hbar w_D =         0.047196130 [eV]"))
        << r.out;
    const double e_dp = 0.0190199459;
    const double p =
        1.380649e-23 * 300.0 * 100.0 / (5.2e13 * 5.2e13 * 5320e-30) / (4.0 * std::numbers::pi * 2.0) * 1e20;
    const double scale = p / (2.0 * gv::kineticm(1, 1) * 4.0) * 0.5 * 0.1 * 0.5 / e_dp;
    for (int z = 1; z <= 2; ++z)
        for (int l = 1; l <= 2; ++l) {
            EXPECT_NEAR(std::abs(gv::selfrt4(z, 0, l, 1) - 0.05 * scale * gr), 0.0,
                        1e-6 * std::abs(0.05 * scale * gr));
            EXPECT_NEAR(std::abs(gv::selflt4(z, 0, l, 1) - 0.05 * scale * gl), 0.0,
                        1e-6 * std::abs(0.05 * scale * gl));
            EXPECT_EQ(gv::selfrt4(z, 0, l, 2), complex8{});
            EXPECT_EQ(gv::selfrt4(z, 1, l, 1), complex8{});
        }
    EXPECT_EQ(gv::selfrt4(1, 0, 3, 1), complex8{}); // the last Ez point receives nothing

    // Window ends: E_D' below every step gives i + 1 and j - 1; above the
    // whole range ne - 1 and 1.
    const struct {
        double step;
        std::vector<int> abs_i, em_i;
    } cases[] = {{0.05, {2, 3, 4, 5, 5, 5}, {1, 1, 2, 3, 4, 5}},
                 {0.002, {5, 5, 5, 5, 5, 5}, {1, 1, 1, 1, 1, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        sq3::run_state::reset_all();
        std::vector<double> e;
        for (int i = 0; i < 6; ++i)
            e.push_back(0.1 + c.step * i);
        constants(e, {0.0, 0.01}, 1);
        ASSERT_FALSE(test_support::run_captured([] {
                         sq3::self_energies::lesserselfenergyinelasticacousticphonons();
                     }).stopped());
        const auto ab = test_support::lines(read("ab_indexV.dat"));
        ASSERT_EQ(ab.size(), 7U);
        EXPECT_EQ(ab[0], "energy[eV]    abs_indexV");
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(test_support::numbers_of(ab[i + 1]).at(1), c.abs_i[i]) << ab[i + 1];
        std::vector<double> em(c.em_i.begin(), c.em_i.end());
        EXPECT_EQ(test_support::numbers_of(read("em_indexV.dat")), em);
    }
}

// The elastic terms: a real factor per (z, E) times the in-plane integral of
// the local Green's function, the same at every Ez below E.
TEST_F(AcousticPhonons, ElasticAcousticAndAlloyFactors) {
    constants({0.01, 0.1, 0.2}, {0.0, 0.02, 0.05, 0.15}, 4);
    const complex8 gr(0.3, -1.5), gl(0.0, 0.8);
    gv::greenrt4.fill(gr);
    gv::greenlt4.fill(gl);
    gv::kappa = 2.5;
    gv::artificial_acoustic = 3.0;
    ASSERT_TRUE(gv::alloy_concentrationv.allocate({4}));
    ASSERT_TRUE(gv::alloy_pot_differencev.allocate({4}));
    const double x[] = {0.0, 0.3, 1.0, 0.3}, dv[] = {0.5, 0.5, 0.5, 0.0};
    for (int z = 1; z <= 4; ++z) {
        gv::alloy_concentrationv(z) = x[z - 1];
        gv::alloy_pot_differencev(z) = dv[z - 1];
    }
    const double pi = std::numbers::pi, dd = nc::delta * nc::delta, kin = gv::kineticm(1, 1);
    const double v_cell = std::pow(5.6534, 3) / 4.0;
    // Integral over Ez below E: an interval holding E counts whole, so E(1)
    // = 0.01 takes [0, 0.02], E(2) = 0.1 and E(3) all three intervals.
    const double span[] = {0.02, 0.15, 0.15};
    for (const bool alloy : {false, true}) {
        SCOPED_TRACE(alloy);
        gv::selfrt4.fill(complex8{});
        gv::selflt4.fill(complex8{});
        if (alloy)
            sq3::self_energies::alloy_ela_scattering();
        else
            sq3::self_energies::ac_ela_selfl();
        for (int k = 1; k <= 3; ++k)
            for (int z = 1; z <= 4; ++z) {
                const double f = alloy ? 2.0 * v_cell * x[z - 1] * (1.0 - x[z - 1]) * dv[z - 1] * dv[z - 1] /
                                             (4.0 * pi * kin * dd * nc::delta)
                                       : 2.5 * 3.0 / (4.0 * pi * kin * dd);
                for (int l = 1; l <= 4; ++l) {
                    const bool below = gv::ez_mappingv(l) < gv::e_mappingv(k);
                    const complex8 want_r = below ? f * span[k - 1] * gr : complex8{};
                    const complex8 want_l = below ? f * span[k - 1] * gl : complex8{};
                    EXPECT_LE(std::abs(gv::selfrt4(z, 0, l, k) - want_r), 1e-12 * std::abs(want_r) + 1e-300)
                        << k << " " << z << " " << l;
                    EXPECT_LE(std::abs(gv::selflt4(z, 0, l, k) - want_l), 1e-12 * std::abs(want_l) + 1e-300);
                }
                EXPECT_EQ(gv::selfrt4(z, 1, 1, k), complex8{});
            }
    }
}

// Scattering rates of a local self-energy: -(4 pi / h) delta Im Sigma at the
// first point whatever the wave vector, the tables, the snapshot of the
// counted cycles and one record per history file.
TEST_F(Scattering, ScatteringRatesOfALocalSelfEnergy) {
    const int nz = 6, nr = 1;
    nc::nz = nz;
    nc::delta = 2.0;
    nc::nr_dself = nr;
    pc::planck_constant = 4.135667696e-15;
    gv::greendirectoryscratesc = "rates/";
    std::filesystem::create_directories(dir_ / "rates");
    grid({0.05, 0.1, 0.2});
    nc::nez = 3;
    ASSERT_TRUE(gv::ez_mappingv.allocate({3}));
    gv::ez_mappingv(1) = 0.0;
    gv::ez_mappingv(2) = 0.08;
    gv::ez_mappingv(3) = 0.3;
    ASSERT_TRUE(gv::kineticm.allocate({nz, 3}));
    gv::kineticm.fill(3.80998 / (0.067 * 4.0));
    ASSERT_TRUE(gv::potentialv.allocate({nz}));
    ASSERT_TRUE(gv::ex_potentialv.allocate({nz}));
    ASSERT_TRUE(gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, 3, 3}));
    // Sigma^R = -i g (E) on the diagonal only.
    for (int ie = 1; ie <= 3; ++ie)
        for (int iez = 1; iez <= 3; ++iez)
            for (int z = 1; z <= nz; ++z)
                gv::selfrt4(z, 0, iez, ie) = complex8(0.01, -1e-3 * ie);
    for (const char* h :
         {"sc_rate_left.mtx", "sc_rate_right.mtx", "sc_rate_mid.mtx", "sc_rate_mid2.mtx", "E_mappingV.mtx"})
        std::ofstream(dir_ / "rates" / h);

    gv::ballisticl = true;
    sq3::subroutines::scattering_rate();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "decay_time.mtx"));
    gv::ballisticl = false;
    for (const int cycle : {1, 2}) {
        gv::cycle_counter = cycle;
        const auto r = test_support::run_captured([] { sq3::subroutines::scattering_rate(); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
    const double rate = 4.0 * std::numbers::pi / 4.135667696e-15 * 2.0 * 1e-3;
    const auto decay = test_support::lines(read("decay_time.mtx"));
    ASSERT_EQ(decay.size(), 3U);
    for (int ie = 1; ie <= 3; ++ie) {
        const auto v = test_support::numbers_of(decay[static_cast<std::size_t>(ie - 1)]);
        ASSERT_EQ(v.size(), 3U);
        for (int iez = 1; iez <= 3; ++iez) {
            const bool state = gv::e_mappingv(ie) > gv::ez_mappingv(iez);
            EXPECT_NEAR(v[static_cast<std::size_t>(iez - 1)], state ? ie * rate : 0.0, 1e-5 * ie * rate)
                << ie << iez;
        }
    }
    // The Ez average: E(1) = 0.05 has one interval (left undivided), E(3)
    // two (divided by Ez(2) - Ez(1)).
    const auto average = test_support::lines(read("average_decay_time.dat"));
    ASSERT_EQ(average.size(), 3U);
    // Six digits in the tables.
    EXPECT_NEAR(test_support::numbers_of(average[0]).at(0), 0.5 * rate * 0.08, 1e-5 * rate * 0.08);
    EXPECT_NEAR(test_support::numbers_of(average[2]).at(0), (3 * rate * 0.08 + 1.5 * rate * 0.22) / 0.08,
                1e-5 * rate * 8);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "rates" / "sc_rate001.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "rates" / "sc_rate002.dat"));
    // Two calls, two records in every history; the middle point takes only
    // offset 0 (nr_dself 1), doubled.
    const auto mid = test_support::lines(read("rates/sc_rate_mid.mtx"));
    ASSERT_EQ(mid.size(), 2U);
    EXPECT_NEAR(test_support::numbers_of(mid[1]).at(1), 2.0 * 2.0 * rate, 1e-5 * rate) << mid[1];
    EXPECT_EQ(test_support::lines(read("rates/E_mappingV.mtx")).size(), 2U);
}

} // namespace
