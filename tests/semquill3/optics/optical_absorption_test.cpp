// The last stage of the absorption: projection of the susceptibility
// tensor on the polarisation, the absorption coefficient 4 pi Im(chi_e)
// omega / (n c), the Lorentzian smoothing mirrored at zero energy, the two
// files; the complex polarisation vector; the Kramers-Kronig transform
// against its closed form for a constant.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/optical_absorption1d.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace o1 = sq3::optics1d;
namespace co = sq3::control_optics;
namespace pc = sq3::mod_physical_constants;
namespace oa = sq3::mod_optical_absorption1d;
using cplx = std::complex<double>;
using test_support::lines_of;
using test_support::read_file;

constexpr double e_charge = 1.602176634e-19;
constexpr double hbar = 1.054571817e-34;
constexpr double c_light = 299792458.0;

class OpticalAbsorption : public ::testing::Test {
  protected:
    fs::path dir;
    std::string log;

    void SetUp() override {
        dir = test_support::fresh_dir("optical_absorption_");
        pc::electron_charge = e_charge;
        pc::reduced_planck_constant = hbar;
        pc::speed_of_light = c_light;
        sq3::dimension::dimensionc = "3D"; // calculation and simulation axes coincide
        o1::num_e_gridpoints = 11;
        o1::e_gridv.allocate({11}, 0.0);
        sq3::generalmath::setupgridarray(1.0, 2.0, 11, o1::e_step1d, {o1::e_gridv.data(), 11});
        o1::refractive_index = 3.5;
        co::smoothing_of_curvel = false;
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        test_support::remove_scratch_dir(dir);
    }

    sq3::farray<cplx, 3> tensor(cplx value, int j, int k) {
        sq3::farray<cplx, 3> chi({11, 3, 3}, cplx{});
        for (int i = 1; i <= 11; ++i)
            chi(i, j, k) = value;
        return chi;
    }
    oa::absorption_spectrum run(const sq3::farray<cplx, 3>& chi, const std::array<cplx, 3>& e) {
        sq3::out::capture c;
        auto a = oa::absorption_from_susceptibility(chi, e, dir.string() + "/");
        log = c.str();
        return a;
    }
};

// Each row: one tensor element, a polarisation, the factor of the element
// that reaches Im(chi_e). Linear light along y sees only chi_yy; a real
// diagonal tensor absorbs nothing; for circular light (y + i z)/sqrt 2 the
// real part of the off-diagonal chi_yz enters as Im(conj(e_y) chi_yz e_z) =
// Re(chi_yz)/2; light along (x + y)/sqrt 2 sees half of chi_xx.
TEST_F(OpticalAbsorption, ProjectionOnThePolarization) {
    const double s = 1 / std::sqrt(2.0);
    struct row {
        cplx value;
        int j, k;
        std::array<cplx, 3> e;
        double factor; // of the element's value entering Im chi_e
    };
    const std::vector<row> rows = {
        {{0.0, 0.02}, 2, 2, {0.0, 1.0, 0.0}, 0.02}, {{0.0, 0.02}, 3, 3, {0.0, 1.0, 0.0}, 0.0},
        {{0.05, 0.0}, 2, 2, {0.0, 1.0, 0.0}, 0.0},  {{0.05, 0.0}, 2, 3, {0.0, s, cplx(0.0, s)}, 0.025},
        {{0.0, 0.04}, 1, 1, {s, s, 0.0}, 0.02},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.j * 10 + r.k);
        const auto a = run(tensor(r.value, r.j, r.k), r.e);
        for (int i = 1; i <= 11; ++i) {
            const double omega = e_charge * o1::e_gridv(i) / hbar;
            const double expected = 4 * M_PI * r.factor * omega / (3.5 * c_light);
            EXPECT_NEAR(a.alpha_nosmoothingv(i), expected, 1e-9 * (std::abs(expected) + 1)) << i;
            EXPECT_EQ(a.alphav(i), a.alpha_nosmoothingv(i)); // smoothing off
        }
    }
    const auto lines = lines_of(read_file(dir / "absorption.dat"));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], " energy[eV]  absorption[1/m] absorptionNoSmoothing[1/m]");
    EXPECT_EQ(lines[1].size(), 45u);
    EXPECT_EQ(lines[1].substr(0, 15), "  0.100000E+001");
    const auto chi = lines_of(read_file(dir / "susceptibility_tensor.dat"));
    ASSERT_EQ(chi.size(), 12u);
    EXPECT_EQ(chi[0].substr(0, 22), "energy[eV]     chi11re");
    EXPECT_EQ(chi[1].size(), 13u * 15u);
    EXPECT_TRUE(test_support::contains(log, " Smoothing of absorption curve (Lorentzian).")) << log;
}

// One nonzero raw value at E_j spreads into the Lorentzian at E_j minus the
// one mirrored at -E_j, times the grid step.
TEST_F(OpticalAbsorption, SmoothingOfOneValueIsTheMirroredLorentzianPair) {
    co::smoothing_of_curvel = true;
    co::gamma_damping = 0.05;
    sq3::farray<cplx, 3> chi({11, 3, 3}, cplx{});
    chi(6, 1, 1) = cplx(0.0, 0.01);
    const auto a = run(chi, {1.0, 0.0, 0.0});
    const double raw = a.alpha_nosmoothingv(6);
    ASSERT_GT(raw, 0.0);
    const double g = 0.05, x0 = o1::e_gridv(6);
    auto lor = [g](double x, double c) { return (g / 2) / M_PI / ((x - c) * (x - c) + g * g / 4); };
    for (int i = 1; i <= 11; ++i) {
        const double x = o1::e_gridv(i);
        EXPECT_NEAR(a.alphav(i), (lor(x, x0) - lor(-x, x0)) * 0.1 * raw, 1e-9 * raw) << i;
        if (i != 6) {
            EXPECT_EQ(a.alpha_nosmoothingv(i), 0.0);
        }
    }
    // Without damping nothing is broadened (and nothing is 0/0).
    co::gamma_damping = 0.0;
    const auto b = run(chi, {1.0, 0.0, 0.0});
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(b.alphav(i), b.alpha_nosmoothingv(i)) << i;
}

// mag 1 with orthogonal a and b: phase 0 gives (a + b)/sqrt 2, 0.5 gives
// (a + i b)/sqrt 2, 1 gives (a - b)/sqrt 2; unnormalised inputs are
// normalised first, a zero second vector leaves a alone.
TEST(ComplexPolarization, PhaseTurnsTheSecondVector) {
    const double s = 1 / std::sqrt(2.0);
    struct row {
        std::array<double, 3> a, b;
        double mag, phase;
        std::array<cplx, 3> e;
    };
    const std::vector<row> rows = {
        {{0, 1, 0}, {0, 0, 1}, 1.0, 0.0, {0.0, s, s}},
        {{0, 1, 0}, {0, 0, 1}, 1.0, 0.5, {0.0, s, cplx(0, s)}},
        {{0, 1, 0}, {0, 0, 1}, 1.0, 1.0, {0.0, s, -s}},
        {{0, 3, 0}, {0, 0, 0.5}, 1.0, 0.0, {0.0, s, s}},
        {{2, 0, 0}, {0, 0, 0}, 1.0, 0.3, {1.0, 0.0, 0.0}},
    };
    for (const auto& r : rows) {
        const auto e = sq3::mod_generate_optics1d::complex_polarization(r.a, r.b, r.mag, r.phase);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(e[k].real(), r.e[k].real(), 1e-14) << r.phase << " " << k;
            EXPECT_NEAR(e[k].imag(), r.e[k].imag(), 1e-14) << r.phase << " " << k;
        }
    }
}

// A smooth f = sin^2(pi (x - 1)) on [1, 2], vanishing at both ends: the
// result is (P int f/(E - x) + int f/(-E - x))/pi, the principal value taken
// by subtracting f(E) (then a regular integral plus f(E) ln((E - 1)/(2 - E))),
// both integrals by a fine midpoint rule. Rows 1, 2, n-1, n stay.
TEST_F(OpticalAbsorption, KramersKronigAgainstDirectIntegration) {
    const int n = 101;
    o1::num_e_gridpoints = n;
    o1::e_gridv.allocate({n}, 0.0);
    sq3::generalmath::setupgridarray(1.0, 2.0, n, o1::e_step1d,
                                     {o1::e_gridv.data(), static_cast<std::size_t>(n)});
    auto f = [](double x) { return std::pow(std::sin(M_PI * (x - 1.0)), 2); };
    sq3::array2<double> source({n, 3}, 0.0), result({n, 3}, -7.0);
    for (int i = 1; i <= n; ++i)
        for (int col = 1; col <= 3; ++col)
            source(i, col) = col * f(o1::e_gridv(i));
    oa::kramers_kronig(result, source);
    const int m = 20000;
    const double h = 1.0 / m;
    for (int i = 3; i <= n - 2; ++i) {
        const double e = o1::e_gridv(i);
        double p = f(e) * std::log((e - 1.0) / (2.0 - e)), q = 0.0;
        for (int k = 0; k < m; ++k) {
            const double x = 1.0 + (k + 0.5) * h;
            p += (f(x) - f(e)) / (e - x) * h;
            q += f(x) / (-e - x) * h;
        }
        for (int col = 1; col <= 3; ++col)
            EXPECT_NEAR(result(i, col), col * (p + q) / M_PI, 1e-4 * col) << i;
    }
    for (int col = 1; col <= 3; ++col)
        for (int i : {1, 2, n - 1, n})
            EXPECT_EQ(result(i, col), -7.0);
    o1::num_e_gridpoints = 4;
    sq3::array2<double> small({4, 3}, 1.0), untouched({4, 3}, 5.0);
    oa::kramers_kronig(untouched, small);
    EXPECT_EQ(untouched(3, 2), 5.0);
}

} // namespace
