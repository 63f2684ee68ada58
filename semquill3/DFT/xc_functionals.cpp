/*
 * Turns particle densities into exchange and correlation energies and potentials in eV, at one
 * point, along a grid vector or summed over the grid. Correlation scales density, dielectric
 * constant and mass to effective atomic units, evaluates a fit there and scales back; exchange
 * needs no mass. The spin routines evaluate the unpolarised and the polarised gas at the total
 * density and mix the two with f_of_zeta. Grid length, dielectric constants and switches come from
 * run-wide modules that have to be set up first; the plain LDA routines ignore the switches. Only
 * determine_xc_potentialenergy writes global fields.
 */
#include "DFT/xc_functionals.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <string>

namespace sq3 {

namespace {

namespace pc = mod_physical_constants;
namespace g = gitter;

constexpr double four_pi = 12.566370614359172;
constexpr double cube_root_3_over_pi = 0.9847450218426965;
// Ratio of polarised to unpolarised exchange at the same total density. The next constant has to
// remain this value minus 1, because it normalises f_of_zeta to 1 at full polarisation.
constexpr double cube_root_2 = 1.2599210498948732;
constexpr double cube_root_2_minus_1 = 0.2599210498948732;

[[noreturn]] void fail(const std::string& text) {
    out::line(text);
    stop();
}

// |e| / (4 pi eps0): with n in m^-3 and a length in m, |e| n^(1/3) / (4 pi
// eps0) is an energy in eV.
double coulomb_ev_m() {
    // About 1.44e-9 eV m. For n = 1e24 m^-3 the cube root is 1e8 m^-1, which makes 0.144 eV before
    // division by eps. One factor |e| is absent because the result is in eV, not in joules.
    return std::abs(pc::electron_charge) / (four_pi * pc::vacuum_permeability);
}

// Exchange energy density prefactor C = -(3/4)(3/pi)^(1/3)|e|/(4 pi eps0).
double exchange_energy_constant() {
    // The 3/4 ties energy to potential: the energy density goes as C n^(4/3), and its derivative
    // (4/3) C n^(1/3) has the prefactor used in getexchangepotential_lda. Both have to change
    // together.
    return -0.75 * cube_root_3_over_pi * coulomb_ev_m();
}

// A grid vector that a routine needs: set and of length lengvecv.
void check_vector(const array1<double>& v, const std::string& routine, const char* name) {
    if (!v.allocated()) fail("Error in " + routine + ": " + name + " not associated!");
}
void check_length(const array1<double>& v, const std::string& routine, const char* name) {
    if (static_cast<int>(v.size()) != g::lengvecv) fail("Error in " + routine + ": " + name + " wrong size!");
}

// The checks of an LDA potential routine, then result(a) = point(n(a),
// eps(a)) at every unknown.
template <class F>
void fill_pointwise(const std::string& routine, const array1<double>& density, array1<double>& result,
                    const char* result_name, F&& point) {
    // Allocation is tested for both vectors before a length is asked for, so an unset vector is
    // reported as such and not as one of wrong size.
    check_vector(density, routine, "ParticleDensityV");
    check_vector(result, routine, result_name);
    check_length(density, routine, "ParticleDensityV");
    check_length(result, routine, result_name);
    // The result is cleared before the density is read, so the two must be different arrays; with
    // one array for both, point would see zeros.
    result.fill(0.0);
    for (int a = 1; a <= g::lengvecv; ++a)
        point(density(a), physical_data::epsilonv(a), result(a));
}

// Sum over the physical grid points of dV * f(first unknown).
template <class F> double grid_sum(F&& f) {
    double sum = 0.0;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                sum += structure_functions::volumeelement(i, j, k) * f(g::addressm(i, j, k));
    // f receives the number of an unknown, not grid indices, so it can index density and
    // dielectric vectors directly. Its value has to be a density per volume, here eV per m^3, for
    // the sum to be an energy.
    return sum;
}

// Perdew-Zunger parameters, index 0 the unpolarised, 1 the fully polarised
// gas, in Hartree atomic units (J. P. Perdew, A. Zunger, Phys. Rev. B 23,
// 5048 (1981), Table XII).
struct pz_parameters {
    double gamma, beta1, beta2, a, b, c, d;
};
constexpr pz_parameters perdew_zunger[2] = {
    {-0.1423, 1.0529, 0.3334, 0.0311, -0.048, 0.002, -0.0116},
    {-0.0843, 1.3981, 0.2611, 0.01555, -0.0269, 0.0007, -0.0048},
};

// The correlation potential in units of Ha*.
double pz_potential(int p, double r_s) {
    const pz_parameters& t = perdew_zunger[p - 1];
    // Each branch is eps_c - (r_s/3) d eps_c/d r_s, the derivative of n eps_c by n, of the
    // matching branch in getcorrelationenergyperdewzunger. The limit r_s = 1 and the parameters
    // therefore have to be the same in both functions. At r_s = 1 and p = 1 the two branches give
    // -0.06677 and -0.06679, so the potential has almost no step there. p must be 1 or 2; it is
    // not checked here.
    if (r_s < 1.0) {
        const double l = std::log(r_s);
        return t.a * l + (t.b - t.a / 3.0) + (2.0 / 3.0) * t.c * r_s * l + (2.0 * t.d - t.c) / 3.0 * r_s;
    }
    const double s = std::sqrt(r_s);
    const double den = 1.0 + t.beta1 * s + t.beta2 * r_s;
    return t.gamma * (1.0 + (7.0 / 6.0) * t.beta1 * s + (4.0 / 3.0) * t.beta2 * r_s) / (den * den);
}

} // namespace

namespace mod_dft_ceperleyalder {

double geteffectivebohrradius(double eps, double m) {
    // For eps = 12 and m = 0.5 this is 24 times the Bohr radius, about 1.27 nm. A zero mass would
    // divide by zero.
    return eps / m * pc::bohr_radius;
}

double geteffectivehartreeenergy(double eps, double m) {
    // For eps = 12 and m = 0.5 the factor is 0.5 / 144, which gives about 0.0945 eV.
    return m / (eps * eps) * pc::hartree_ev;
}

double getcharacteristiclengthscale(double n, double a_star) {
    // For n = 1e24 m^-3 the radius is 6.20 nm, so with a_star = 1.27 nm the result is about 4.88.
    // A density of 0 gives infinity and a negative one NaN, which is why callers treat an empty
    // point separately.
    return std::pow(four_pi * n / 3.0, -1.0 / 3.0) / a_star;
}

double getcorrelationenergyperdewzunger(int p, double r_s) {
    if (p != 1 && p != 2) {
        out::line("Error GetCorrelationEnergyPerdewZunger: p is out of range (p=1 or p=2).");
        out::print({"p = ", p});
        stop();
    }
    const pz_parameters& t = perdew_zunger[p - 1];
    // The logarithmic form serves dense gas and the square-root form dilute gas. At r_s = 1 both
    // give about -0.0596 for p = 1 and -0.0317 for p = 2, so the energy is practically continuous
    // across the switch.
    if (r_s < 1.0) return t.a * std::log(r_s) + t.b + t.c * r_s * std::log(r_s) + t.d * r_s;
    return t.gamma / (1.0 + t.beta1 * std::sqrt(r_s) + t.beta2 * r_s);
}

double getcorrelationenergy(int p, double eps, double m, double n) {
    // The same eps and m have to enter both scalings, the length on the way in and the energy on
    // the way out. With n = 1e24 m^-3, eps = 12, m = 0.5 and p = 1, r_s = 4.88 gives -0.0287 Ha*,
    // or about -0.0027 eV.
    const double r_s = getcharacteristiclengthscale(n, geteffectivebohrradius(eps, m));
    return getcorrelationenergyperdewzunger(p, r_s) * geteffectivehartreeenergy(eps, m);
}

} // namespace mod_dft_ceperleyalder

namespace mod_dft_exchange_potentials {

void getexchangepotential_lda(double n, double eps, int polarized, double& v_x) {
    // An empty point needs no special case, since cbrt(0) is 0. For n = 1e24 m^-3 and eps = 12 the
    // result is about -0.0118 eV, or -0.0149 eV when polarised.
    v_x = -cube_root_3_over_pi * std::cbrt(n) * coulomb_ev_m() / eps;
    if (polarized != 0) v_x *= cube_root_2;
}

void get_exchange_energy_lda(const array1<double>& particledensityv, int polarized, double& e_x) {
    const std::string routine = "get_exchange_energy_LDA";
    check_vector(particledensityv, routine, "ParticleDensityV");
    check_length(particledensityv, routine, "ParticleDensityV");
    const double c = exchange_energy_constant();
    e_x = grid_sum([&](int a) {
        const double n = particledensityv(a);
        return n * std::cbrt(n) * c / physical_data::epsilonv(a);
    });
    // The polarised factor does not depend on the position, so it is applied once to the finished
    // sum.
    if (polarized != 0) e_x *= cube_root_2;
}

void get_exchange_potential_lda(const array1<double>& particledensityv, int polarized,
                                array1<double>& phi_x_v) {
    fill_pointwise(
        "get_exchange_potential_LDA", particledensityv, phi_x_v, "Phi_X_V",
        [polarized](double n, double eps, double& v) { getexchangepotential_lda(n, eps, polarized, v); });
}

} // namespace mod_dft_exchange_potentials

namespace mod_dft_correlation_potentials {

void getcorrelationpotential_lda(double n, double m, double eps, int polarized, double& v_c) {
    // Without this exit r_s would be infinite, and the low-density branch of pz_potential would
    // divide infinity by infinity and return NaN.
    if (n == 0.0) {
        v_c = 0.0;
        return;
    }
    namespace ca = mod_dft_ceperleyalder;
    const double r_s = ca::getcharacteristiclengthscale(n, ca::geteffectivebohrradius(eps, m));
    v_c = pz_potential(polarized != 0 ? 2 : 1, r_s) * ca::geteffectivehartreeenergy(eps, m);
}

void get_correlation_energy_lda(const array1<double>& particledensityv, double m, int polarized,
                                double& e_c) {
    const std::string routine = "get_correlation_energy_LDA";
    check_vector(particledensityv, routine, "ParticleDensityV");
    check_length(particledensityv, routine, "ParticleDensityV");
    const int p = polarized != 0 ? 2 : 1;
    e_c = grid_sum([&](int a) {
        const double n = particledensityv(a);
        // An empty point contributes nothing, and leaving early keeps the infinite r_s out of the
        // fit.
        if (n == 0.0) return 0.0;
        return n * mod_dft_ceperleyalder::getcorrelationenergy(p, physical_data::epsilonv(a), m, n);
    });
}

void get_correlation_potential_lda(const array1<double>& particledensityv, double m, int polarized,
                                   array1<double>& phi_c_v) {
    fill_pointwise("get_correlation_potential_LDA", particledensityv, phi_c_v, "Phi_C_V",
                   [m, polarized](double n, double eps, double& v) {
                       getcorrelationpotential_lda(n, m, eps, polarized, v);
                   });
}

void determine_xc_potentialenergy() {
    namespace cn = control_numeric;
    // With both switches off the two global fields are left as they are, neither allocated nor
    // cleared here.
    if (!cn::xc_exchangel && !cn::xc_correlationl) return;
    const int n = g::lengvecv;
    // Both fields are allocated and zeroed even if just one switch is on, so the loops below can
    // index both and the one switched off contributes zero.
    potentials::pot_xc_exv.allocate({n}, 0.0);
    potentials::pot_xc_cov.allocate({n}, 0.0);
    // The fields are those of the holes, with a fixed hole mass of 0.5; a
    // hole's potential energy has the opposite sign of the electron's.
    constexpr double hole_mass = 0.5;
    const double q = std::abs(pc::electron_charge);
    const int polarized = cn::xc_polarizedl ? 1 : 0;
    for (int a = 1; a <= n; ++a) {
        // The stored hole density is a charge density; dividing its magnitude by |e| gives the
        // particle density that the functionals expect.
        const double density = std::abs(densities::getdensity_for_multiple_grid(a, "hl")) / q;
        const double eps = physical_data::epsilonv(a);
        if (cn::xc_exchangel)
            mod_dft_exchange_potentials::getexchangepotential_lda(density, eps, polarized,
                                                                  potentials::pot_xc_exv(a));
        if (cn::xc_correlationl)
            getcorrelationpotential_lda(density, hole_mass, eps, polarized, potentials::pot_xc_cov(a));
    }
    // The functionals return the negative potential energy of a hole; after this step the fields
    // hold positive values where holes are present.
    for (int a = 1; a <= n; ++a) {
        potentials::pot_xc_exv(a) = -potentials::pot_xc_exv(a);
        potentials::pot_xc_cov(a) = -potentials::pot_xc_cov(a);
    }
}

} // namespace mod_dft_correlation_potentials

namespace mod_dft_spin_interpolation {

double f_of_zeta(double zeta) {
    // Weight of the polarised gas: 0 at zeta = 0, 1 at zeta = 1 or -1, and about 0.219 at zeta =
    // 0.5. It is even in zeta, so swapping the spins changes nothing. Outside [-1, 1] pow takes a
    // negative base and returns NaN.
    return (std::pow(1.0 + zeta, 4.0 / 3.0) + std::pow(1.0 - zeta, 4.0 / 3.0) - 2.0) /
           (2.0 * cube_root_2_minus_1);
}

double deriv_f_of_zeta(double zeta) {
    // Odd in zeta: 0 without polarisation and about 3.23 at zeta = 1. It has to remain the exact
    // derivative of f_of_zeta, or the spin potentials no longer belong to the spin energies.
    return (2.0 / 3.0) * (std::cbrt(1.0 + zeta) - std::cbrt(1.0 - zeta)) / cube_root_2_minus_1;
}

double getnetspinpolarization(double n_up, double n_down) {
    const double n = n_up + n_down;
    // The value 1 merely avoids 0/0; the energies and potentials it is combined with are 0 at such
    // a point. Otherwise densities of 3 and 1 give 0.5.
    if (n == 0.0) return 1.0;
    return (n_up - n_down) / n;
}

std::array<double, 2> get_epsc(double n_up, double n_down, double eps, double m) {
    const double n = n_up + n_down;
    if (n == 0.0) return {0.0, 0.0};
    // Both gases are taken at the total density, not at the density of one spin; the mixing with
    // f_of_zeta relies on this.
    return {mod_dft_ceperleyalder::getcorrelationenergy(1, eps, m, n),
            mod_dft_ceperleyalder::getcorrelationenergy(2, eps, m, n)};
}

namespace {

void check_spin_densities(const array1<double>& up, const array1<double>& down, const std::string& routine) {
    check_vector(up, routine, "n_x_upV");
    check_vector(down, routine, "n_x_downV");
    check_length(up, routine, "n_x_upV");
    check_length(down, routine, "n_x_downV");
}

// The checks of a spin-resolved potential routine after its switch: the
// densities, the result length and sigma.
void check_potential_inputs(const array1<double>& up, const array1<double>& down,
                            const array1<double>& result, int sigma, const std::string& routine,
                            const char* result_name) {
    check_spin_densities(up, down, routine);
    check_length(result, routine, result_name);
    // sigma enters the potentials as a plain number in sigma - zeta, so any other value would
    // silently give a wrong mixture.
    if (sigma != 1 && sigma != -1) fail("Error in " + routine + ": sigma must be either 1 or -1 ");
}

array1<double> total_density(const array1<double>& up, const array1<double>& down) {
    array1<double> n({g::lengvecv}, 0.0);
    for (int a = 1; a <= g::lengvecv; ++a)
        n(a) = up(a) + down(a);
    return n;
}

} // namespace

void get_e_xc_ex_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, double& e_x) {
    // The result is set before the switch is tested, so a caller can add it without asking whether
    // exchange is on.
    e_x = 0.0;
    if (!control_numeric::xc_exchangel) return;
    check_spin_densities(n_x_upv, n_x_downv, "get_E_XC_ex_interpolated");
    const double c = exchange_energy_constant();
    e_x = grid_sum([&](int a) {
        const double n = n_x_upv(a) + n_x_downv(a);
        const double q = n * std::cbrt(n) * c / physical_data::epsilonv(a);
        const double f = f_of_zeta(getnetspinpolarization(n_x_upv(a), n_x_downv(a)));
        // q is the unpolarised energy density and cube_root_2 * q the polarised one. At zeta = 0.5
        // the factor on q is 1 + 0.219 * 0.26 = 1.057, which equals the exact exchange scaling
        // (1.5^(4/3) + 0.5^(4/3)) / 2.
        return q + f * (cube_root_2 * q - q);
    });
}

void get_e_xc_co_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, double m,
                              double& e_c) {
    e_c = 0.0;
    if (!control_numeric::xc_correlationl) return;
    check_spin_densities(n_x_upv, n_x_downv, "get_E_XC_co_interpolated");
    e_c = grid_sum([&](int a) {
        const double up = n_x_upv(a), down = n_x_downv(a);
        const auto ec = get_epsc(up, down, physical_data::epsilonv(a), m);
        const double f = f_of_zeta(getnetspinpolarization(up, down));
        // get_epsc returns energies per particle, so the mixture is multiplied by the total
        // density to become an energy per volume.
        return (up + down) * (ec[0] + f * (ec[1] - ec[0]));
    });
}

void get_v_xc_ex_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, int sigma,
                              array1<double>& phi_x_v) {
    const std::string routine = "get_V_XC_ex_interpolated";
    check_vector(phi_x_v, routine, "Phi_X_V");
    // Cleared before the densities are read, so phi_x_v must not be one of the density vectors.
    // With the switch off this zero field is the result, and neither lengths nor sigma are
    // checked.
    phi_x_v.fill(0.0);
    if (!control_numeric::xc_exchangel) return;
    check_potential_inputs(n_x_upv, n_x_downv, phi_x_v, sigma, routine, "Phi_X_V");
    const array1<double> n = total_density(n_x_upv, n_x_downv);
    array1<double> v_u({g::lengvecv}, 0.0), v_p({g::lengvecv}, 0.0);
    mod_dft_exchange_potentials::get_exchange_potential_lda(n, 0, v_u);
    mod_dft_exchange_potentials::get_exchange_potential_lda(n, 1, v_p);
    for (int a = 1; a <= g::lengvecv; ++a) {
        const double zeta = getnetspinpolarization(n_x_upv(a), n_x_downv(a));
        // The unpolarised exchange energy per particle is 3/4 of its potential.
        const double eps_x_u = 0.75 * v_u(a);
        // The last term comes from the change of zeta when one carrier of spin sigma is added. At
        // zeta = 1 it vanishes for sigma = 1, leaving v_p. For sigma = -1 it is 0.26 * 0.75 * 3.23
        // * (-2) = -1.26 times v_u and cancels v_p, so an absent spin feels no exchange.
        phi_x_v(a) = v_u(a) + f_of_zeta(zeta) * (v_p(a) - v_u(a)) +
                     cube_root_2_minus_1 * eps_x_u * deriv_f_of_zeta(zeta) * (sigma - zeta);
    }
}

void get_v_xc_co_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, int sigma,
                              double m, array1<double>& phi_c_v) {
    const std::string routine = "get_V_XC_co_interpolated";
    check_vector(phi_c_v, routine, "Phi_C_V");
    phi_c_v.fill(0.0);
    if (!control_numeric::xc_correlationl) return;
    check_potential_inputs(n_x_upv, n_x_downv, phi_c_v, sigma, routine, "Phi_C_V");
    const array1<double> n = total_density(n_x_upv, n_x_downv);
    array1<double> v_u({g::lengvecv}, 0.0), v_p({g::lengvecv}, 0.0);
    mod_dft_correlation_potentials::get_correlation_potential_lda(n, m, 0, v_u);
    mod_dft_correlation_potentials::get_correlation_potential_lda(n, m, 1, v_p);
    for (int a = 1; a <= g::lengvecv; ++a) {
        const double zeta = getnetspinpolarization(n_x_upv(a), n_x_downv(a));
        const auto ec = get_epsc(n_x_upv(a), n_x_downv(a), physical_data::epsilonv(a), m);
        // Same construction as for exchange, but the polarised and unpolarised correlation
        // energies have no fixed ratio, so their difference is taken from get_epsc at each point.
        // At zeta = 1 the absent spin therefore still feels a correlation potential.
        phi_c_v(a) = v_u(a) + f_of_zeta(zeta) * (v_p(a) - v_u(a)) +
                     (ec[1] - ec[0]) * deriv_f_of_zeta(zeta) * (sigma - zeta);
    }
}

} // namespace mod_dft_spin_interpolation

} // namespace sq3
