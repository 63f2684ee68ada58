/*
 * Runs the temperature modes of the driver and two helpers for other modes. The cooling series and
 * the table step share one pattern: choose the Poisson treatment through poisson_control::classl,
 * solve through driver_calls, then write results. They communicate through global state: the
 * solvers leave potential, band edges and Fermi levels in the data stores, and the table step
 * reads them afterwards at one probe point, so the solve must come first. The helpers look up the
 * first swept voltage and write a table of unstrained material parameters, which needs the
 * geometry and material maps but no solution.
 */
#include "main/driver_modes.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/densities.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/piezo_pyro_electricity/piezo_constants.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "main/driver_calls.hpp"
#include "main/outer_sweep.hpp"
#include "output/out_in.hpp"
#include "poisson_block/poisson_control.hpp"
#include "setup_structure/material_data_block_2.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace sq3::main_program {

using fortran_text::trim;

namespace {

const char* const temperature_separator =
    " -----------------------------------------------------------------------";

// Prints the temperature held in lattice_temp at the time of the call, so the caller must have set
// the step's value before calling.
void temperature_head(int step) {
    out::write("(A)", {temperature_separator});
    out::write("(A,I5,A,F14.6,A)", {" main: temperature sweep = ", step,
                                    ": temperature = ", mod_global_parameters::lattice_temp, " [K]"});
    out::write("(A)", {temperature_separator});
}

// Renders the values as Fortran would, each in 14 columns after a blank. Up to 100 values fit into
// one record, so the rows written below, with about 18 and 9 values, each take a single line.
void write_line(result_stream& f, const std::vector<fortran_format::item>& items) {
    for (const auto& r :
         fortran_format::render("(100(\" \", E14.6))", std::span<const fortran_format::item>(items)))
        f << r << '\n';
}

} // namespace

// Cools from 300 K by a fixed factor in 16 steps and finishes through stop_normal, so it is a
// complete run mode of its own and not one step of an outer loop. It overwrites the lattice
// temperature that was set before.
void temperature_series(int& /*sweep_step*/) {
    namespace gp = mod_global_parameters;
    gp::lattice_temp = 300.0;
    poisson_control::classl = false;
    for (int step = 1; step <= 16; ++step) {
        temperature_head(step);
        // Must follow the change of lattice_temp and precede the Poisson block, so that the solve
        // works with material data set up for the new temperature.
        material_data_block_two::setup_temperature();
        driver_calls::poisson_block();
        driver_calls::output(step);
        // Divides only after the output, so heading, solution and files of a step belong to one
        // temperature: 300 K in step 1, 214.3 K in step 2, 153.1 K in step 3 and about 1.93 K in
        // step 16.
        gp::lattice_temp /= 1.4;
    }
    stop_normal();
}

// Solves at the current lattice temperature, which it neither sets nor advances, and adds one row
// to each of two tables. Full output is written when the step is a multiple of the interval: with
// an interval of 3, at steps 0, 3 and 6. The interval is tested for being at least 1 before the
// modulo, so a zero never becomes a divisor.
void temperature_table_step(int scheme, int& /*sweep_step*/, int outer_step) {
    namespace gp = mod_global_parameters;
    namespace pd = physical_data;
    result_stream* table = temperature_sweep_table();
    result_stream* dos = temperature_sweep_dos_table();
    if (!table || !dos) {
        out::write("(A,I0,A)", {" Error main: flow-scheme = ", scheme,
                                " writes one line per step of a temperature sweep,"});
        out::write("(A)",
                   {"            but no temperature sweep is active: set 'temperature-sweep-active = yes' "
                    "in $global-parameters."});
        // Both table pointers are dereferenced further down without another test, so the function
        // relies on stop() not returning.
        stop();
    }
    constexpr int p = 4; // the probe point
    // Tested before the solve, so a short grid ends the run before any work is done and before
    // point 4 is read from the arrays. A grid of exactly 4 points passes, one of 3 stops.
    if (gitter::lengvecv < p) {
        out::write("(A,I0,A,I0,A,I0,A)", {" Error main: flow-scheme = ", scheme, " probes grid point ", p,
                                          ", but the grid has only ", gitter::lengvecv, " points."});
        stop();
    }
    temperature_head(outer_step);
    const bool classical = scheme == 13 || scheme == 14;
    // Schemes 13 and 14 solve Poisson with the flag set and compute the eigenstates afterwards in
    // a separate pass; the other schemes solve with the flag cleared and have no such pass.
    poisson_control::classl = classical;
    driver_calls::poisson_block();
    if (classical) {
        // The flag has to be cleared before the states are calculated. As a result it is false on
        // every path when the densities are evaluated below.
        poisson_control::classl = false;
        out::print({"main: Calculate eigenstates as specified in input."});
        // Uses the potential that the Poisson block has just left in the store, so this call
        // cannot move ahead of it.
        mod_calculate_eigenstates::calculate_states_of_the_step(potentials::phiv.flat());
    }
    // An interval below 1 writes no output.
    if (gp::temperaturesweepdataout >= 1 && outer_step % gp::temperaturesweepdataout == 0)
        driver_calls::output(outer_step);
    out::print({"main: grid_point = ", p});
    const bool inverse = scheme == 14 || scheme == 140;
    // Column names are written at step 0 only and later steps just append rows, so a sweep has to
    // start at 0 to get them. The names match the row when there are three conduction and three
    // valence bands: 3 + 3 + 3 + 2 + 3 + 3 + 1 = 18 columns.
    if (outer_step == 0) {
        const std::string rest =
            " el_dens[cm^-3] hl_dens[cm^-3]  cb1[eV] cb2[eV] cb3[eV] hh[eV] lh[eV] so[eV] "
            "Fermi_el[eV] Fermi_hl[eV]  gapGamma[eV] gapL[eV] gapX[eV] hh[eV] lh[eV] so[eV] "
            "Fermi[eV]";
        *table << (inverse ? "1000/temperature[1000/K]" : "temperature[K]") << rest << '\n';
        if (!inverse) *dos << "temperature[K] NcGamma NcL NcX Nvhh Nvlh Nvso Nccb Ncvb\n";
    }
    // For the reciprocal schemes 14 and 140 the abscissa is 1000/T, as for an Arrhenius plot: 250
    // K gives 4.0.
    const double x = inverse ? 1000.0 / gp::lattice_temp : gp::lattice_temp;
    const double e = std::abs(mod_physical_constants::electron_charge);
    const double phi = potentials::phiv(p);
    // Turns a charge density into a number per cubic centimetre: dividing by the elementary charge
    // gives a number per cubic metre, and 1.0e6 converts the volume. For example, 1.602e5 C/m^3
    // becomes 1e24 m^-3 and then 1e18 cm^-3. The absolute value removes the sign of the charge for
    // either carrier.
    auto carriers = [&](const char* c) {
        return std::abs(densities::density(p, phi, 0.0, c, 0, 0, "BothSpin") /
                        mod_physical_constants::electron_charge / 1.0e6);
    };
    const int ncb = pd::e_cm.extent(1), nvb = pd::e_vm.extent(1);
    // Highest valence and lowest conduction edge among at most the first three bands, starting
    // from band 1. Both stay in the unit of the store and are divided by the charge only where
    // they are used.
    double vmax = pd::e_vm(1, p), cmin = pd::e_cm(1, p);
    for (int b = 1; b <= std::min(3, nvb); ++b)
        vmax = std::max(vmax, pd::e_vm(b, p));
    for (int b = 1; b <= std::min(3, ncb); ++b)
        cmin = std::min(cmin, pd::e_cm(b, p));
    std::vector<fortran_format::item> s{x, carriers("el"), carriers("hl")};
    // Edges in eV shifted by the local potential: an edge of 1.5 eV at a potential of 0.2 V is
    // written as 1.3. The number of these columns follows the extent of the store and not a fixed
    // three.
    for (int b = 1; b <= ncb; ++b)
        s.emplace_back(pd::e_cm(b, p) / e - phi);
    for (int b = 1; b <= nvb; ++b)
        s.emplace_back(pd::e_vm(b, p) / e - phi);
    s.emplace_back(fermi_level::fermi_nv(p) / e);
    s.emplace_back(fermi_level::fermi_pv(p) / e);
    // Gaps measured from the highest valence edge. The potential is left out because it would
    // shift both edges equally and cancel: edges of 1.5 eV and -0.1 eV give 1.6 eV either way.
    for (int b = 1; b <= 3; ++b)
        s.emplace_back((pd::e_cm(b, p) - vmax) / e);
    for (int b = 1; b <= 3; ++b)
        s.emplace_back(pd::e_vm(b, p) / e);
    s.emplace_back((pd::e_cm(2, p) - vmax) / e - (cmin / e - phi));
    write_line(*table, s);
    const double scale = e * mod_input_scaling::n3d0;
    std::vector<fortran_format::item> n{x};
    double nc = 0, nv = 0;
    for (int b = 1; b <= 3; ++b)
        n.emplace_back(pd::n_cm(b, p) / scale);
    for (int b = 1; b <= 3; ++b)
        n.emplace_back(pd::n_vm(b, p) / scale);
    // The sums run over all bands of the store, while the separate columns before them show the
    // first three, so with more bands a sum exceeds the total of its columns.
    for (int b = 1; b <= pd::n_cm.extent(1); ++b)
        nc += pd::n_cm(b, p);
    for (int b = 1; b <= pd::n_vm.extent(1); ++b)
        nv += pd::n_vm(b, p);
    n.emplace_back(nc / scale);
    n.emplace_back(nv / scale);
    write_line(*dos, n);
    out::print({"main: Finished."});
}
// Returns the voltage of contact 1 in sweep 1. The outer list is tested first because front() on
// an empty vector is undefined; the second test catches a sweep that holds no voltages.
double first_swept_voltage(int scheme) {
    const auto& v = voltage_sweep::voltagesweepv;
    if (v.empty() || v.front().actualvoltagev.empty()) {
        out::write("(A,I0,A)", {" Error main: flow-scheme = ", scheme,
                                " takes the voltage of the first contact of voltage sweep 1,"});
        out::print(
            {"            but no voltage sweep is defined (keyword $voltage-sweep, sweep-number = 1)."});
        stop();
    }
    return voltage_sweep::getactualvoltage(1, 1);
}

// Writes one row per material point of a 1D structure, under a row of names and a row of units.
// Rows are not merged, so a material used at several points appears several times. The dimension
// is tested before the file is opened, so a run refused here leaves an existing table untouched.
void outputmaterialparameters() {
    if (module_common_masks::domain_dimension != 1) {
        out::print({"Error OutputMaterialParameters: This subroutine is only for 1D."});
        stop();
    }
    const std::string name = std::string(trim(mod_materialparameters::materialdirectory_out_c)) +
                             "database_materials_zincblende.dat";
    // Truncation replaces a table from an earlier run instead of appending to it.
    result_stream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error OutputMaterialParameters: Unable to open file: ", name});
        stop();
    }
    auto put = [&](std::string_view format, const std::vector<fortran_format::item>& items) {
        for (const auto& r : fortran_format::render(format, std::span<const fortran_format::item>(items)))
            f << r << '\n';
    };
    // Columns are matched to values by position alone: this order has to follow the order in which
    // the row is filled below, and blank names hold a column's place. The size is fixed at 55, so
    // a dropped entry would still compile but leave a null pointer at the end, from which no
    // std::string may be built.
    static const char* const names[55] = {"material",
                                          "a",
                                          "a",
                                          "a",
                                          "c11",
                                          "c12",
                                          "c44",
                                          "",
                                          "",
                                          "e14",
                                          "eps_static_a",
                                          "eps_static_a",
                                          "eps_static_a",
                                          "eps_optic_a",
                                          "LO_phonon",
                                          "L",
                                          "M",
                                          "N",
                                          "Delta_so",
                                          "L'",
                                          "M'",
                                          "N'",
                                          "B",
                                          "E_P",
                                          "S",
                                          "m_e_Gamma",
                                          "m_e_Gamma",
                                          "m_e_Gamma",
                                          "m_e_l_L",
                                          "m_e_t_L",
                                          "m_e_t_L",
                                          "m_e_l_X",
                                          "m_e_t_X",
                                          "m_e_t_X",
                                          "m_hh",
                                          "m_hh",
                                          "m_hh",
                                          "m_lh",
                                          "m_lh",
                                          "m_lh",
                                          "m_so",
                                          "m_so",
                                          "m_so",
                                          "a_c_Gamma",
                                          "a_c_L",
                                          "a_c_X",
                                          "a_v",
                                          "u_c_Gamma",
                                          "u_c_L",
                                          "u_c_X",
                                          "b",
                                          "d",
                                          "band_gap_Gamma",
                                          "band_gap_L",
                                          "band_gap_X"};
    // Runs parallel to the names: entry c is the unit of column c, so a column inserted in one
    // list has to be inserted in the other at the same place.
    static const char* const units[55] = {"",
                                          "[nm]",
                                          "[nm]",
                                          "[nm]",
                                          "[GPa]",
                                          "[GPa]",
                                          "[GPa]",
                                          "",
                                          "",
                                          "[C/m^2]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[eV]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[eV]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[eV]",
                                          "[]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]"};
    std::vector<fortran_format::item> head, unit;
    for (int c = 0; c < 55; ++c) {
        head.emplace_back(std::string(names[c]));
        unit.emplace_back(std::string(units[c]));
    }
    put("(100(\";\", A14))", head);
    put("(100(\";\", A14))", unit);
    const band_parameters::alloy_content none;
    for (int p = 1; p <= define_geometry::n_material_points; ++p) {
        // Two 1-based lookups lead from the material point to its cluster and from the cluster to
        // its entry in material_info. The parameter calls then take the material_number of that
        // entry and not the index m.
        const int m = at1(module_cluster_to_material::cluster_to_material,
                          at1(mod_belongs_to_cluster::belongs_to_cluster, p));
        const auto& info = at1(module_type_material_info::material_info, m);
        const int n = info.material_number;
        const auto k6 = kp_6x6_params(n, none);
        // The fourth value is used as the spin-orbit splitting, in line with the column order L,
        // M, N, Delta_so. A shorter parameter set counts as zero splitting, which leaves the
        // valence top below unshifted.
        const double delta_so = k6.size() >= 4 ? k6[3] : 0.0;
        std::vector<fortran_format::item> row{std::string(trim(info.material_name))};
        // Appends a whole parameter vector, so its length decides how many columns it fills; a
        // vector of another length would shift every later value away from its name.
        auto add = [&](const std::vector<double>& v) {
            for (double x : v)
                row.emplace_back(x);
        };
        add(lattice_co(n, none));
        add(elastic_constants(n, none));
        add(mod_piezo_constants::piezo_constants(n, none));
        add(st_dielc(n, none));
        row.emplace_back(op_dielc(n, none));
        row.emplace_back(lo_phonon_energy(n, none));
        add(k6);
        add(kp_8x8_params(n, none));
        for (int b = 1; b <= 3; ++b)
            add(cb_masses(n, b, none));
        for (int b = 1; b <= 3; ++b)
            add(vb_masses(n, b, none));
        add(abs_defpot_cbs(n, none));
        row.emplace_back(abs_defpot_vb(n, none));
        add(uniax_cb_defpots(n, none));
        add(uniax_vb_defpots(n, none));
        // Takes the valence top a third of the splitting above the energy of band 1, as when that
        // energy is the average of the three valence bands. With 0 eV and a splitting of 0.34 eV
        // the top is 0.113 eV, and a conduction edge at 1.5 eV gives a gap of 1.387 eV.
        const double top = vb_energy(n, 1, none) + delta_so / 3.0;
        for (int b = 1; b <= 3; ++b)
            row.emplace_back(cb_energy(n, b, none) - top);
        // The name takes the A14 field and every number an F14.9 field, the same width as in the
        // two heading rows, so the columns stay aligned as well as separated by semicolons.
        put("(1(\";\",A14),100(\";\",F14.9))", row);
    }
}

} // namespace sq3::main_program
