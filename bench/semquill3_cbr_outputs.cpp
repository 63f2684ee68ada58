// The CBR density and LDOS outputs of the output step (flag on) for a 2D
// device of 100 x 50 nodes (0.5 nm, mass 0.067) with two leads and 500
// energies: the lead-resolved and energy-resolved densities, the LDOS fields
// of each lead and of all leads, and the DOS file, from a smooth LDOS set by
// hand. The grid and its quantum cluster are installed directly. Prints the
// best of three (target under 30 s).
// Usage: bench_semquill3_cbr_outputs [energies]
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_density_output.hpp"
#include "common/output.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"
#include "store_data/physical_data.hpp"
#include "unique_scratch_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace g = sq3::gitter;

// The benchmark writes the state a device run would set up straight into the module-level
// variables: first the grid, the node numbering and a one-band quantum model, then the constants,
// switches and CBR arrays. The two output calls timed in main take only literal arguments, so both
// install functions must run before them. Three rounds run on the same installed state, and the
// shortest time counts.
constexpr int nx = 100, ny = 50, n = nx * ny;

void install_grid() {
    sq3::module_common_masks::domain_dimension = 2;
    sq3::dimension::dimensionc = "2D";
    g::n_1 = nx;
    g::n_2 = ny;
    g::n_3 = 1;
    g::lengvecv = n;
    g::num_qr_regions = 1;
    g::xgridv_nm.allocate({nx});
    g::ygridv_nm.allocate({ny});
    g::zgridv_nm.allocate({1}, 0.0);
    // Coordinates start at zero, so x runs from 0 to 49.5 nm and y from 0 to 24.5 nm.
    for (int i = 1; i <= nx; ++i)
        g::xgridv_nm(i) = 0.5 * (i - 1);
    for (int j = 1; j <= ny; ++j)
        g::ygridv_nm(j) = 0.5 * (j - 1);
    g::addressm.allocate({nx, ny, 1});
    g::pointinfom.allocate({nx, ny, 1}, 0);
    g::quantum_gridm.allocate({nx, ny, 1}, 1);
    g::quantumreg_numm.allocate({nx, ny, 1});
    g::phys_gridm.allocate({n, 2});
    g::quantumreg_num_dblev.allocate({n});
    g::inv_quantumreg_numm.allocate({1, n, 2});
    g::dim_qrv.allocate({1}, n);
    g::dim_qr_dblev.allocate({1}, n);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            // x runs fastest: node (3, 2) gets 3 + 100 * 1 = 103 and the last node (100, 50) gets
            // 5000 = n. The whole grid is one quantum region, so this number serves as both grid
            // address and quantum index, and the inverse tables below must follow the same
            // formula.
            const int a = i + nx * (j - 1);
            g::addressm(i, j, 1) = a;
            g::quantumreg_numm(i, j, 1) = a;
            g::phys_gridm(a, 1) = i;
            g::phys_gridm(a, 2) = j;
            g::quantumreg_num_dblev(a) = a;
            g::inv_quantumreg_numm(1, a, 1) = i;
            g::inv_quantumreg_numm(1, a, 2) = j;
        }
    g::qcv.allocate({1});
    // The area of one grid cell, 5 x 5 Angstrom for the 0.5 nm spacing. Edge nodes get the full
    // cell too.
    g::qcv(1).norm_sgv.allocate({n}, 25.0); // Angstrom^2
    sq3::quantum_models::def_quantum_modelsm.assign(1, {});
    auto& sg = sq3::quantum_models::def_quantum_modelsm[0].sg_chargeV[0];
    sg.num_sg = 1;
    sg.sg.assign(1, {});
    sg.sg[0].mass_parallelm.allocate({1, n}, 0.067);
}

// The number of energies must be positive, since it sizes the arrays and divides the 0.3 energy
// range.
void install_cbr(int energies) {
    constexpr double q = 1.602176634e-19, kb = 1.380649e-23;
    constexpr double hbar = 1.054571817e-34, m0 = 9.1093837015e-31;
    sq3::mod_physical_constants::electron_charge = -q;
    sq3::derived_constants::h2b2m_jm2 = hbar * hbar / (2 * m0);
    // The same inverse thermal energy at 300 K is kept per joule here and per eV below, where it
    // is about 38.7.
    sq3::physical_data::betav = 1.0 / (kb * 300.0);
    sq3::physical_data::beta_ev_v = q / (kb * 300.0);
    sq3::control_output::electron_dens_out_l = true;
    cc::calculatecbr_dos_l = true;
    cc::extractquasifermilevell = false;
    cc::cbr_chargec = "el";
    cc::cbr_directoryc = bench_support::unique_scratch_dir("bench_cbr_outputs").string() + "/";
    cc::main_qr_num = 1;
    cc::num_leads = 2;
    cc::num_energy_gridpoints = energies;
    cm::devicegridpoints = n;
    cm::total_num_sg = 1;
    cm::total_to_sgv.allocate({1}, 1);
    cm::total_to_degv.allocate({1}, 1);
    cm::cbr_densityv.allocate({n, 1});
    cm::energygridv.allocate({energies});
    cm::energygrid_de_v.allocate({energies}, 0.3 / energies);
    // The grid starts one spacing above zero and ends at 0.3; 500 energies give steps of 0.0006.
    for (int e = 1; e <= energies; ++e)
        cm::energygridv(e) = 0.3 * e / energies;
    cm::cbr_leadv.assign(2, {});
    for (int l = 1; l <= 2; ++l) {
        auto& lead = cm::lead(l);
        lead.chemical_potential = 0.05 * (l - 1);
        lead.lead_ldosm.allocate({n, energies, 1});
        lead.lead_integrated_ldosm.allocate({1, energies});
        for (int e = 1; e <= energies; ++e) {
            // The sine keeps the values between 0 and 2e17, so no density of states is negative.
            // The lead number scales the energy phase, which makes the two leads differ.
            for (int p = 1; p <= n; ++p)
                lead.lead_ldosm(p, e, 1) = 1e17 * (1.0 + std::sin(0.01 * p + 0.02 * e * l));
            // Set independently of the field above, not summed from it.
            lead.lead_integrated_ldosm(1, e) = 1.0 + 0.001 * e;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int energies = argc > 1 ? std::atoi(argv[1]) : 500;
    std::ostringstream log;
    // Messages of the routines go to memory, which keeps terminal output out of the timing.
    sq3::out::set_stream(&log);
    install_grid();
    install_cbr(energies);
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        sq3::mod_cbr_routine::outputldos(1, true);
        sq3::mod_cbr_routine::outputcbrdensity(1, true);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        // Emptied after the clock stops, so the log does not grow from round to round.
        log.str("");
    }
    // The stream pointer refers to a local of main and is dropped before that object is destroyed.
    sq3::out::set_stream(nullptr);
    std::printf(
        "CBR density and LDOS outputs, flag on (%d x %d nodes, 2 leads, %d energies): best of 3 = %.3f s "
        "(target < 30 s); n(1) = %.6e 1e18 cm^-3\n",
        nx, ny, energies, best, cm::cbr_densityv(1, 1));
    return 0;
}
