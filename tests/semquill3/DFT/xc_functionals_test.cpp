// Local exchange and correlation: the closed forms of the LDA exchange, the
// Perdew-Zunger correlation against an independent fit of the same quantum
// Monte Carlo data, the spin interpolation, the grid energies and the
// checks of the grid routines.
#include "DFT/xc_functionals.hpp"

#include "dft_fixture.hpp"

#include "control_routines/control_numeric.hpp"

#include <cmath>

using namespace dft_test;
namespace ex = sq3::mod_dft_exchange_potentials;
namespace ca = sq3::mod_dft_ceperleyalder;
namespace co = sq3::mod_dft_correlation_potentials;
namespace si = sq3::mod_dft_spin_interpolation;
namespace cn = sq3::control_numeric;

namespace {

// Correlation energy per particle (Ha) of the unpolarised gas in the
// parametrisation of J. P. Perdew, Y. Wang, Phys. Rev. B 45, 13244 (1992),
// a fit of the same Ceperley-Alder data independent of the one under test.
double perdew_wang(double rs) {
    // At r_s = 1 the bracket below sums to 13.314, so den = 0.8279 and the result is about -0.0598
    // Ha, against -0.0596 from the fit under test, well inside the 1% the comparison allows.
    const double a = 0.031091, a1 = 0.21370, b1 = 7.5957, b2 = 3.5876, b3 = 1.6382, b4 = 0.49294;
    const double den = 2 * a * (b1 * std::sqrt(rs) + b2 * rs + b3 * std::pow(rs, 1.5) + b4 * rs * rs);
    return -2 * a * (1 + a1 * rs) * std::log(1 + 1 / den);
}

// Adds nothing to DftBox; the derived type gives the tests below a suite name of their own.
class XcFunctionals : public DftBox {};

} // namespace

TEST_F(XcFunctionals, ExchangePotentialIsTheClosedForm) {
    // The closed form below is built from the same two constants, so they are set here before the
    // first call. The potential comes out negative for electrons.
    pc::electron_charge = -e_charge;
    pc::vacuum_permeability = eps0;
    for (const double eps : {1.0, 12.9}) {
        for (const double n : {1e20, 1e24, 3.7e25}) {
            // The third argument selects the gas: 0 is unpolarised, and 7 shows that a nonzero
            // value other than 1 also gives the polarised result, larger by 2^(1/3).
            double vu = 0, vp = 0;
            ex::getexchangepotential_lda(n, eps, 0, vu);
            ex::getexchangepotential_lda(n, eps, 7, vp);
            const double closed = -std::cbrt(3 / M_PI) * std::cbrt(n) * e_charge / (four_pi * eps0 * eps);
            EXPECT_NEAR(vu, closed, 1e-12 * std::abs(closed)) << n << " " << eps;
            EXPECT_DOUBLE_EQ(vp, std::cbrt(2.0) * vu);
        }
    }
    // zero starts at 1, so the exact comparison with 0 also proves that the routine writes its
    // result at vanishing density.
    double v1 = 0, v129 = 0, zero = 1;
    ex::getexchangepotential_lda(1e24, 1.0, 0, v1);
    ex::getexchangepotential_lda(1e24, 12.9, 0, v129);
    ex::getexchangepotential_lda(0.0, 12.9, 0, zero);
    // In volts: (3/pi)^(1/3) = 0.98475, times n^(1/3) = 1e8 per m, times e/(4 pi eps0) =
    // 1.43996e-9 V m gives 0.1418. The next value is this one divided by 12.9.
    EXPECT_NEAR(v1, -0.1417998, 1e-7);
    EXPECT_NEAR(v129, -0.01099223, 1e-8);
    EXPECT_EQ(zero, 0.0);
}

TEST_F(XcFunctionals, PerdewZungerAgainstAnIndependentFit) {
    // The two fits of the Ceperley-Alder energies agree within 1% from the
    // dense to the dilute gas; both branches of the one under test are used.
    for (const double rs : {0.1, 0.5, 0.99, 1.0, 2.0, 5.0, 9.789, 20.0})
        EXPECT_NEAR(ca::getcorrelationenergyperdewzunger(1, rs), perdew_wang(rs),
                    0.01 * std::abs(perdew_wang(rs)))
            << "r_s = " << rs;
    // r_s = 1 takes the rational branch; the logarithmic one would give b + d.
    EXPECT_NEAR(ca::getcorrelationenergyperdewzunger(1, 1.0), -0.1423 / (1 + 1.0529 + 0.3334), 1e-15);
    // Tight enough to tell the branches apart at the joint: with the published constants b + d =
    // -0.0596, which is 3.2e-5 away from the rational value.
    EXPECT_NEAR(ca::getcorrelationenergyperdewzunger(1, 1.0), -0.0596321, 1e-7);
    EXPECT_NEAR(ca::getcorrelationenergyperdewzunger(2, 1.0), -0.0843 / (1 + 1.3981 + 0.2611), 1e-15);
    // The potential is d(n eps_c)/dn = eps_c - (r_s/3) d eps_c/dr_s on both branches.
    for (const int p : {1, 2})
        for (const double rs : {0.3, 0.8, 1.5, 9.789}) {
            // Inverts r_s = (3 / (4 pi n))^(1/3) / a*, so the potential, which takes a density, is
            // evaluated at the same r_s as the energy.
            const double n = 3 / (four_pi * std::pow(rs * bohr, 3)); // a* = a0 with eps = m = 1
            // The step scales with r_s. None of the chosen r_s lies within a step of 1, so both
            // points of the central difference stay on one branch.
            const double h = 1e-5 * rs;
            const double deriv = (ca::getcorrelationenergyperdewzunger(p, rs + h) -
                                  ca::getcorrelationenergyperdewzunger(p, rs - h)) /
                                 (2 * h);
            const double expected = (ca::getcorrelationenergyperdewzunger(p, rs) - rs / 3 * deriv) * hartree;
            double v = 0;
            // The energy numbers the gases 1 and 2, the potential 0 and 1, hence the mapping of p.
            // The mass precedes the dielectric constant here, the reverse of
            // geteffectivebohrradius; with both equal to 1 the order has no effect in this call.
            co::getcorrelationpotential_lda(n, 1.0, 1.0, p == 2 ? 1 : 0, v);
            EXPECT_NEAR(v, expected, 1e-8 * std::abs(expected)) << p << " " << rs;
        }
    double v0 = 1;
    co::getcorrelationpotential_lda(0.0, 0.1, 12.9, 0, v0);
    EXPECT_EQ(v0, 0.0);
}

TEST_F(XcFunctionals, EffectiveUnits) {
    // Length scales as eps/m and energy as m/eps^2: 0.0529177 nm * 129 = 6.8264 nm, and 27.2114 eV
    // * 0.1 / 166.41 = 16.352 meV.
    EXPECT_NEAR(ca::geteffectivebohrradius(12.9, 0.1), 6.8264e-9, 1e-13);
    EXPECT_NEAR(ca::geteffectivehartreeenergy(12.9, 0.1), 16.352e-3, 1e-6);
    // p = 1e23 m^-3 in GaAs with the hole mass 0.5: r_s = 9.789.
    EXPECT_NEAR(ca::getcharacteristiclengthscale(1e23, ca::geteffectivebohrradius(12.9, 0.5)), 9.789, 1e-3);
    const double n = 1e23;
    // The energy per particle at a real density is the reduced fit at the effective r_s, times the
    // effective Hartree, so the result is in eV.
    EXPECT_DOUBLE_EQ(ca::getcorrelationenergy(2, 12.9, 0.5, n),
                     ca::getcorrelationenergyperdewzunger(
                         2, ca::getcharacteristiclengthscale(n, ca::geteffectivebohrradius(12.9, 0.5))) *
                         ca::geteffectivehartreeenergy(12.9, 0.5));
    double v = 0;
    co::getcorrelationpotential_lda(n, 0.5, 12.9, 0, v);
    // By hand: the fit gives -0.018828 at r_s = 9.789, the derivative term raises it by the factor
    // 1.2166 to -0.022905, and the effective Hartree of 0.08176 eV turns that into -1.8728 mV.
    EXPECT_NEAR(-v, 0.0018728, 1e-6);
}

TEST_F(XcFunctionals, PerdewZungerIndexOutOfRangeStops) {
    // Only 1 and 2 are valid indices. The call runs under run_captured so that the stop and its
    // printed message can be examined here.
    const auto r = test_support::run_captured([] { ca::getcorrelationenergyperdewzunger(3, 1.0); });
    ASSERT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::has_line(
        r.out, "Error GetCorrelationEnergyPerdewZunger: p is out of range (p=1 or p=2)."))
        << r.out;
    EXPECT_NE(r.out.find("p = "), std::string::npos);
}

// f(zeta) = ((1+zeta)^(4/3) + (1-zeta)^(4/3) - 2) / (2^(4/3) - 2) is even and runs from 0 to 1;
// its slope is odd, with the end value (4/3) 2^(1/3) / (2^(4/3) - 2) = 3.2315.
TEST_F(XcFunctionals, SpinInterpolationFunction) {
    EXPECT_EQ(si::f_of_zeta(0.0), 0.0);
    EXPECT_EQ(si::deriv_f_of_zeta(0.0), 0.0);
    EXPECT_NEAR(si::f_of_zeta(1.0), 1.0, 1e-15);
    EXPECT_NEAR(si::f_of_zeta(-1.0), 1.0, 1e-15);
    EXPECT_NEAR(si::deriv_f_of_zeta(1.0), 3.2315480679087147, 1e-14);
    EXPECT_NEAR(si::deriv_f_of_zeta(-1.0), -3.2315480679087147, 1e-14);
    const double h = 1e-6;
    EXPECT_NEAR(si::deriv_f_of_zeta(0.4), (si::f_of_zeta(0.4 + h) - si::f_of_zeta(0.4 - h)) / (2 * h), 1e-8);
    // An empty node would give 0/0; the function returns full polarisation there. Otherwise it is
    // (up - down) / (up + down), here 2/4.
    EXPECT_EQ(si::getnetspinpolarization(0.0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(si::getnetspinpolarization(3.0, 1.0), 0.5);
    // r_s diverges as the density vanishes, so the pair of energies has to come back as exact
    // zeros and not as NaN.
    const auto zero = si::get_epsc(0.0, 0.0, 12.9, 0.1);
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[1], 0.0);
}

TEST_F(XcFunctionals, UniformDensityEnergiesOnTheGrid) {
    cube(4, 1e-9, 1.0);
    // The cube has an edge of 4 nm, so the uniform gas holds 6.4e-26 m^3 * 1e24 m^-3 = 0.064
    // particles, and an integrated energy is just volume times energy density.
    const double n = 1e24, volume = std::pow(4e-9, 3);
    auto dens = grid_vector(n);
    double e_x = 0, e_xp = 0, e_c = 0;
    ex::get_exchange_energy_lda(dens, 0, e_x);
    ex::get_exchange_energy_lda(dens, 1, e_xp);
    // -(3/4)(3/pi)^(1/3)(n a0^3)^(4/3) Ha per a0^3.
    const double na3 = n * bohr * bohr * bohr;
    EXPECT_NEAR(na3, 1.481847e-7, 1e-12);
    const double closed =
        -0.75 * std::cbrt(3 / M_PI) * std::pow(na3, 4.0 / 3.0) * hartree / (bohr * bohr * bohr);
    EXPECT_NEAR(e_x / volume, closed, 1e-9 * std::abs(closed));
    // Consistent with the potential test: the exchange energy per particle is 3/4 of the
    // potential, 0.75 * 0.1418 = 0.10635 eV, times 1e24 per m^3.
    EXPECT_NEAR(e_x / volume, -1.0634984e23, 1e17);
    EXPECT_DOUBLE_EQ(e_xp, std::cbrt(2.0) * e_x);
    co::get_correlation_energy_lda(dens, 0.1, 0, e_c);
    // The grid routine takes no dielectric constant as an argument; the 1.0 expected here is the
    // one handed to cube above.
    EXPECT_NEAR(e_c, volume * n * ca::getcorrelationenergy(1, 1.0, 0.1, n), 1e-12 * std::abs(e_c));

    // The interpolation: equal spins give the unpolarised gas, one spin
    // alone the polarised one.
    cn::xc_exchangel = cn::xc_correlationl = true;
    // half with half keeps the total density at n with zeta = 0. Below, exchange is checked with
    // only spin up and correlation with only spin down, so both signs of full polarisation occur.
    auto half = grid_vector(n / 2), none = grid_vector(0.0);
    double ie = 0, ic = 0;
    si::get_e_xc_ex_interpolated(half, half, ie);
    si::get_e_xc_co_interpolated(half, half, 0.1, ic);
    EXPECT_NEAR(ie, e_x, 1e-12 * std::abs(e_x));
    EXPECT_NEAR(ic, e_c, 1e-12 * std::abs(e_c));
    si::get_e_xc_ex_interpolated(dens, none, ie);
    EXPECT_NEAR(ie, e_xp, 1e-12 * std::abs(e_xp));
    double e_cp = 0;
    co::get_correlation_energy_lda(dens, 0.1, 1, e_cp);
    si::get_e_xc_co_interpolated(none, dens, 0.1, ic);
    EXPECT_NEAR(ic, e_cp, 1e-12 * std::abs(e_cp));
    // Switched off: zero.
    cn::xc_exchangel = cn::xc_correlationl = false;
    // ie and ic still hold nonzero energies from the calls above, so the zeros show that the
    // switched-off routines overwrite their results.
    si::get_e_xc_ex_interpolated(dens, none, ie);
    si::get_e_xc_co_interpolated(dens, none, 0.1, ic);
    EXPECT_EQ(ie, 0.0);
    EXPECT_EQ(ic, 0.0);
}

TEST_F(XcFunctionals, SpinPotentialsOnTheGrid) {
    cube(2, 1e-9, 12.9);
    // Both switches must be on, because the interpolated routines return zeros otherwise.
    cn::xc_exchangel = cn::xc_correlationl = true;
    const double n = 2e23;
    auto up = grid_vector(n / 2), down = grid_vector(n / 2), total = grid_vector(n), none = grid_vector(0.0);
    auto vx_u = grid_vector(), vx_p = grid_vector(), vc_u = grid_vector(), vc_p = grid_vector();
    ex::get_exchange_potential_lda(total, 0, vx_u);
    ex::get_exchange_potential_lda(total, 1, vx_p);
    co::get_correlation_potential_lda(total, 0.1, 0, vc_u);
    co::get_correlation_potential_lda(total, 0.1, 1, vc_p);
    // The fill value 5 would show up in the comparisons if a routine left the vector untouched.
    auto v = grid_vector(5.0);
    for (const int sigma : {1, -1}) {
        // Equal spin densities: both spins see the unpolarised potentials.
        si::get_v_xc_ex_interpolated(up, down, sigma, v);
        // The density is uniform, so comparing a single node is enough.
        EXPECT_NEAR(v(1), vx_u(1), 1e-14);
        si::get_v_xc_co_interpolated(up, down, sigma, 0.1, v);
        EXPECT_NEAR(v(1), vc_u(1), 1e-14);
    }
    // Full polarisation: the majority spin sees the polarised potentials.
    si::get_v_xc_ex_interpolated(total, none, 1, v);
    EXPECT_NEAR(v(3), vx_p(3), 1e-14);
    si::get_v_xc_co_interpolated(none, total, -1, 0.1, v);
    EXPECT_NEAR(v(3), vc_p(3), 1e-14);
    // The spin potential is the derivative of the interpolated energy with
    // respect to that spin's density (uniform gas: E = V n e(n_up, n_down)).
    const auto energy = [&](double nu, double nd) {
        auto a = grid_vector(nu), b = grid_vector(nd);
        double e = 0, c = 0;
        si::get_e_xc_ex_interpolated(a, b, e);
        si::get_e_xc_co_interpolated(a, b, 0.1, c);
        return e + c;
    };
    // zeta = (1.5 - 0.5) / 2 = 0.5, an intermediate polarisation where the slope of f contributes
    // too. The step is below 1e-6 of nu.
    const double volume = 8e-27, nu = 1.5e23, nd = 0.5e23, h = 1e17;
    // Only the up density moves while down is held, so both the total density and zeta change.
    // Dividing by the volume turns the integrated energy in eV into a potential in volts.
    const double dedu = (energy(nu + h, nd) - energy(nu - h, nd)) / (2 * h * volume);
    auto a = grid_vector(nu), b = grid_vector(nd), vx = grid_vector(), vc = grid_vector();
    si::get_v_xc_ex_interpolated(a, b, 1, vx);
    si::get_v_xc_co_interpolated(a, b, 1, 0.1, vc);
    EXPECT_NEAR(vx(1) + vc(1), dedu, 1e-6 * std::abs(dedu));
    // Switched off: all zero, after the check of the result vector only.
    cn::xc_exchangel = cn::xc_correlationl = false;
    // With the switches off, neither the unallocated densities nor sigma = 3 causes a stop. v
    // keeps its size and holds nonzero values from before, so the zeros are newly written.
    sq3::array1<double> unset;
    si::get_v_xc_ex_interpolated(unset, unset, 3, v);
    for (double x : v.flat())
        EXPECT_EQ(x, 0.0);
}

TEST_F(XcFunctionals, GridRoutinesCheckTheirVectors) {
    cube(1, 1e-9);
    cn::xc_exchangel = cn::xc_correlationl = true;
    // unset is never allocated and short_v has a length that does not fit the grid; they trigger
    // the two kinds of message, "not associated" and "wrong size".
    sq3::array1<double> unset, short_v({3}, 0.0);
    auto ok = grid_vector(1e22), res = grid_vector();
    double e = 0;
    struct entry {
        const char* message;
        std::function<void()> call;
    };
    // Each call passes one bad argument and valid ones otherwise, so the message can be traced to
    // that argument. The lambdas capture by reference and must run while these locals exist.
    const entry cases[] = {
        {"Error in get_exchange_energy_LDA: ParticleDensityV not associated!",
         [&] { ex::get_exchange_energy_lda(unset, 0, e); }},
        {"Error in get_exchange_energy_LDA: ParticleDensityV wrong size!",
         [&] { ex::get_exchange_energy_lda(short_v, 0, e); }},
        {"Error in get_exchange_potential_LDA: Phi_X_V not associated!",
         [&] { ex::get_exchange_potential_lda(ok, 0, unset); }},
        {"Error in get_exchange_potential_LDA: Phi_X_V wrong size!",
         [&] { ex::get_exchange_potential_lda(ok, 0, short_v); }},
        {"Error in get_correlation_energy_LDA: ParticleDensityV wrong size!",
         [&] { co::get_correlation_energy_lda(short_v, 0.1, 0, e); }},
        {"Error in get_correlation_potential_LDA: ParticleDensityV not associated!",
         [&] { co::get_correlation_potential_lda(unset, 0.1, 0, res); }},
        {"Error in get_E_XC_ex_interpolated: n_x_downV not associated!",
         [&] { si::get_e_xc_ex_interpolated(ok, unset, e); }},
        {"Error in get_E_XC_co_interpolated: n_x_upV wrong size!",
         [&] { si::get_e_xc_co_interpolated(short_v, ok, 0.1, e); }},
        {"Error in get_V_XC_ex_interpolated: Phi_X_V not associated!",
         [&] { si::get_v_xc_ex_interpolated(ok, ok, 1, unset); }},
        {"Error in get_V_XC_ex_interpolated: Phi_X_V wrong size!",
         [&] { si::get_v_xc_ex_interpolated(ok, ok, 1, short_v); }},
        {"Error in get_V_XC_ex_interpolated: sigma must be either 1 or -1 ",
         [&] { si::get_v_xc_ex_interpolated(ok, ok, 0, res); }},
        {"Error in get_V_XC_co_interpolated: n_x_upV not associated!",
         [&] { si::get_v_xc_co_interpolated(unset, ok, 1, 0.1, res); }},
        {"Error in get_V_XC_co_interpolated: sigma must be either 1 or -1 ",
         [&] { si::get_v_xc_co_interpolated(ok, ok, 2, 0.1, res); }},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_captured(c.call);
        // EXPECT rather than ASSERT lets the loop go on to the remaining cases after a failure.
        EXPECT_TRUE(r.stopped()) << c.message;
        EXPECT_TRUE(test_support::has_line(r.out, c.message)) << r.out;
    }
}
