// The self-consistent CBR of the built-in double-gate transistor (61 x 191
// nodes, four leads, 200/400/400 closed-device states per valley): times one
// complete CBR solve of its three valleys with 1100 energies (target under
// 5 min) and one predicted density (target under 2 s) for one, three and
// four distinct chemical potentials of the leads.
// With the argument "slope" it then runs the self-consistent loop at a bias
// of 0.05 V for three gate steps of -0.1 V and prints the currents |I12| and
// the slope between the two smallest (at least 59.5 mV/dec, ln(10) kT/q at
// 300 K, for a transistor below threshold).
// Usage: bench_semquill3_cbr_dgfet [slope]
#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "CBR/selfconsistent/newton_own.hpp"
#include "CBR/selfconsistent/selfconsistent_solution.hpp"
#include "common/output.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// What the input reading and the constants give a run of flow scheme 18.
void install(const std::string& dir) {
    namespace pc = sq3::mod_physical_constants;
    pc::electron_charge = -1.602176634e-19;
    pc::planck_constant = 6.62607015e-34;
    pc::vacuum_permeability = 8.8541878128e-12;
    pc::bohr_radius = 5.29177210903e-11;
    pc::hartree_ev = 27.211386245988;
    sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::physical_data::temperaturev = 300.0;
    sq3::physical_data::kbt = 300.0 * 1.380649e-23 / 1.602176634e-19;
    sq3::module_common_masks::domain_dimension = 2;
    sq3::control_numeric::cbr_arccosc = "arccos";
    sq3::control_numeric::newtonmaxlinesearchsteps = 20;
    sq3::control_numeric::nonlinpoissonstepmax2d = 0.01;
    sq3::control_numeric::fermifunctionprecision2d = 1e-6;
    sq3::device_constants_cbr_example::cbr_dgfet_l = true;
    cc::num_leads = 4;
    cc::num_energy_gridpoints = 1100;
    cc::e_min = 0.05;
    cc::e_max = 0.5;
    cc::cbr_chargec = "el";
    cc::cbr_directoryc = dir;
    cm::devicegridpoints = 61 * 191;
    cm::cbr_leadv.assign(4, cm::cbr_lead{});
}

} // namespace

int main(int argc, char** argv) {
    const bool slope = argc > 1 && std::strcmp(argv[1], "slope") == 0;
    const std::string dir = "bench_cbr_dgfet/";
    std::filesystem::create_directories(dir);
    std::ostringstream log;
    sq3::out::set_stream(&log);
    install(dir);
    sq3::mod_cbr_dgfet::setup_device();
    auto start = std::chrono::steady_clock::now();
    sq3::mod_cbr_routine_dgfet::cbr_routine_dgfet();
    const double solve = seconds_since(start);

    const std::vector<double> zero(static_cast<std::size_t>(cm::devicegridpoints), 0.0);
    std::vector<double> rho(zero.size(), 0.0);
    // Leads of one chemical potential share their Fermi factors: the density
    // is timed with all four equal (bias 0, gate 0), with three values (the
    // first step of the slope check below) and with four different ones.
    const double chemical_potentials[3][4] = {
        {0.0, 0.0, 0.0, 0.0}, {-0.05, 0.0, -0.15, -0.15}, {-0.05, 0.0, -0.15, -0.25}};
    double density[3] = {};
    for (int c = 0; c < 3; ++c) {
        for (int l = 1; l <= 4; ++l)
            cm::lead(l).chemical_potential = chemical_potentials[c][l - 1];
        start = std::chrono::steady_clock::now();
        sq3::mod_newton_routines::sg_dens_cbr_predictor_corrector(zero, zero, false, rho);
        density[c] = seconds_since(start);
    }
    sq3::out::set_stream(nullptr);
    std::printf("cbr_routine_dgfet (1100 energies, 3 valleys): %.1f s (target < 300 s)\n", solve);
    std::printf(
        "sg_dens_cbr_predictor_corrector, 1 / 3 / 4 distinct chemical potentials: %.3f / %.3f / %.3f s "
        "(target < 2 s)\n",
        density[0], density[1], density[2]);
    if (!slope) return 0;

    namespace sp = sq3::stearing_parameters;
    sp::bias = 0.05;
    sp::number_of_voltage_steps = 3;
    sq3::out::set_stream(&log);
    const bool converged = sq3::mod_selfconsistent_solution::selfconsistent_solution();
    sq3::out::set_stream(nullptr);
    // The run's own lines (outer iterations, residuals, net charge) for a look afterwards.
    std::ofstream(dir + "slope_run.log") << log.str();
    std::ifstream in(dir + "CBR_selfconsistent_current.dat");
    std::vector<double> current;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<double> v;
        for (double x = 0; fields >> x;)
            v.push_back(x);
        if (v.size() >= 5) current.push_back(std::abs(v[4]));
    }
    std::printf("every bias step converged: %s\n", converged ? "yes" : "no");
    for (std::size_t s = 0; s < current.size(); ++s)
        std::printf("gate %.2f V: |I12| = %.6e A/cm\n", -0.05 - 0.1 * static_cast<double>(s), current[s]);
    if (current.size() == 3) {
        const bool monotonic = (current[0] - current[1]) * (current[1] - current[2]) > 0;
        // The two smallest are neighbours (0.1 V apart) when the currents are monotonic.
        const std::size_t a = current[0] < current[2] ? 0 : 1;
        const double mv_per_dec = 100.0 / std::abs(std::log10(current[a] / current[a + 1]));
        std::printf("monotonic: %s, slope between the two smallest currents: %.2f mV/dec (at least 59.5)\n",
                    monotonic ? "yes" : "no", mv_per_dec);
    }
    return 0;
}
