/*
 * Fills the physical constants and input scaling factors from the database, then computes the
 * derived constants from them. For each keyword, read_single_entry takes the first specifier and
 * walks all entries to prove that there is just one; read_same_entry then takes the remaining
 * specifiers from that entry. This order is fixed, because the second reader does not move the
 * walk itself. All results are globals that start at 0.0, and the reset functions registered with
 * run_state set them back to that.
 */
#include "input_parser/constants_and_scaling.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/text_util.hpp"

#include <cmath>
#include <string>
#include <string_view>

namespace sq3::mod_physical_constants {

double electron_charge = 0.0;
double electron_mass = 0.0;
double planck_constant = 0.0;
double speed_of_light = 0.0;
double boltzmann_constant = 0.0;
double vacuum_permeability = 0.0;
double avogadro_number = 0.0;
double reduced_planck_constant = 0.0;
double bohr_radius = 0.0;
double hydrogen_ionization_energy_j = 0.0;
double hydrogen_ionization_energy_ev = 0.0;
double hartree_ev = 0.0;

void reset() {
    // The list has to name every variable of the namespace: a constant added above but not here
    // would keep its value through a reset. The list in mod_input_scaling follows the same rule.
    for (double* c :
         {&electron_charge, &electron_mass, &planck_constant, &speed_of_light, &boltzmann_constant,
          &vacuum_permeability, &avogadro_number, &reduced_planck_constant, &bohr_radius,
          &hydrogen_ionization_energy_j, &hydrogen_ionization_energy_ev, &hartree_ev})
        *c = 0.0;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_physical_constants

namespace sq3::mod_input_scaling {

double q0 = 0.0;
double m0 = 0.0;
double l0 = 0.0;
double e0 = 0.0;
double n3d0 = 0.0;
double n2d0 = 0.0;
double n1d0 = 0.0;
double eps0 = 0.0;
double phi0 = 0.0;
double prs0 = 0.0;
double t0 = 0.0;
double kp_k0_zb = 0.0;
double kp_k2_zb = 0.0;
double kp_k0_wz = 0.0;
double kp_k2a_wz = 0.0;
double kp_k2b_wz = 0.0;

void reset() {
    for (double* s : {&q0, &m0, &l0, &e0, &n3d0, &n2d0, &n1d0, &eps0, &phi0, &prs0, &t0, &kp_k0_zb, &kp_k2_zb,
                      &kp_k0_wz, &kp_k2a_wz, &kp_k2b_wz})
        *s = 0.0;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_input_scaling

namespace sq3::derived_constants {

double h2b2m_jm2 = 0.0;
double h2b2m_evaa2 = 0.0;

void reset() {
    h2b2m_jm2 = 0.0;
    h2b2m_evaa2 = 0.0;
}

const run_state::registrar registered{reset};

} // namespace sq3::derived_constants

namespace sq3 {

namespace {

using block_entries::entries;

constexpr std::string_view error_frame =
    "!------ ERROR in Subroutine read_constants_and_scaling -------------------!";
constexpr std::string_view rule_frame =
    "!-------------------------------------------------------------------------!";

void keyword_and_specifier(std::string_view keyword, std::string_view specifier) {
    out::line(" Keyword   = " + input_parser::padded(keyword, 89));
    out::line(" Specifier = " + input_parser::padded(specifier, 89));
}

// Does not return, so the two readers below hand back only values that the database gave.
[[noreturn]] void missing_entry(std::string_view keyword, std::string_view specifier) {
    out::line(error_frame);
    out::line(rule_frame);
    out::line(" Could not find required entry in database!");
    keyword_and_specifier(keyword, specifier);
    stop();
}

// The first specifier of a keyword, read through all entries: the keyword
// must hold exactly one entry, and that entry must give the specifier.
double read_single_entry(entries& e, std::string_view specifier) {
    const std::string_view keyword = e.keyword();
    double value = 0.0;
    bool present = false;
    // Value and presence are overwritten by each entry, so after the loop they describe the last
    // one. That is enough, because any count other than one ends the run.
    while (e.next())
        present = e.get(specifier, value);
    // Tested before the presence, so two entries are reported as not unique even when the last one
    // lacks the specifier.
    if (e.walked() != 1) {
        out::line(error_frame);
        out::line(rule_frame);
        out::line(" Entries in database are not unique!");
        keyword_and_specifier(keyword, specifier);
        out::line(" Last entry was found in line no. " + std::to_string(e.line()) + " of database.");
        stop();
    }
    // Also a keyword the database lacks: its value is never left unset.
    if (!present) missing_entry(keyword, specifier);
    return value;
}

// A further specifier of the entry just read.
double read_same_entry(entries& e, std::string_view specifier) {
    double value = 0.0;
    // There is no next() here: the walk must already stand on its entry, which read_single_entry
    // sees to. Calling this on a fresh `entries` object would ask for a value before any entry was
    // reached.
    if (!e.get(specifier, value)) missing_entry(e.keyword(), specifier);
    return value;
}

void print_constant(std::string_view label, double value, std::string_view unit) {
    out::print({label, value, unit});
}

} // namespace

void read_constants_and_scaling() {
    namespace pc = mod_physical_constants;
    namespace is = mod_input_scaling;
    namespace dc = derived_constants;

    entries constants("$physical-constants", block_entries::source::database);
    pc::electron_charge = read_single_entry(constants, "electron-charge");
    pc::electron_mass = read_same_entry(constants, "electron-mass");
    pc::planck_constant = read_same_entry(constants, "planck-constant");
    pc::speed_of_light = read_same_entry(constants, "speed-of-light");
    pc::boltzmann_constant = read_same_entry(constants, "boltzmann-constant");
    pc::vacuum_permeability = read_same_entry(constants, "vacuum-permeability");
    pc::avogadro_number = read_same_entry(constants, "avogadro-number");

    // A separate walk for the second keyword, so its first specifier again has to go through
    // read_single_entry.
    entries scaling("$input-scaling-factors", block_entries::source::database);
    is::q0 = read_single_entry(scaling, "q0");
    is::m0 = read_same_entry(scaling, "m0");
    is::l0 = read_same_entry(scaling, "l0");
    is::e0 = read_same_entry(scaling, "e0");
    is::n3d0 = read_same_entry(scaling, "n3d0");
    is::n2d0 = read_same_entry(scaling, "n2d0");
    is::n1d0 = read_same_entry(scaling, "n1d0");
    is::eps0 = read_same_entry(scaling, "eps0");
    is::phi0 = read_same_entry(scaling, "phi0");
    is::prs0 = read_same_entry(scaling, "prs0");
    is::t0 = read_same_entry(scaling, "t0");
    is::kp_k0_zb = read_same_entry(scaling, "kp_k^0_zb");
    is::kp_k2_zb = read_same_entry(scaling, "kp_k^2_zb");
    is::kp_k0_wz = read_same_entry(scaling, "kp_k^0_wz");
    is::kp_k2a_wz = read_same_entry(scaling, "kp_k^2A_wz");
    is::kp_k2b_wz = read_same_entry(scaling, "kp_k^2B_wz");

    constexpr double two_pi = 6.283185307179586;
    constexpr double four_pi = 12.566370614359172;
    // This is 32 pi^2 = 2 (4 pi)^2, which comes from squaring 4 pi eps in the ionization energy m
    // e^4 / (2 (4 pi eps)^2 hbar^2).
    constexpr double thirty_two_pi2 = 315.82734083485946;
    // The even powers of e would hide a negative charge, but the divisions by e that turn J into
    // eV would not: without the absolute value the eV results would change sign.
    const double e = std::fabs(pc::electron_charge);
    const double hbar = pc::planck_constant / two_pi;
    // The formulas need the electric constant here, about 8.854e-12 F/m, whatever the variable is
    // called.
    const double eps = pc::vacuum_permeability;
    const double me = pc::electron_mass;
    pc::reduced_planck_constant = hbar;
    // With SI values for the electron this gives about 5.29e-11 m. The ionization energy on the
    // next line comes to about 2.18e-18 J, which is 13.6 eV, and the Hartree energy is twice that,
    // 27.2 eV.
    pc::bohr_radius = hbar * hbar * (four_pi * eps) / (me * e * e);
    pc::hydrogen_ionization_energy_j = me * e * e * e * e / (thirty_two_pi2 * eps * eps * hbar * hbar);
    pc::hydrogen_ionization_energy_ev = pc::hydrogen_ionization_energy_j / e;
    pc::hartree_ev = 2.0 * pc::hydrogen_ionization_energy_j / e;
    dc::h2b2m_jm2 = hbar * hbar / (2.0 * me);
    // Dividing by e turns J into eV, and 1 m^2 is 1e20 Angstrom^2. About 6.10e-39 J m^2 becomes
    // 3.81e-20 eV m^2 and then 3.81 eV Angstrom^2.
    dc::h2b2m_evaa2 = dc::h2b2m_jm2 / e * 1e20;

    // Only the printing depends on the debug level; the constants are all set before this test.
    if (system_specific_module::debuglevel >= 11) {
        print_constant("pi                              = ", pc::pi, " [-]");
        print_constant("reduced_planck_constant         = ", pc::reduced_planck_constant, " [Js]");
        print_constant("bohr_radius                     = ", pc::bohr_radius, " [m]");
        print_constant("hydrogen_ionization_energy_J    = ", pc::hydrogen_ionization_energy_j, " [J]");
        print_constant("hydrogen_ionization_energy_eV   = ", pc::hydrogen_ionization_energy_ev, " [eV]");
        print_constant("Hartree_eV                      = ", pc::hartree_ev, " [eV]");
        print_constant("h2b2m_eVAA2 (h_bar^2/2m0)       = ", dc::h2b2m_evaa2, " [eV Angstrom^2]");
        print_constant("h2b2m_Jm2(kp_k^2_zb,kp_k^2B_wz) = ", dc::h2b2m_jm2, " [J m^2]  (h_bar^2/2m0)");
    }
}

} // namespace sq3
