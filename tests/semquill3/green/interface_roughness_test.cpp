// Interface-roughness self-energies on a six-point chain with a 0.2 eV band
// offset between points 3 and 4, against the same sums formed here with the
// angular averages of the two correlations integrated directly over the
// in-plane angle (so the tabulated Bessel and elliptic functions, their
// arguments and the prefactors are all checked), and the dispatch.
#include "common/run_state.hpp"
#include "green/blocks.hpp"
#include "green/global_variables.hpp"
#include "green/interface_roughness.hpp"
#include "green/numerical_constants.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace se = sq3::self_energies;
using complex8 = std::complex<double>;
using test_support::run_captured;

namespace {

const double pi = std::numbers::pi;

class Roughness : public ::testing::Test {
  protected:
    const std::vector<double> e_ = {0.005, 0.05, 0.1};
    const std::vector<double> ez_ = {0.01, 0.03, 0.06, 0.09};
    const int nz_ = 6;
    const double kin_ = 3.80998 / (0.067 * 4.0);
    std::filesystem::path dir_;

    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("interface_roughness");
        gv::greendirectoryc = (dir_ / "").string();
        gv::negfinputdirectoryc = std::string(SEMQUILL_DATA_DIR) + "/semquill3/input_files/NEGF/";
        nc::nz = nz_;
        nc::delta = 2.0;
        nc::nr_dself = 1;
        nc::ne = static_cast<int>(e_.size());
        nc::nez = static_cast<int>(ez_.size());
        const int nz = nz_, ne = nc::ne, nez = nc::nez;
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        for (int k = 1; k <= ne; ++k)
            gv::e_mappingv(k) = e_[static_cast<std::size_t>(k - 1)];
        for (int m = 1; m <= nez; ++m)
            gv::ez_mappingv(m) = ez_[static_cast<std::size_t>(m - 1)];
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        gv::kineticm.fill(kin_);
        ASSERT_TRUE(nc::x_coordv.allocate({nz}));
        for (const auto a : {&gv::ex_potentialv, &gv::correlation_lengthv, &gv::roughness_widthv})
            ASSERT_TRUE(a->allocate({nz}));
        for (int z = 1; z <= nz; ++z) {
            nc::x_coordv(z) = 0.2 * z;
            gv::ex_potentialv(z) = z >= 4 ? 0.2 : 0.0;
            gv::correlation_lengthv(z) = z == 4 ? 15.0 : 20.0;
            gv::roughness_widthv(z) = z == 4 ? 4.0 : 6.0;
        }
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        for (int k = 1; k <= ne; ++k)
            for (int m = 1; m <= nez; ++m)
                for (int z = 1; z <= nz; ++z) {
                    gv::greenrt4(z, z, m, k) = complex8(0.1 * m, -1.0 - 0.05 * z * k);
                    gv::greenlt4(z, z, m, k) = complex8(0.0, 0.3 + 0.1 * m + 0.02 * z);
                }
        ASSERT_TRUE(gv::selfrt4.allocate({1, -1, 1, 1}, {nz, 1, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -1, 1, 1}, {nz, 1, nez, ne}));
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        test_support::remove_scratch_dir(dir_);
    }

    double p(int k, int m) const {
        return std::sqrt((gv::e_mappingv(k) - gv::ez_mappingv(m)) / kin_) / nc::delta;
    }
    double v_i(int z) const {
        return z == 1 || z == nz_
                   ? 0.0
                   : 2.0 * gv::ex_potentialv(z) - gv::ex_potentialv(z - 1) - gv::ex_potentialv(z + 1);
    }
    // The mean of c(|p - p' e^{i theta}|^2) over the in-plane angle.
    static double angular_average(double pa, double pb, const std::function<double(double)>& c) {
        const int n = 4000;
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            const double t = 2.0 * pi * (i + 0.5) / n;
            s += c(pa * pa + pb * pb - 2.0 * pa * pb * std::cos(t));
        }
        return s / n;
    }
    double gaussian(int z, double pa, double pb) const {
        const double l2 = std::pow(gv::correlation_lengthv(z), 2);
        return angular_average(pa, pb, [&](double q2) { return std::exp(-0.25 * q2 * l2); });
    }
    double exponential(int z, double pa, double pb) const {
        const double l2 = std::pow(gv::correlation_lengthv(z), 2);
        return angular_average(pa, pb, [&](double q2) { return std::pow(1.0 + q2 * l2, -1.5); });
    }
    double strength(int z) const {
        return gv::roughness_widthv(z) * std::pow(gv::correlation_lengthv(z), 2) * v_i(z) * v_i(z);
    }
    // The trapezoid weight of in-plane point m on the whole Ez grid.
    static double u(int m) {
        const auto& ez = gv::ez_mappingv;
        const int nez = nc::nez;
        return m == 1     ? 0.5 * (ez(2) - ez(1))
               : m == nez ? 0.5 * (ez(nez) - ez(nez - 1))
                          : 0.5 * (ez(m + 1) - ez(m - 1));
    }

    // Compares both bands with expected(z, l, k, lesser) within `tol` of the
    // largest expected modulus; states at or above E(k) and flat points get 0.
    template <class F> void expect_bands(F expected, double tol) {
        double largest = 0.0;
        for (int k = 1; k <= nc::ne; ++k)
            for (int l = 1; l <= nc::nez; ++l)
                for (int z = 1; z <= nz_; ++z)
                    largest = std::max(largest, std::abs(expected(z, l, k, false)));
        ASSERT_GT(largest, 0.0);
        for (int k = 1; k <= nc::ne; ++k)
            for (int l = 1; l <= nc::nez; ++l)
                for (int z = 1; z <= nz_; ++z) {
                    SCOPED_TRACE(::testing::Message() << "z " << z << " l " << l << " k " << k);
                    const bool below = gv::ez_mappingv(l) < gv::e_mappingv(k);
                    const complex8 r = below ? expected(z, l, k, false) : complex8{};
                    const complex8 s = below ? expected(z, l, k, true) : complex8{};
                    EXPECT_LE(std::abs(gv::selfrt4(z, 0, l, k) - r), tol * largest);
                    EXPECT_LE(std::abs(gv::selflt4(z, 0, l, k) - s), tol * largest);
                    if (v_i(z) == 0.0 || !below) {
                        EXPECT_EQ(gv::selfrt4(z, 0, l, k), complex8{});
                    }
                    EXPECT_EQ(gv::selfrt4(z, 1, l, k), complex8{});
                }
    }
    complex8 g(int z, int m, int k, bool lesser) const {
        return lesser ? gv::greenlt4(z, z, m, k) : gv::greenrt4(z, z, m, k);
    }
};

TEST_F(Roughness, PotentialFilesOfAStep) {
    ASSERT_FALSE(run_captured(se::inter_face_roughness).stopped());
    const auto rows = test_support::lines_of(test_support::read_file(dir_ / "interface_potential.dat"));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "position[nm]   interface_potential[eV] ");
    EXPECT_EQ(rows[3], " 0.600000E+00 -.200000E+00");
    EXPECT_EQ(rows[4], " 0.800000E+00 0.200000E+00");
    EXPECT_EQ(rows[1], " 0.200000E+00 0.000000E+00");
    for (auto routine : {se::inter_face_roughness_exp, se::tormig_inter_face_roughness}) {
        std::filesystem::remove(dir_ / "inter_pot.dat");
        ASSERT_FALSE(run_captured(routine).stopped());
        EXPECT_EQ(test_support::read_file(dir_ / "inter_pot.dat"),
                  " 0.000000E+00 0.000000E+00 -.200000E+00 0.200000E+00 0.000000E+00 0.000000E+00\n");
    }
}

TEST_F(Roughness, GaussianAgainstTheAngularAverage) {
    ASSERT_FALSE(run_captured(se::inter_face_roughness).stopped());
    const auto& ez = gv::ez_mappingv;
    const int nez = nc::nez;
    expect_bands(
        [&](int z, int l, int k, bool lesser) {
            complex8 s{};
            for (int m = 1; m <= nez; ++m)
                if (ez(m) < gv::e_mappingv(k)) s += u(m) * gaussian(z, p(k, l), p(k, m)) * g(z, m, k, lesser);
            return strength(z) * s / (32.0 * std::pow(nc::delta, 3) * kin_);
        },
        2e-3);
}

TEST_F(Roughness, ExponentialAgainstTheAngularAverage) {
    ASSERT_FALSE(run_captured(se::inter_face_roughness_exp).stopped());
    const auto& ez = gv::ez_mappingv;
    expect_bands(
        [&](int z, int l, int k, bool lesser) {
            complex8 s{};
            for (int w = 2; w <= nc::nez; ++w)
                if (ez(w) < gv::e_mappingv(k))
                    s += 0.5 * (ez(w) - ez(w - 1)) *
                         (exponential(z, p(k, l), p(k, w - 1)) * g(z, w - 1, k, lesser) +
                          exponential(z, p(k, l), p(k, w)) * g(z, w, k, lesser));
            return strength(z) * s / (16.0 * std::pow(nc::delta, 3) * kin_);
        },
        1e-3);
}

// The approximated form: one mean factor, one exp(-L^2 p0^2 / 4) for every
// state, p0 the wave number of the highest pair of the mean (E = 0.1 with
// Ez = 0.09), and the in-plane points weighted as in the Gaussian form, so
// all states below one E get the same self-energy and the coupling of two
// states is the same both ways. A factor at each state's own wave number,
// or a sum over the intervals below E (the highest point at half weight),
// would lose current. Its table is loaded on entry even when the
// correlation is not Gaussian.
TEST_F(Roughness, ApproximatedFormUsesTheMeanAndOneFactorForEveryState) {
    EXPECT_FALSE(gv::besselm.allocated());
    ASSERT_FALSE(run_captured(se::tormig_inter_face_roughness).stopped());
    EXPECT_TRUE(gv::besselm.allocated());
    const auto& ez = gv::ez_mappingv;
    double sum = 0.0;
    int terms = 0;
    for (int k = 1; k <= nc::ne; ++k)
        for (int l = 1; l <= nc::nez; ++l)
            for (int w = 2; w <= nc::nez; ++w)
                for (int z = 2; z <= nz_ - 1; ++z)
                    if (ez(l) < gv::e_mappingv(k) && ez(w) < gv::e_mappingv(k) && v_i(z) != 0.0) {
                        const double pa = p(k, l), pb = p(k, w - 1);
                        sum += gaussian(z, pa, pb) *
                               std::exp(0.25 * std::pow(gv::correlation_lengthv(z) * pa, 2));
                        ++terms;
                    }
    ASSERT_GT(terms, 0);
    const double a = sum / terms;
    expect_bands(
        [&](int z, int /*l*/, int k, bool lesser) {
            complex8 s{};
            for (int m = 1; m <= nc::nez; ++m)
                if (ez(m) < gv::e_mappingv(k)) s += u(m) * g(z, m, k, lesser);
            const double h = std::exp(-0.25 * std::pow(gv::correlation_lengthv(z) * p(3, 4), 2));
            return a * h * strength(z) * s / (32.0 * std::pow(nc::delta, 3) * kin_);
        },
        2e-3);
}

// A flat band edge, or a single in-plane point, adds nothing, and the
// approximated form's empty mean leaves no undefined value behind.
TEST_F(Roughness, NothingToScatterAddsNothing) {
    for (int z = 1; z <= nz_; ++z)
        gv::ex_potentialv(z) = 0.1;
    for (auto routine :
         {se::inter_face_roughness, se::inter_face_roughness_exp, se::tormig_inter_face_roughness}) {
        ASSERT_FALSE(run_captured(routine).stopped());
        for (const complex8& x : gv::selfrt4.flat())
            EXPECT_EQ(x, complex8{});
        for (const complex8& x : gv::selflt4.flat())
            EXPECT_EQ(x, complex8{});
    }
    for (int z = 1; z <= nz_; ++z)
        gv::ex_potentialv(z) = z >= 4 ? 0.2 : 0.0;
    nc::nez = 1;
    for (auto routine :
         {se::inter_face_roughness, se::inter_face_roughness_exp, se::tormig_inter_face_roughness}) {
        ASSERT_FALSE(run_captured(routine).stopped());
        for (const complex8& x : gv::selfrt4.flat())
            EXPECT_EQ(x, complex8{});
    }
}

TEST_F(Roughness, DispatchReachesEachVariant) {
    const struct {
        bool tormig, gaussian;
        const char* line;
        const char* file;
    } cases[] = {
        {false, true, " implementing interface roughness (gaussian version)", "interface_potential.dat"},
        {false, false, " implementing interface roughness (exponential version)", "inter_pot.dat"},
        {true, false, " implementing interface roughness", "inter_pot.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        gv::inter_facel = true;
        gv::tormig_approximationl = c.tormig;
        gv::gaussian_correlationl = c.gaussian;
        const auto r = run_captured([] { sq3::blocks::getselfenergies(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir_ / c.file));
        EXPECT_NE(gv::selfrt4(3, 0, 1, 3), complex8{});
    }
}

} // namespace
