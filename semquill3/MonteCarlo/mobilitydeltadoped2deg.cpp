/*
 * Turns scattering rates of a two-dimensional carrier gas into low-field mobilities and prints
 * them. Each mechanism computes its own transport rate, converts it with one shared helper and
 * passes both numbers to one shared printer. The alloy mechanism reads wave functions from the
 * state store and also writes a file; the others work from their arguments and constants, plus the
 * run's 1/kBT for polar optical phonons. The ionized-impurity calculation needs the Fermi wave
 * vector and the screening data before it can integrate. No result is kept here between calls.
 */
#include "MonteCarlo/mobilitydeltadoped2deg.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "densities/mod_get_alloy_concentration.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"
#include "strain/strain_matrix.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace sq3::mobilitydeltadoped2deg {

namespace {

namespace pc = mod_physical_constants;

double charge() {
    return std::abs(pc::electron_charge);
}

const std::string dashes(78, '-');

// The report every mobility routine prints; mu = |e| / rate / (m m0).
void report(std::string_view title, double rate, double mobility, bool infinite_lifetime = false) {
    out::print({dashes});
    out::print({title});
    out::print({" Transport scattering rate: 1/tau_tr    = ", rate, " [1/s]"});
    if (infinite_lifetime)
        out::print({" Tranport lifetime:           tau_tr    = infinity                    [s]"});
    else
        out::print({" Tranport lifetime:           tau_tr    = ", 1.0 / rate, "   [s]"});
    out::print({" mobility:                    mu        = ", mobility, " [m^2/Vs]"});
    out::print({dashes});
}

// Divides by the rate, so a zero rate gives infinity in floating point unless the caller handles
// it first, as the polar optical routine does. A rate of 1e13 1/s and a mass of 0.067 give about
// 0.263 m^2/Vs.
double mobility_of(double rate, double mass) {
    return charge() / rate / (mass * pc::electron_mass);
}

} // namespace

double alloydisorderscatteringpotential(int ip, std::string_view lowestconductionbandc) {
    const std::string_view name = field_text::trim(lowestconductionbandc);
    // Band 0 marks a name that matched nothing. The comparison after trimming is exact, case
    // included, so "gamma" stops the run.
    int band = 0;
    if (name == "Gamma")
        band = 1;
    else if (name == "L")
        band = 2;
    else if (name == "X")
        band = 3;
    if (band == 0) {
        out::print({"LowestConductionBandC= " + std::string(lowestconductionbandc)});
        out::print({"TRIM(LowestConductionBandC)= " + std::string(name)});
        out::print({"Error AlloyScattering: LowestConductionBandC ill-defined."});
        stop();
    }
    const int n = material_point::material_of_point("AlloyScattering", ip);
    // Both ends of the alloy range are evaluated for the material of the point, so the result does
    // not depend on the local concentration.
    const double e0 = cb_energy(n, band, {0.0});
    const double e1 = cb_energy(n, band, {1.0});
    return std::abs(e0 - e1);
}

double alloyscattering(std::string_view carrier, std::string_view lowestconductionbandc, int equation,
                       std::string_view directory) {
    const int c = carrier == "hl" ? 2 : 1;
    const auto& clusters = at1(quantum_solutions::sgchargev, c).qcv;
    if (clusters.empty() || static_cast<int>(at1(clusters, 1).sgv.size()) < equation) {
        out::print({"Error AlloyScattering: no single-band states of the carrier in quantum cluster 1."});
        stop();
    }
    const auto& states = at1(at1(clusters, 1).sgv, equation);
    const bool complex_psi = quantum_models::psi_complexl();
    const auto& materials = gitter::map_qr_halvardv(1);

    std::string name = std::string(field_text::trim(directory)) + "AlloyScatteringInfo.dat";
    // Pads or cuts the path to exactly 987 characters; the trim at opening takes the padding off
    // again, so only a longer path is changed.
    name.resize(987, ' ');
    field_text::text_file f(field_text::trim(name), "AlloyScattering");
    f.line("i_qr       alloy   AlloyDisorderPotential[eV]  PrimitiveUnitCellVolume  m_par[m0]      Psi4      "
           "        "
           "IntegralTemp");
    const int n = gitter::dim_qrv(1);
    double sum = 0.0, m_par = 0.0;
    for (int l = 1; l <= n; ++l) {
        const auto g = structure_functions::getphysicalgridpoint_from_iqr(1, l);
        const double dz = structure_functions::volumeelement(g[0], g[1], g[2]);
        // The local mass weights each term. As m_par is declared outside the loop, the value of
        // the last point remains for the mobility afterwards.
        m_par = quantum_models::getparallelmass(carrier, 1, equation, 1, g[0], g[1], g[2]);
        const int p = materials.halvard_grid_points(std::min(l, materials.number_of_points));
        // A given potential applies to all points; otherwise U follows the material of each point.
        // Only U squared enters the sum, so taking the magnitude affects just the printed values.
        const double u = control_montecarlo::alloyscatteringpotentiall
                             ? std::abs(control_montecarlo::alloyscatteringpotential)
                             : alloydisorderscatteringpotential(p, lowestconductionbandc);
        if (l == 1) out::print({"alloy-disorder-scattering-potential = ", static_cast<float>(u), " [eV]"});
        const double x = mod_get_alloy_concentration::getalloyconcentration(p);
        double a = 0.0, cc = 0.0;
        std::string lattice;
        strain_matrix::get_lattice_const(p, a, cc, &lattice);
        const double omega = getprimitiveunitcellvolume(lattice, a, cc);
        const double psi2 = complex_psi ? std::norm(states.psi_complexm(l, 1, 1, 1))
                                        : states.psi_realm(l, 1, 1, 1) * states.psi_realm(l, 1, 1, 1);
        const double psi4 = psi2 * psi2;
        // The factor x (1 - x) vanishes for the pure materials x = 0 and x = 1 and peaks at 0.25
        // for x = 0.5; at x = 0.2 it is 0.16.
        const double term = psi4 * m_par * omega * dz * x * (1.0 - x) * u * u;
        sum += term;
        f.put(' ');
        f.put(fortran_format::format_i(l, 6));
        // The last column carries the same factor 1e20 that the rate applies to the sum, so apart
        // from rounding the column adds up to the value used below.
        for (double v : {x, u, omega, m_par, psi4, term * 1e20}) {
            f.put("  ");
            f.put(fortran_format::format_e(v, 16, 8));
        }
        f.end_line();
    }
    const double hbar = pc::reduced_planck_constant;
    const double e = charge();
    const double rate = e * e * pc::electron_mass * (sum * 1e20) / (hbar * hbar * hbar);
    const double mobility = mobility_of(rate, m_par);
    report("Scattering from alloy:", rate, mobility);
    f.close();
    return mobility;
}

double polaropticphononscattering(double mass, double lo_phonon_energy, double epsilon_polar) {
    if (mass == 0.0) {
        out::print({"Error PolarOpticPhononScattering: effective mass is zero."});
        stop();
    }
    if (lo_phonon_energy == 0.0) {
        out::print({"Error PolarOpticPhononScattering: LO phonon energy is zero."});
        stop();
    }
    const double hbar = pc::reduced_planck_constant;
    // The wave vector at which the kinetic energy hbar^2 k^2 / (2 m m0) equals the phonon energy;
    // the charge turns eV into J.
    const double k_lo = std::sqrt(2.0 * mass * pc::electron_mass * charge() * lo_phonon_energy) / hbar;
    const double beta = physical_data::beta_ev_v;
    const double x[1] = {lo_phonon_energy * beta};
    double big_x[1] = {0.0};
    exponent_function::exponentv(x, exponent_function::expression::exp, big_x);
    // For a positive ratio x below about 1e-16, exp(x) rounds to exactly 1 and the Bose occupation
    // would divide by zero. That means a phonon energy tiny against kBT.
    if (big_x[0] - 1.0 == 0.0) {
        out::print({"LO phonon energy            = ", lo_phonon_energy, " [eV]"});
        out::print({"1/kBT                       = ", beta, " [1/eV]"});
        out::print({"  kBT                       = ", 1.0 / beta, " [eV]"});
        out::print({" x = LO_phonon_energy / kBT = ", x[0]});
        out::print({" exp(x)                     = ", big_x[0]});
        out::print({"Error PolarOpticPhononScattering: Division by zero."});
        out::print({"ergV(1) - 1d0 = ", big_x[0] - 1.0});
        stop();
    }
    const double n_lo = 1.0 / (big_x[0] - 1.0);
    const double e = charge();
    const double rate = n_lo * k_lo * e * e / (8.0 * hbar * epsilon_polar * pc::vacuum_permeability);
    double mobility = 0.0;
    // At a large ratio x the occupation can become 0, and the rate with it. The value 1e15 then
    // replaces an infinite quotient, so the caller receives a finite number.
    if (rate == 0.0) {
        out::write("(A,F12.6,A,F12.6,A)",
                   {"  1/tau_tr = ", rate, " [1/s],  effective_mass = ", mass, " [m0]"});
        out::print({"k_LO = ", k_lo});
        out::print({"N_LO = ", n_lo});
        out::print({"Setting mobility to a large value: 1e15"});
        mobility = 1e15;
    } else {
        mobility = mobility_of(rate, mass);
    }
    report("Scattering from polar optical phonons:", rate, mobility, rate == 0.0);
    return mobility;
}

double acousticphononscattering(double temperature, double mass, double deformation_potential,
                                double mass_density, double sound_velocity, double well_width) {
    const double hbar = pc::reduced_planck_constant;
    const double e = charge();
    // The squared charge converts the deformation potential from eV to J. The rate grows linearly
    // with temperature and mass, and the mobility divides by the mass once more, so doubling the
    // temperature halves the mobility and doubling the mass quarters it.
    const double rate =
        3.0 * mass * pc::electron_mass * pc::boltzmann_constant * temperature * deformation_potential *
        deformation_potential * e * e /
        (2.0 * hbar * hbar * hbar * mass_density * sound_velocity * sound_velocity * well_width);
    const double mobility = mobility_of(rate, mass);
    report("Scattering from acoustic phonons:", rate, mobility);
    return mobility;
}

// At q = 0, t is 1 and the factor is (2 + 3 + 3) / 8 = 1, which leaves the screening at full
// strength; it falls with growing q, for example to 0.3125 at q = b.
double evaluateg(double q, double b) {
    const double t = b / (b + q);
    return (2.0 * t * t * t + 3.0 * t * t + 3.0 * t) / 8.0;
}

void determine_b(double epsilon_r, double mass, double sheet_density, double& b, double& q_s) {
    const double hbar = pc::reduced_planck_constant;
    const double e = charge();
    const double third = 0.3333333333333333;
    // The factors 12 and 0.34375 = 11/32 combine to 33/8 under the cube root. So b follows the
    // cube root of density times mass over permittivity: eight times the density doubles b.
    b = std::pow(12.0 * pc::electron_mass * e * e / (hbar * hbar * pc::vacuum_permeability), third) *
        std::pow(0.34375 * sheet_density * mass / epsilon_r, third);
    out::print({"b = ", b * 1e-9, " [1/nm] (Fang-Howard parameter)"});
    q_s = e * e * pc::electron_mass / (2.0 * std::numbers::pi * hbar * hbar * pc::vacuum_permeability) *
          mass / epsilon_r;
    out::print({"ScreeningWavevector = ", q_s * 1e-9, " [1/nm]"});
}

impurity_integrals impurity_integrals_2d(double k_f, double b, double q_s, double spacer, long intervals) {
    const double two_kf = 2.0 * k_f;
    const double h = two_kf / static_cast<double>(intervals);
    const double d = std::abs(spacer);
    auto remote = [&](double q) {
        // Falls to 0 at q = 2 k_F, where the division by it diverges, so q must stay below that
        // limit.
        const double s = std::sqrt(1.0 - (q / two_kf) * (q / two_kf));
        const double t = b / (b + q);
        const double t2 = t * t;
        const double g = (2.0 * t2 * t + 3.0 * t2 + 3.0 * t) / 8.0;
        // With q_s above 0 the denominator at q = 0 is q_s, because the form factor is 1 there;
        // the first node is then 0 instead of 0 / 0.
        const double denominator = q + q_s * g;
        return std::exp(-2.0 * q * d) * (t2 * t2 * t2) * q * q / (denominator * denominator) / s;
    };
    auto background = [&](double q) {
        const double s = std::sqrt(1.0 - (q / two_kf) * (q / two_kf));
        return q / ((q + q_s) * (q + q_s)) / s;
    };
    // Each interval [(i - 1) h, i h] for i = 1 .. intervals - 1; the value at
    // the right end of one interval is that at the left end of the next.
    impurity_integrals r;
    double left_r = remote(0.0), left_b = background(0.0);
    // The loop ends at node intervals - 1, so with 4 intervals only [0, 1.5 k_F] is integrated and
    // the integrands are never evaluated at 2 k_F. Carrying the right value over saves a second
    // evaluation of each inner node.
    for (long i = 1; i < intervals; ++i) {
        const double q = static_cast<double>(i) * h;
        const double right_r = remote(q), right_b = background(q);
        r.remote += 0.5 * h * (left_r + right_r);
        r.background += 0.5 * h * (left_b + right_b);
        left_r = right_r;
        left_b = right_b;
    }
    return r;
}

void ionizedimpdeltadoped2deg(double epsilon_r, double mass, double sheet_density, double remote_density,
                              double spacer, double background_density, double& mu_remote,
                              double& mu_background) {
    const double hbar = pc::reduced_planck_constant;
    const double e = charge();
    const double m0 = pc::electron_mass;
    const double eps0 = pc::vacuum_permeability;
    const double pi = std::numbers::pi;
    // Two spin states per wave vector fill a circle: a density of 1e16 1/m^2 gives about 2.51e8
    // 1/m, printed as 0.251 1/nm.
    const double k_f = std::sqrt(2.0 * pi * sheet_density);
    out::print({"Fermi wavevector = ", k_f * 1e-9, " [1/nm]"});
    double b = 0.0, q_s = 0.0;
    determine_b(epsilon_r, mass, sheet_density, b, q_s);
    const impurity_integrals in = impurity_integrals_2d(k_f, b, q_s, spacer, 10000000L);
    out::print({"integral    = ", in.remote, " [1/m]"});
    out::print({"integral_bg = ", in.background, " []"});

    // Prefactor common to both rates, which differ only in their impurity density and integral.
    const double a = m0 * std::pow(e * e / (2.0 * eps0), 2) / (2.0 * pi * hbar * hbar * hbar);
    const double k3 = k_f * k_f * k_f;
    const double rate_remote = a * mass * remote_density * in.remote / (k3 * epsilon_r * epsilon_r);
    const double rate_background =
        a * mass * background_density * in.background / (k3 * epsilon_r * epsilon_r);
    // A remote density of 0 gives a zero rate and thus an infinite mobility, in agreement with the
    // closed form below.
    mu_remote = mobility_of(rate_remote, mass);
    mu_background = mobility_of(rate_background, mass);

    report("Scattering from ionized impurities in a 2DEG (2DHG) (remote impurities):", rate_remote,
           mu_remote);
    out::print({"Simplified closed form for remote impurities (low-dimensional semiconductors, eq. 9.69):"});
    // Without remote impurities the closed form has no scattering: an infinite
    // mobility, as the mobility file writes it (0 / 0 with no spacer either).
    const double mu_simple =
        remote_density == 0.0 ? std::numeric_limits<double>::infinity()
                              : 8.0 * e * std::pow(k_f * std::abs(spacer), 3) / (pi * hbar * remote_density);
    out::print({"                              mu        = ", mu_simple, " [m^2/Vs]"});
    out::print({dashes});
    out::print({dashes});

    out::print({"Scattering from background ionized impurities:"});
    out::print({" Transport scattering rate: 1/tau_tr_bg = ", rate_background, " [1/s]"});
    out::print({" Tranport lifetime_bg:        tau_tr_bg = ", 1.0 / rate_background, "   [s]"});
    out::print({" mobility_bg:                 mu_bg     = ", mu_background, " [m^2/Vs]"});
    out::print({dashes});
    out::print(
        {"Simplified closed form for background impurities (low-dimensional semiconductors, eq. 9.72):"});
    const double mm = mass * m0;
    // The bracket is rate_background with its integral set to 1, so this mobility equals
    // mu_background times in.background; the two agree when the integral is near 1.
    const double mu_bg_simple = e / mm /
                                (mm * background_density * std::pow(e * e / (2.0 * epsilon_r * eps0), 2) /
                                 (2.0 * pi * std::pow(hbar * k_f, 3)));
    out::print({"                              mu_bg     = ", mu_bg_simple, " [m^2/Vs]"});
    out::print({dashes});
}

} // namespace sq3::mobilitydeltadoped2deg
