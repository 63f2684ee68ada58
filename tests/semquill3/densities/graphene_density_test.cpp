// Graphene sheet densities against the Dirac-cone closed forms: at E_F = E_D
// n_s = (pi/6) (k_B T / (hbar v_F))^2 for either carrier, the derivative
// against a central difference, and the Gaussian smearing of the Dirac point
// against an independent quadrature of the smeared cone.
#include "densities/graphene_density.hpp"

#include "density_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace density_test;
namespace gr = sq3::graphene_density;
namespace cn = sq3::control_numeric;
using test_support::run_captured;

constexpr double hbar = 1.054571817e-34;
constexpr double e_dirac_ev = 0.2;

class Graphene : public ClassicalRow {
  protected:
    void SetUp() override {
        install(2);
        sq3::mod_physical_constants::reduced_planck_constant = hbar;
        // Band 2 carries the Dirac point.
        pd::e_cm.allocate({2, 2}, e_dirac_ev * q);
        pd::e_vm.allocate({2, 2}, e_dirac_ev * q);
        cn::tightbindingparametersv.fill(0.0);
        cn::tightbindingparametersv[1] = 2.7;
        cn::potentialfluctuation = 0.0;
        cn::fluctuationenergygridstep = 1e-4;
        cn::fluctuation_sigma_factor = 4.0;
    }
    static double v_f() { return 2.7 * 0.8660254037844386 * q * 2.4612e-10 / hbar; }
    // Sheet density of the ideal cone, 2 F_1(eta) (kT)^2 / (pi (hbar v_F)^2),
    // with F_1(eta) = integral of x / (1 + exp(x - eta)) by Simpson's rule.
    static double cone(double eta) {
        const int n = 4000;
        const double top = std::max(eta, 0.0) + 60.0, h = top / n;
        double s = 0.0;
        for (int i = 0; i <= n; ++i) {
            const double x = i * h;
            const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            s += w * x / (1.0 + std::exp(x - eta));
        }
        const double f1 = s * h / 3.0;
        const double hv = hbar * v_f();
        return 2.0 * f1 * kt * kt / (std::numbers::pi * hv * hv);
    }
    static double dens(const char* c, int band, double phi = 0.0, int deriv = 0) {
        return gr::calculate_class_dens_graphene(1, phi, c, band, e_dirac_ev * q, false, deriv, 1e-13);
    }
};

TEST_F(Graphene, DiracPointAtTheFermiLevel) {
    EXPECT_NEAR(gr::fermi_velocity(2.7), 8.7433e5, 0.0001e5);
    const double n_s = std::numbers::pi / 6.0 * std::pow(kt / (hbar * v_f()), 2);
    EXPECT_NEAR(n_s * 1e-4, 1.05658e11, 0.00002e11);
    for (const char* c : {"el", "hl"}) {
        EXPECT_NEAR(dens(c, 0), q * n_s / 3.35395e-10, 1e-9 * q * n_s / 3.35395e-10) << c;
        EXPECT_EQ(dens(c, 2), dens(c, 0)) << c;
        EXPECT_EQ(dens(c, 1), 0.0) << c;
        EXPECT_EQ(dens(c, 3), 0.0) << c;
    }
    // The printed sheet density is in cm^-2, the volume density in cm^-3.
    const auto r = run_captured(
        [] { gr::calculate_class_dens_graphene(1, 0.0, "el", 0, e_dirac_ev * q, true, 0, 1e-13); });
    EXPECT_TRUE(test_support::has_line(r.out, " graphene  sheet density (el) =   105.658467E+09 [cm^-2]"))
        << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, " graphene: Fermi velocity =   874.330312E+03 [m/s]")) << r.out;
}

TEST_F(Graphene, DensityAwayFromTheDiracPointAndItsDerivative) {
    // phi = 0.1 V lowers the Dirac point by 0.1 eV: electrons fill, holes empty.
    const double phi = 0.1, eta = 0.1 * q / kt;
    EXPECT_NEAR(dens("el", 0, phi), q * cone(eta) / 3.35395e-10, 1e-7 * dens("el", 0, phi));
    EXPECT_NEAR(dens("hl", 0, phi), q * cone(-eta) / 3.35395e-10, 1e-7 * dens("hl", 0, phi));
    const double d = 1e-5;
    for (const char* c : {"el", "hl"}) {
        const double numeric = (dens(c, 0, phi + d) - dens(c, 0, phi - d)) / (2.0 * d);
        EXPECT_NEAR(dens(c, 0, phi, 1), numeric, 1e-6 * std::abs(numeric)) << c;
    }
    // The derivative ignores the band selector, as its caller passes 0.
    EXPECT_GT(dens("el", 0, phi, 1), 0.0);
    EXPECT_LT(dens("hl", 0, phi, 1), 0.0);
}

TEST_F(Graphene, GaussianSmearingOfTheDiracPoint) {
    // A wide smearing: the step sum against an independent quadrature of the
    // cone averaged over the Gaussian.
    cn::potentialfluctuation = 0.05;
    cn::fluctuationenergygridstep = 1e-3;
    const double sigma = 0.05 * q;
    double expect = 0.0;
    const int n = 400;
    const double h = 8.0 * sigma / n;
    for (int i = 0; i <= n; ++i) {
        const double x = -4.0 * sigma + i * h;
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        expect += w * cone(-x / kt) * std::exp(-x * x / (2 * sigma * sigma)) /
                  (sigma * std::sqrt(2 * std::numbers::pi));
    }
    expect *= h / 3.0;
    EXPECT_NEAR(dens("el", 0) / q * 3.35395e-10, expect, 2e-3 * expect);

    // So small that only the central term remains: weighted by G(0) * step.
    cn::potentialfluctuation = 1e-6;
    cn::fluctuationenergygridstep = 1e-3;
    const double g0 = 1.0 / (1e-6 * q * std::sqrt(2 * std::numbers::pi));
    const double ideal = std::numbers::pi / 6.0 * std::pow(kt / (hbar * v_f()), 2);
    EXPECT_NEAR(dens("el", 0) / q * 3.35395e-10, ideal * g0 * 1e-3 * q, 1e-9 * ideal * g0 * 1e-3 * q);
    // A negative fluctuation leaves no term.
    cn::potentialfluctuation = -0.05;
    EXPECT_EQ(dens("hl", 0), 0.0);
}

TEST_F(Graphene, ZeroHoppingEnergyStops) {
    cn::tightbindingparametersv[1] = 0.0;
    for (int deriv : {0, 1}) {
        const auto r = run_captured([&] { dens("el", 0, 0.0, deriv); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(test_support::has_line(r.out, " Error calculate_class_dens_graphene: gamma0 = 0"))
            << r.out;
    }
}

} // namespace
