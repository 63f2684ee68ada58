// Carriers in the harmonic dot of quantum_dot_input.hpp (hbar w = Ha*/2,
// mass 0.1, permittivity 12.9, 5 nm spacing, the potential energy at the
// nodes):
// - two electrons of opposite spin (the Hooke's atom) in the Kohn-Sham
//   local-spin-density calculation, confined by the potential of a ball of
//   uniform positive background charge, handed to the calculation as the
//   fixed charge of its external potential;
// - an electron and a hole (the exciton), confined by band edges that rise
//   (conduction) and fall (valence) as m w^2 r^2 / 2 about a centre 1 nm
//   above the middle node, so that both ground states lie in the upper
//   half of the dot.
#include "DFT/mod_many_body_quantum_dot3d.hpp"

#include "DFT/mod_dft_auxiliary_routines.hpp"
#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "quantum_dot_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace dot_test;
namespace mb = sq3::mod_many_body_quantum_dot3d;
namespace cn = sq3::control_numeric;
namespace g = sq3::gitter;

namespace {

using namespace dot_test::harmonic;

class HookeAtom : public QuantumDot {
  protected:
    void SetUp() override {
        QuantumDot::SetUp();
        set_up(harmonic_dot_input());
    }
};

} // namespace

TEST_F(HookeAtom, LsdaEnergyOfTwoElectrons) {
    const auto t0 = std::chrono::steady_clock::now();
    harmonic_background_ball();
    const int c = harmonic_centre();
    cn::excitoniterations = 40;
    cn::excitonresidual = 1e-7;
    mb::many_body_result res;
    const auto r = test_support::run_captured([&] {
        res = mb::calc_many_body_state_lsd(1, 1, 1, 0, 0, {0.0, 0.0, 0.0}, true, 0.5);
    });
    ASSERT_FALSE(r.stopped()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(res.converged);

    // The confinement as built: harmonic within 0.2 % up to 30 nm (the
    // staircase surface of the ball leaves the rest).
    const double phi_c = sq3::potentials::phiv(g::addressm(c, c, c));
    for (int d : {2, 4, 6}) {
        const double r_m = d * spacing;
        const double want = -0.5 * 0.1 * m0 * omega * omega * r_m * r_m / e_charge;
        EXPECT_NEAR(sq3::potentials::phiv(g::addressm(c + d, c, c)) - phi_c, want, 2e-3 * std::abs(want))
            << d;
    }
    // The levels of one electron in it: the first excitation is hbar w, three
    // times degenerate, lowered by the finite differences at h = 0.52 l.
    namespace aux = sq3::mod_dft_auxiliary_routines;
    sq3::array2<double> psi_sq({4, g::dim_qrv(1)}, 0.0);
    std::vector<double> ev(4);
    const std::vector<double> phi(sq3::potentials::phiv.flat().begin(), sq3::potentials::phiv.flat().end());
    ASSERT_FALSE(test_support::run_captured([&] {
                     aux::solve_eigenvalue_problem(1, phi, "el", 4, "sg_1b", psi_sq, ev, "LSD");
                 }).stopped());
    EXPECT_NEAR((ev[1] - ev[0]) / hbar_omega, 0.965, 0.01);
    EXPECT_NEAR(ev[3], ev[1], 1e-6);
    // The total energy above the band edge at the centre: 2.0270 Ha* in the
    // radial solution of the same functional, 2 Ha* exactly (Taut, Phys.
    // Rev. A 48, 3561 (1993)); 2.0198 Ha* here.
    const double q = std::abs(sq3::mod_physical_constants::electron_charge);
    const int centre = g::addressm(c, c, c);
    const double e_c = sq3::physical_data::e_cm(1, centre) / q - phi_c;
    const double e_above = (res.e_total - 2.0 * e_c) / hartree_star;
    EXPECT_NEAR(e_above, 2.0270, 0.01 * 2.0270);
    EXPECT_NEAR(e_above, 2.0, 0.02 * 2.0);
    // The interaction energy of the pair, total minus the one-particle
    // energies of the bare dot: 0.527 Ha* in the radial solution of the same
    // functional (2.027 - 3 hbar w); 0.545 Ha* here (+3.5 %).
    EXPECT_NEAR(res.e_binding / hartree_star, 0.527, 0.06);
    // The Coulomb energy of an electron and a hole in that ground state (the
    // binding of the direct-mode exciton when both carriers see the same
    // confinement): two Gaussian densities of width l give
    // -sqrt(2/pi) e^2 / (4 pi eps l) = -9.226 meV; -9.54 meV in finite
    // differences at this spacing.
    sq3::array1<double> n({g::lengvecv}, 0.0), rho_hl({g::lengvecv}, 0.0), phi_hl({g::lengvecv}, 0.0);
    aux::get_density(2, 1, 1, psi_sq, n);
    for (int a = 1; a <= g::lengvecv; ++a)
        rho_hl(a) = e_charge * n(a);
    ASSERT_FALSE(test_support::run_captured([&] {
                     sq3::mod_dft_linear_poisson3d::dft_linear_poisson3d(phi_hl.flat(), "rh", rho_hl.flat());
                 }).stopped());
    const double e_pair = -aux::calc_integral(phi_hl.flat(), rho_hl.flat()) / e_charge;
    EXPECT_NEAR(e_pair, -9.226e-3, 0.05 * 9.226e-3);
    std::printf("Hooke's atom, 17^3 cluster: %d passes, %.1f s; E_total - 2 E_c = %.5f Ha*, E_binding = "
                "%.5f Ha*, first excitation = %.5f hbar w; electron-hole pair %.4f meV\n",
                res.passes, secs, e_above, res.e_binding / hartree_star, (ev[1] - ev[0]) / hbar_omega,
                e_pair * 1e3);
}

TEST_F(HookeAtom, ExcitonOfHarmonicDot) {
    // Band edges E_c + m w^2 r^2 / 2 and E_v - m w^2 r^2 / 2 (both masses
    // 0.1) about (0, 0, 1 nm); no background charge, no field.
    namespace pd = sq3::physical_data;
    const int c = harmonic_centre();
    const int centre = g::addressm(c, c, c);
    const double gap = (pd::e_cm(1, centre) - pd::e_vm(1, centre)) / e_charge;
    harmonic_band_edges(1e-9);
    cn::excitoniterations = 40;
    cn::excitonresidual = 1e-7;
    const auto run = [](bool self_consistent) {
        mb::many_body_result res;
        const auto r = test_support::run_captured([&] {
            res = mb::calc_exciton(1, 1, 1, {0.0, 0.0, 0.0}, self_consistent, "up", "up", 0.5, 1);
        });
        EXPECT_FALSE(r.stopped()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        return res;
    };
    // Direct mode: the Coulomb energy of two Gaussian ground-state densities
    // of width l = sqrt(hbar / m w) = 9.654 nm, -sqrt(2/pi) e^2 / (4 pi eps
    // l) = -9.226 meV; -9.536 meV in finite differences at this spacing. The
    // pair energy is the gap plus twice the ground level, 1.5 hbar w lowered
    // by the finite differences (0.7372 Ha* at h = 0.52 l).
    const auto direct = run(false);
    const double l = std::sqrt(hbar_ev_s * e_charge / (0.1 * m0 * omega));
    const double coulomb =
        -std::sqrt(2.0 / std::acos(-1.0)) * e_charge / (4.0 * std::acos(-1.0) * eps0 * 12.9 * l);
    EXPECT_NEAR(coulomb, -9.226e-3, 1e-6);
    EXPECT_NEAR(direct.e_binding, coulomb, 0.05 * std::abs(coulomb));
    EXPECT_NEAR(direct.e_single_particle, gap + 2.0 * 0.7372 * hartree_star, 1e-3 * hartree_star);
    // Self-consistent mode: the relaxed pair lies lower than the first-order
    // estimate (Hartree is variational), and equal masses in mirrored
    // confinements give one orbital for both carriers.
    const auto sc = run(true);
    EXPECT_TRUE(sc.converged);
    EXPECT_LT(sc.e_total, direct.e_total);
    EXPECT_NEAR(sc.e_single_particle, direct.e_single_particle, 1e-9);
    EXPECT_NEAR(sc.overlap_squared, 1.0, 1e-6);
    std::printf("Exciton of the harmonic dot: direct E_binding = %.4f meV, self-consistent %.4f meV in %d "
                "passes\n",
                direct.e_binding * 1e3, sc.e_binding * 1e3, sc.passes);
}
