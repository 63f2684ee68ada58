/*
 * Solves, for each of 21 field values, the loop between band bending and surface charge by plain
 * repetition: the bending sets the occupancies of the two adsorption levels, these set the
 * coverage and the charge, and the charge sets the next bending. The state check runs first,
 * because every gas parameter is read from that one interface state. Bending and charge are
 * carried from one field to the next, so the order of the fields matters for the starting point of
 * each iteration. The log gets each iteration, while the two tables get one row per field with the
 * values at which its loop ended.
 */
#include "bio/mod_gassensor.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/interfaces/if_state_inquiry_funcs.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "store_data/physical_data.hpp"

#include <array>
#include <cmath>
#include <fstream>
#include <string>

namespace sq3::mod_gassensor {

namespace {

namespace pc = mod_physical_constants;
namespace q = mod_if_state_inquiry_funcs;

constexpr int gas_state = 2;
constexpr double doping_concentration = 1e22; // m^-3, donors
// Bounds the last change of two quantities at once, the band bending in V and the charge in C/m^2.
constexpr double tolerance = 1e-10;
// A field that has not converged after this many rounds is still recorded, with the values of the
// last round, and the sweep goes on.
constexpr int max_iterations = 50;
const char* const effect_file = "gas_sensor_electroadsorptive_effect.dat";
const char* const zero_dos_file = "gas_sensor_zeroDOS.dat";

// The line of the input that gives state 2 and its type; line 0 when the
// input has no such state.
int state_line(std::string& type) {
    // Searches the input again, only for the report: the first block with the right number gives
    // the place, and a block without a readable number is passed over.
    block_entries::entries e("$interface-states");
    while (e.next()) {
        int n = 0;
        if (!e.get("state-number", n) || n != gas_state) continue;
        // Kept before the second get, so the place reported does not depend on what that get does
        // to the reader.
        const int line = e.line();
        e.get("state-type", type);
        return line;
    }
    return 0;
}

// The model needs interface state 2 of type "gas": anything else stops with
// the place of the state in the input.
void check_gas_state() {
    // The size is tested before the type is asked for, so that state 2 is looked up only in a
    // table that reaches that far.
    const bool present = gas_state <= static_cast<int>(mod_if_state_params::if_state_params.size());
    if (present && q::if_state_type(gas_state) == "gas") return;
    std::string type;
    const int line = state_line(type);
    out::print(
        {"Error GasSensor: The gas sensor takes its parameters from interface state 2 of type 'gas'."});
    out::print({"Input file: ", std::string(block_entries::input_file())});
    // No line means that there is no block to quote, so the report names the missing number
    // instead of a wrong type.
    if (!present || line == 0) {
        out::print({"Keyword:    $interface-states"});
        out::print({"Specifier:  state-number = 2 is missing."});
    } else {
        out::print({"Line:      ", line});
        out::print({"Keyword:    $interface-states"});
        out::print({"Specifier:  state-type = " + type + " (of state-number = 2; expected: gas)"});
    }
    stop();
}

// Empties an existing table and writes its header line; a file that cannot be opened stops the run
// before the sweep starts. The stream is handed to the caller and closes with it.
result_stream open_table(const char* name, const char* header) {
    directoryfileexist::fileexistwrite(name);
    result_stream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error GasSensor: cannot write the file '" + std::string(name) + "'."});
        stop();
    }
    f << fortran_format::free_format({header}) << '\n';
    return f;
}

// Each value takes 15 columns, a blank and 14 for the number. The format repeats 40 times, so a
// row of up to 40 values stays on the one line that front() takes.
void record(result_stream& f, std::initializer_list<fortran_format::item> values) {
    f << fortran_format::render("(40(' ',E14.6E3))", values).front() << '\n';
}

// 1/(1 + g exp(x)), the occupancy of a level of degeneracy factor g.
double occupancy(double x, double g) {
    const std::array<double, 1> xs{x}, gs{g};
    return exponent_function::fermi_trap_levelv(xs, gs, "fc").front();
}

} // namespace

// sigma enters only through the convergence test of the first round, since the charge itself is
// computed anew from dv, which starts at 0.
void gassensor(double& sigma) {
    check_gas_state();
    const double t = physical_data::temperaturev;
    // beta goes with the quantities in SI units (mass, charge squared), beta_ev with the energies
    // in eV; exchanging them would spoil the exponents.
    const double beta = physical_data::betav;
    const double beta_ev = physical_data::beta_ev_v;
    const double charge = std::abs(pc::electron_charge);
    const double eps0 = pc::vacuum_permeability;
    const double eps = 10.0 * eps0;
    const double lambda = 102170.0 / doping_concentration;

    double ns = q::if_state_density(gas_state);
    out::print({"temperature = ", t, " [K]"});
    out::print({"surface_sites = ", ns, " [cm^-2]"});
    if (ns < 0.0) {
        out::print({"Error GasSensor: A positive number for the density of surface sites is expected."});
        stop();
    }
    // From cm^-2 to m^-2, after the value has been printed in the unit of the input; 1e14 cm^-2
    // becomes 1e18 m^-2.
    ns *= 10000.0;
    const double e_free = q::if_state_freemoleculeenergy(gas_state);
    const double e_weak = q::if_state_weakchemisorbstate(gas_state);
    const double e_strong = q::if_state_strongchemisorbstate(gas_state);
    const double nu_0 = q::if_state_surfphonfreqweak(gas_state);
    const double nu_m = q::if_state_surfphonfreqstrong(gas_state);
    const double alpha_0 = q::if_state_accomodcoeffweak(gas_state);
    const double alpha_m = q::if_state_accomodcoeffstrong(gas_state);
    const double pressure = q::if_state_pressure(gas_state);
    const double mass_u = q::if_state_moleculemass(gas_state);
    out::print({"surface_phonon_frequency_0     = ", nu_0, " [Hz]"});
    out::print({"surface_phonon_frequency_minus = ", nu_m, " [Hz]"});
    out::print({"alpha_0     = ", alpha_0});
    out::print({"alpha_minus = ", alpha_m});
    out::print({"gas pressure = ", pressure, " [Pa]"});
    out::print({"molecule mass = ", mass_u, " [u]"});
    // From u to kg through g/mol: 32 u gives 32 / (6.022e23 * 1000) = 5.31e-26 kg.
    const double mass = mass_u / (pc::avogadro_number * 1000.0);
    out::print({"molecule mass = ", mass, " [kg]"});
    const double debye_length = std::sqrt(eps / (charge * charge * doping_concentration * beta));
    out::print({"DebyeLength = ", debye_length, " [m]"});

    result_stream effect =
        open_table(effect_file, "ElectricField DeltaSurfacePotential SurfaceChargeDensity f_0 f_minus Theta");
    result_stream zero_dos =
        open_table(zero_dos_file, "ElectricField DeltaSurfacePotential doping_concentration");

    // The band bending and the charge run on from one field value to the next.
    double dv = 0.0, dv_previous = 0.0;
    const std::string rule(64, '=');
    for (int step = 0; step <= 20; ++step) {
        // Step 0 gives -1e7 V/m, step 10 gives 0 and step 20 gives 1e7 V/m, which the log shows as
        // 100 kV/cm.
        const double field = -1e7 + 1e6 * step;
        out::print({rule});
        out::print({"ElectricFieldStrength = ", field * 1e-5, " [kV/cm]"});
        out::print({rule});
        double f0 = 0.0, fm = 0.0, theta = 0.0;
        for (int j = 1; j <= max_iterations; ++j) {
            const double sigma_old = sigma;
            // A larger dv lowers x, which raises f0 and lowers fm: the bending works against the
            // charge that causes it.
            const double x = -beta_ev * (e_weak - e_strong + dv - 4.0);
            f0 = occupancy(x, 0.5);
            // The opposite sign of x and the inverse factor make the two fractions add up to 1: at
            // x = 0, f0 = 1 / 1.5 = 2/3 and fm = 1 / 3.
            fm = occupancy(-x, 2.0);
            out::print({"f_0     = ", f0});
            out::print({"f_minus = ", fm});
            out::print({"1 = f_0 + f_minus = ", f0 + fm});
            const double q_0 = e_free - e_weak;
            const double q_m = e_free - e_strong - 3.25 + dv;
            out::print({"heat of weak   chemisorption Q_0     = ", q_0, " =~ 0.150 eV"});
            out::print({"heat of strong chemisorption Q_minus = ", q_m, " =~ 1.05  eV"});
            // Without sites the rate constant would divide by zero. Any coverage gives no charge
            // then, because sigma is multiplied by ns; the tables show 1.
            if (ns == 0.0) {
                theta = 1.0;
            } else {
                const double alpha = (alpha_0 + alpha_m) / 2.0;
                const double ks = alpha / (std::sqrt(2.0 * mod_physical_constants::pi * mass / beta) * ns);
                out::print({"ks = ", ks, " [ms/kg] (rate constant)"});
                // The heats enter with a minus sign, so a larger heat of adsorption shrinks the
                // denominator of b and raises the coverage.
                const double a_0 = -q_0 * beta_ev, a_m = -q_m * beta_ev;
                out::print({"argument_0     = ", a_0});
                out::print({"argument_minus = ", a_m});
                const double b =
                    ks / (alpha_0 * nu_0 * f0 * std::exp(a_0) + alpha_m * nu_m * fm * std::exp(a_m));
                out::print({"b = ", b, " [ms^2/kg]"});
                // Langmuir form: pressure * b = 1 gives half coverage, and large values approach
                // 1.
                theta = pressure * b / (pressure * b + 1.0);
            }
            out::print({"Theta       = ", theta, " (surface coverage)"});
            out::print({"Theta_0     = ", theta * f0, " (Theta * f_0)"});
            out::print({"Theta_minus = ", theta * fm, " (Theta * f_minus)"});
            // First a number of charges per m^2, for the output in 10^12 / cm^2; the elementary
            // charge is multiplied in afterwards, and the balance below needs that second form.
            sigma = -theta * ns * fm;
            out::print({"surface charge density = ", sigma * 1e-4 * 1e-12, " [1 * 10^12 / cm^2]"});
            sigma *= charge;
            out::print({"surface charge density = ", sigma * 1e-4, " [As/cm^2]"});
            // The band bending of the charge balance is carried on, so that
            // the iteration and the table follow the field.
            const double dv_balance = (sigma * sigma - (field * eps0) * (field * eps0)) /
                                      (charge * 2.0 * eps * doping_concentration);
            out::print({"Delta SurfacePotential = ", dv_balance, " [V]"});
            dv = dv_balance;
            out::print({"Delta SurfacePotential = ", dv, " [V]"});
            // F is only printed and does not act on the iteration. Both brackets under the root
            // are at least 0 in exact arithmetic, as exp(u) >= 1 + u.
            const double u = -dv * beta_ev;
            const double f_function =
                std::sqrt(std::exp(u) - u - 1.0 + lambda * lambda * (std::exp(-u) + u - 1.0));
            out::print({"F = ", f_function});
            out::print({"iteration, delta_pot    = ", j, dv - dv_previous});
            out::print({"           delta_charge =             ", sigma - sigma_old});
            if (std::abs(dv - dv_previous) < tolerance && std::abs(sigma - sigma_old) < tolerance) break;
            dv_previous = dv;
        }
        record(effect, {field, dv, sigma, f0, fm, theta, theta * f0, theta * fm});
        // Contains the field alone, without sigma, and depends on its square, so fields of
        // opposite sign give the same value.
        const double v0 = (field * eps0) * (field * eps0) / (charge * 2.0 * eps * doping_concentration);
        record(zero_dos, {field, v0, doping_concentration});
        out::print({"Delta SurfacePotential (for zero DOS) = ", v0, " [V]"});
        out::print({"at an electric field of", field, " [V/m]"});
    }
}

} // namespace sq3::mod_gassensor
