// Two electrons of opposite spin in a harmonic confinement (the Hooke's
// atom), in the Kohn-Sham local-spin-density calculation of the many-body
// dot: mass 0.1, permittivity 12.9, hbar w = Ha*/2, a 19^3 box of 5 nm
// spacing with a 17^3 cluster. The confinement is the potential of a ball of
// uniform positive background charge filling the box, handed to the
// calculation as the fixed charge of its external potential: inside the
// ball -e phi = m w^2 r^2 / 2 about the centre.
#include "DFT/mod_many_body_quantum_dot3d.hpp"

#include "DFT/mod_dft_auxiliary_routines.hpp"
#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "quantum_dot_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace dot_test;
namespace mb = sq3::mod_many_body_quantum_dot3d;
namespace cn = sq3::control_numeric;
namespace g = sq3::gitter;

namespace {

// Effective atomic units of mass 0.1 and permittivity 12.9 (CODATA 2018).
constexpr double hartree_star = 27.211386245988 * 0.1 / (12.9 * 12.9); // eV
constexpr double hbar_omega = 0.5 * hartree_star;                      // eV
constexpr double hbar_ev_s = 6.582119569e-16;
constexpr double e_charge = 1.602176634e-19;
constexpr double eps0 = 8.8541878128e-12;
constexpr double m0 = 9.1093837015e-31;

class HookeAtom : public QuantumDot {};

} // namespace

TEST_F(HookeAtom, LsdaEnergyOfTwoElectrons) {
    std::string input = dot_input(45, 45, 40, 40);
    const auto p = input.find("laband");
    input.replace(p, 6, "Jacobi-Davidson");
    const auto t0 = std::chrono::steady_clock::now();
    set_up(input);
    // -e phi = m w^2 r^2 / 2 needs the density rho = 3 eps m w^2 / e, here in
    // the ball of radius 45 nm (the nodes within it).
    const double omega = hbar_omega / hbar_ev_s;
    const double rho = 3.0 * eps0 * 12.9 * 0.1 * m0 * omega * omega / e_charge;
    const int c = (g::n_1 + 1) / 2;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                if ((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c) <= 81)
                    sq3::polarizations::background_pyrov(g::addressm(i, j, k)) = rho;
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
        const double r_m = d * 5e-9;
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
    // The interaction energy of the pair, total minus the one-particle
    // energies of the bare dot: 0.527 Ha* in the radial solution of the same
    // functional (2.027 - 3 hbar w); 0.484 Ha* here (-8 %).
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
    std::printf("Hooke's atom, 17^3 cluster: %d passes, %.1f s; E_binding = %.5f Ha*, "
                "first excitation = %.5f hbar w; electron-hole pair %.4f meV\n",
                res.passes, secs, res.e_binding / hartree_star, (ev[1] - ev[0]) / hbar_omega, e_pair * 1e3);
}
