/*
 * Runs the device set-up and the voltage-sweep loops once, or repeatedly while the lattice
 * temperature or an alloy content is stepped. outer_sweep first fixes the kind and number of
 * steps, then takes each step through its head, the set-up, the voltage loops and the release, in
 * that order, with one outer_sweep_state passed along. The set-up communicates mainly through
 * run-wide data of other modules, so the order of its calls matters. Step 0 also does work that
 * later steps rely on without repeating it, such as the quantum regions and the output files'
 * header lines.
 */
#include "main/outer_sweep.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/get_control_cbr.hpp"
#include "MonteCarlo/montecarlo.hpp"
#include "bio/check_electrolyte.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/sweeps.hpp"
#include "current_block/current_fields.hpp"
#include "densities/add_interface_states.hpp"
#include "densities/mod_get_intrinsic_dens.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/mod_special_densities1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "main/driver_modes.hpp"
#include "main/setup_services.hpp"
#include "main/sweep_loops.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "output/mod_import_data.hpp"
#include "output/out_in.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "profiles/density_output.hpp"
#include "profiles/device_profiles.hpp"
#include "setup_structure/allocate_one.hpp"
#include "setup_structure/interface_to_poisson_clstr.hpp"
#include "setup_structure/material_data_block_2.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "setup_structure/material_data_block_four.hpp"
#include "store_data/potentials/potentials.hpp"
#include "strain/strain_control.hpp"

#include <algorithm>
#include <fstream>
#include <memory>

namespace sq3::main_program {

namespace {

using fortran_text::trim;
namespace gp = mod_global_parameters;
namespace fc = flow_control;
namespace co = control_output;

// The two temperature-sweep tables, open from outer step 0 to the end of
// the sweep; the temperature-series modes write one line per step.
std::unique_ptr<result_stream> sweep_table, sweep_dos_table;

// A fatal stop leaves outer_sweep by an exception and skips the two resets at its end, so the
// namespace-scope tables need this second way to be closed.
void reset() {
    sweep_table.reset();
    sweep_dos_table.reset();
}
const run_state::registrar registered{reset};

std::string output_directory() {
    return directoryfileexist::getglobaldirectoryname("");
}

std::unique_ptr<result_stream> open_table(const std::string& name) {
    return std::make_unique<result_stream>(open_table_file(name, false));
}

// The stream is local, so the file is closed on return and holds just this heading line until rows
// are added elsewhere.
void write_mobility_header() {
    const std::string name = std::string(trim(control_montecarlo::mcdirectoryc)) +
                             std::string(trim(mod_montecarlovariables::filenamemobilityc));
    auto f = open_table_file(name, false);
    f << " temperature[K]       mu_total[m^2/Vs]      mu_ions[m^2/Vs]      mu_ions_bg[m^2/Vs]    "
         "mu_acoustic[m^2/Vs]  mu_polar[m^2/Vs]      mu_alloy[m^2/Vs]     sheet_dens[m^-2]\n";
}

// Must cover each integrated-density switch that create_step_files tests. The headers are built
// only when this returns true, so a switch missing here could leave that file without its column
// line.
bool any_integrated_density() {
    return co::electrons_int_out || co::holes_int_out || co::charge_dens_int_out || co::dopants_int_outl ||
           co::ions_int_out;
}

// The header files of the integrated densities and the voltage table,
// written once per run.
void create_step_files(const outer_sweep_state& s) {
    const std::string dim(trim(dimension::dimensionc));
    const std::string dir(trim(co::density_directory_out));
    auto header = [&](const char* stem) {
        const std::string name = dir + stem + dim + ".dat";
        auto f = open_table_file(name, false);
        // Up to 100 headers per line, each after one blank in 12 characters.
        for (std::size_t i = 0; i < s.header1cv.size(); ++i) {
            f << ' ' << s.header1cv[i];
            // Both reasons to end a line share one test, so a count that is a multiple of 100 gets
            // no extra empty line. With 200 clusters there are 202 headers, written as lines of
            // 100, 100 and 2.
            if ((i + 1) % 100 == 0 || i + 1 == s.header1cv.size()) f << '\n';
        }
    };
    if (co::electrons_int_out) header("int_el_dens");
    if (co::holes_int_out) header("int_hl_dens");
    if (co::charge_dens_int_out) header("int_space_charge_dens");
    if (co::dopants_int_outl) header("int_dopants_dens");
    if (co::ions_int_out) {
        header("int_ion_total_dens");
        header("int_ion_total_neg_dens");
        header("int_ion_total_pos_dens");
    }
    if (voltage_sweep::anyvoltagesweepactivel) {
        const std::string name = output_directory() + "sweep_index_to_voltage" + dim + ".dat";
        // Opening with trunc empties a table left by an earlier run; no heading is written here,
        // and the run stops if the file can't be opened.
        result_stream f(directoryfileexist::native_path(name), std::ios::trunc);
        f.stop_unless_open("main");
    }
}

} // namespace

// Expects outer_sweep_head to have advanced the temperature or alloy content for this step
// already, since the profile, strain, bands and densities below are rebuilt from those run-wide
// values.
void set_up_outer_step(outer_sweep_state& s, int step) {
    // Stays empty without a sweep, so the output routines can tell a single run from step 0 of a
    // sweep.
    const std::optional<int> numbered = s.outer_sweep_l ? std::optional<int>(step) : std::nullopt;
    const std::string outdir = output_directory();
    // A temperature sweep takes precedence when both sweeps are switched on, as in
    // prepare_outer_sweep; the alloy profile then gets no step number.
    const bool alloy_sweep = s.outer_sweep_l && !gp::temperaturesweepl;

    profiles::alloy_profile_out(outdir, alloy_sweep ? numbered : std::nullopt);
    material_data_block_two::setup_temperature();

    module_out_in::out_in(numbered);
    out::print({"main: Output of material parameters finished. ($output-material)"});

    out::print({"main: Now calculate strain."});
    mod_set_strain::set_strain(numbered);

    // The quantum regions are set up once and kept, as end_outer_step doesn't release them.
    if (step == 0) {
        out::print({"main: Now setup quantum cluster."});
        quantumregionsetup::setup_quantumregion();
        profiles::quantum_grid_out(outdir);
    }

    mod_read_bound_states::read_bound_states();
    mod_get_special_densities::get_special_densities_input();
    mod_calc_special_dens1d::init_dens_to_quantreg();

    out::print({"main: Now generate new band structure of strained heterostructure."});
    mod_new_band_struc::gen_new_band_struc();

    // The material grid points alike, found once for the four set-ups.
    const auto groups = material_data_block_two::find_material_groups();
    material_data_block_two::setup_dielectricity(groups);
    out::print({"main: Setup dielectricity done."});
    material_data_block_two::setup_bandedge(groups);
    out::print({"main: Setup band edge done."});
    material_data_block_two::setup_nonparabolicities(groups);
    out::print({"main: Setup nonparabolicities done."});
    // This call takes a plain integer, so a run without a sweep passes 0, the same as the first
    // step of a sweep.
    material_data_block_two::setup_densityofstates(numbered.value_or(0), groups);
    out::print({"main: Setup density of states done."});

    // Doping from the previous step is freed before it is set up again. Step 0 has none to free,
    // and end_outer_step leaves it allocated.
    if (s.outer_sweep_l && step > 0) material_data_block_three::deallocate_doping();
    material_data_block_three::setup_doping();
    out::print({"main: Setup doping done."});
    profiles::doping_profile_out(outdir);

    mod_defineinterfacestates::defineinterfacestates();
    out::print({"main: Setup interface states done."});
    mod_check_electrolyte::check_electrolyte();
    out::print({"main: Check electrolyte (or graphene) done."});
    profiles::electrolyte_profile_out(outdir);

    if (step == 0) mod_allocate_one::allocate_one();

    out::print({"main: Get for each grid point the intrinsic density (bulk)."});
    mod_get_intrinsic_dens::getintrinsicdensity();
    out::print({});

    // Starts the timing that get_cpu_time reports below, so the two calls must stay around the
    // charge set-up and its output.
    test_time::initialize_cpu_time();
    material_data_block_four::setup_pyroelectricity();
    material_data_block_four::setup_piezoelectricity();
    material_data_block_four::interface_to_poisson_clstr();
    if (co::piezo_out_l) out_routines::density_output("pz", co::density_directory_out, numbered);
    if (co::pyro_out_l) out_routines::density_output("py", co::density_directory_out, numbered);
    if (co::piezo_out_l || co::pyro_out_l) out::print({"main: Output of piezo (and pyro) charges done."});
    test_time::get_cpu_time("Time for piezo (and pyro) charges:");

    allocate_quantum_states::allocate_quantum_states_sg();
    mod_setup_kp_parameters::setup_kp_parameters(numbered);
    mod_allocate_quantum_states_kp::allocate_quantum_states_kp();
    mod_check_optics::checkoptics();
    mod_get_control_cbr::get_control_cbr();

    if (fc::raw_kp_eigenstates_inl) {
        out::print({"main: Read in k.p eigenstates."});
        // A raw-sweep-index of -1 means that no index was chosen, and the reader then receives an
        // empty optional instead of a number.
        std::optional<int> index;
        if (fc::raw_sweep_index != -1) {
            out::print({"main: raw-sweep-index = ", fc::raw_sweep_index});
            index = fc::raw_sweep_index;
        }
        read_in_unformatted::read_kp(fc::raw_directory_in, index);
    }
    mod_fermi_manually::setfermilevelsmanually();

    starting_potential();

    // The cluster count fixes the sizes for this step: ncl densities, but ncl + 2 headers because
    // of the sweep index and the total.
    const int ncl = region_clusters_on_grid();
    if (any_integrated_density()) {
        s.dens_outv.assign(static_cast<std::size_t>(ncl), 0.0);
        s.header1cv = integrated_density_headers(ncl);
        s.dens_out_created = true;
    }
    s.iv_filename_c = std::string(trim(co::current_directory_out)) + "IV_characteristics" +
                      std::string(trim(dimension::dimensionc));
    // Adding the step number gives each outer step its own current-voltage file; otherwise the
    // steps share one name.
    if (co::sweep_iv_out && s.outer_sweep_l)
        s.iv_filename_c += "_sweep" + zero_padded_integer::int_to_char999(step);
    s.iv_first_call_l = true;
    // Has to follow the filling of header1cv above, from which the column lines are written.
    if (step == 0) create_step_files(s);
}

namespace {

// Undoes the per-step part of set_up_outer_step after the voltage loops have finished with it. The
// solar-cell evaluation runs first, before any of the step's data are released.
void end_outer_step(outer_sweep_state& s) {
    mod_solar_cell::solarcellfeatures();
    if (s.dens_out_created) {
        s.dens_outv.clear();
        s.header1cv.clear();
        s.dens_out_created = false;
    }
    gitter::electrolyte_presentm = {};
    release_field_free_copies();
    material_data_block_two::deallocatebandedgesetup();
    mod_calc_special_dens1d::deallocatedotlayer();
}

} // namespace

namespace {

// Lines of the starting-potential conflict.
[[noreturn]] void two_potential_sources() {
    for (const char* l :
         {"Error main: You specified that you want to read in the",
          "            electrostatic potential. There are two options:",
          "               $simulation-flow-control", "                raw-potential-in = yes         or",
          "               $import-data-on-material-grid", "                    potential-in = yes",
          "            You specified both of them.",
          "            This is not possible. You have to choose only one option."})
        out::print({l});
    stop();
}

} // namespace

// The order of the tests sets the precedence: a zero potential wins over both file sources, and
// the built-in potential is computed when no other source is chosen. The conflict between the two
// file sources is therefore reported only if the zero potential is off.
void starting_potential() {
    auto& phiv = potentials::phiv;
    if (control_numeric::zeropotentiall) {
        phiv.fill(0.0);
        out::print({"main: Setting electrostatic potential to zero."});
    } else if (mod_import_data::import_potential_datal) {
        if (fc::raw_pot_inl) two_potential_sources();
        out::line(" main: Electrostatic potential imported from file and interpolated onto simulation grid.");
        // Column 1 holds one value per unknown, as phiv does.
        const auto& imported = mod_import_data::potential_datam;
        // Copies no more than both arrays can hold. An unallocated import counts as length 0, so
        // phiv then keeps its present values, as do any elements beyond the imported length.
        const std::size_t n =
            std::min(static_cast<std::size_t>(imported.allocated() ? imported.extent(1) : 0), phiv.size());
        std::copy_n(imported.begin(), n, phiv.begin());
        mod_import_data::potential_datam.deallocate();
        out::print({"Warning main: How shall we treat the built-in potential in this case?"});
    } else if (fc::raw_pot_inl) {
        std::optional<int> index;
        if (fc::raw_sweep_index != -1) {
            out::print({"main: raw-sweep-index = ", fc::raw_sweep_index});
            index = fc::raw_sweep_index;
        }
        read_in_unformatted::read_potentials(fc::raw_directory_in, fc::raw_pot_inl, fc::raw_fermi_inl, index);
    } else {
        mod_poisson_block::calcbuiltinpotential("cl");
        // The "qm" pass comes after the "cl" pass and is left out whenever the CBR calculation is
        // on, even if it was requested.
        if (control_numeric::calcbuiltinpot_qm_l && !control_cbr::calculatecbr_l)
            mod_poisson_block::calcbuiltinpotential("qm");
        if (co::raw_pot_out)
            save_data_unformatted::save_potentials(co::raw_directory_out, co::raw_pot_out, co::raw_ferm_out);
    }
}

// Takes the highest cluster number on the grid as the count, so entries 1, 3, 0, 2 give 3.
// Negative entries alone give 0.
int region_clusters_on_grid() {
    const auto& b = mod_belongs_to_cluster::belongs_to_cluster;
    if (b.empty()) return 0;
    return std::max(0, *std::max_element(b.begin(), b.end()));
}

std::vector<std::string> integrated_density_headers(int ncl) {
    // Pads to 12 characters but never shortens: "sweep_index" has 11 and gains one blank, while a
    // longer text keeps its full length.
    auto padded = [](std::string t) {
        t.resize(std::max<std::size_t>(t.size(), 12), ' ');
        return t;
    };
    std::vector<std::string> h;
    h.push_back(padded("sweep_index"));
    for (int c = 1; c <= ncl; ++c)
        h.push_back(padded("Cl_" + zero_padded_integer::int_to_char999(c)));
    h.push_back(padded("Total"));
    return h;
}

namespace {

// Number (from 1) of the first constant alloy profile whose sweep is
// active; the alloy input sets the sweep switch only when one is.
int swept_constant_profile() {
    // If several profiles are active, the first one is used and the others keep their content. The
    // result counts from 1, so callers subtract 1 to index the array.
    const auto& p = mod_para_constant::para_constant;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i].sweep_activel) return static_cast<int>(i) + 1;
    out::print({"Error main: Alloy sweep without a constant alloy profile whose sweep is active."});
    stop();
}

} // namespace

// The step count excludes the starting value: 2 steps of 50 from 300 give three passes, at 300,
// 350 and 400. Without a sweep it stays 0, which still gives one pass.
outer_sweep_state prepare_outer_sweep() {
    outer_sweep_state s;
    namespace pc = mod_para_constant;
    if (gp::temperaturesweepl || pc::alloysweepl) {
        sweeps::getsweeptype(s.sweeptypec, s.sweep_info_l);
        if (gp::temperaturesweepl) {
            s.number_of_outer_steps = gp::temperaturesweepnumberofsteps;
        } else {
            s.number_of_outer_steps = pc::alloysweepnumberofsteps;
            s.swept_alloy_function = swept_constant_profile();
        }
        s.outer_sweep_l = true;
    }
    return s;
}

// Must run before set_up_outer_step. Step 0 leaves the input values unchanged, so the first pass
// uses them as given.
void outer_sweep_head(outer_sweep_state& s, int step) {
    if (!s.outer_sweep_l) return;
    const bool temperature = gp::temperaturesweepl;
    const std::string outdir = output_directory();
    const std::string kind(trim(s.sweeptypec));
    const std::string dim(trim(dimension::dimensionc));
    if (step == 0) {
        s.swept_temperature = gp::lattice_temp;
        if (temperature) {
            sweep_table = open_table(outdir + "sweep_" + kind + dim + ".dat");
            sweep_dos_table = open_table(outdir + "sweep_" + kind + "_DOS_Nc_Nv" + dim + ".dat");
        }
        if (control_montecarlo::scatteringsimplel) write_mobility_header();
    } else if (temperature) {
        // Adding to gp::lattice_temp itself would build on a value that setup_temperature may have
        // raised. With an input of 2, a step size of 3 and a lowest temperature of, say, 4, the
        // steps give 4, 5, 8 instead of 4, 7, 10.
        s.swept_temperature += gp::temperaturesweepstepsize;
        gp::lattice_temp = s.swept_temperature;
    } else {
        s.swept_alloy_function = swept_constant_profile();
        // The increment is added in place and accumulates: from 0.1 with 0.05 per step, step 3
        // works with 0.25. Calling the head twice for one step would advance the content twice.
        mod_para_constant::para_constant[static_cast<std::size_t>(s.swept_alloy_function - 1)].xalloy +=
            mod_para_constant::alloysweepconcstep;
    }
    const std::string stars(69, '*');
    out::line(" ");
    out::line(" main: " + stars);
    out::write("(A,I7,A,A,A)", {" Outer sweep: OuterSweepStep = ", step, " (", kind, " sweep)"});
    if (!temperature) {
        out::write("(A)", {"       Setup of alloy concentration done for alloy concentration sweep step."});
        out::write(
            "(A,F9.3,A)",
            {"       alloy concentration = ",
             mod_para_constant::para_constant[static_cast<std::size_t>(s.swept_alloy_function - 1)].xalloy,
             " "});
    }
    out::line("       " + stars);
    out::line(" ");
}

// The caller gets a borrowed pointer and must test it for null. It becomes invalid once
// outer_sweep closes the table, so it shouldn't be kept beyond the sweep.
result_stream* temperature_sweep_table() {
    return sweep_table.get();
}
result_stream* temperature_sweep_dos_table() {
    return sweep_dos_table.get();
}

void outer_sweep() {
    outer_sweep_state s = prepare_outer_sweep();
    // The upper bound is inclusive because step 0 is the unchanged input.
    for (int step = 0; step <= s.number_of_outer_steps; ++step) {
        outer_sweep_head(s, step);
        set_up_outer_step(s, step);
        voltage_sweep_loops(s, step);
        end_outer_step(s);
    }
    // Destroying the streams closes the tables, and both accessors return nullptr from here on.
    sweep_table.reset();
    sweep_dos_table.reset();
}

} // namespace sq3::main_program
