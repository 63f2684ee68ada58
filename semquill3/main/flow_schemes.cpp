/*
 * Runs one simulation mode for the present sweep step, picked by the integer
 * flow_control::control_scheme. Four group functions are asked in turn, each a switch over its own
 * scheme numbers that reports whether it recognised the number; the first that does ends the
 * search, and a number refused by all four stops the run. The modes share the global potentials,
 * the flag poisson_control::classl, which a mode sets before the solver it calls, and the surface
 * charge kept here between steps. The result tells the sweep loops whether the step's output
 * follows or the rest of the step is skipped.
 */
#include "main/flow_schemes.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/calc_cbr_states.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_example.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/kp/cbr_multi_band.hpp"
#include "CBR/selfconsistent/selfconsistent_solution.hpp"
#include "MonteCarlo/montecarlo.hpp"
#include "bio/mod_gassensor.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "current_block/current_block.hpp"
#include "current_poisson/current_poisson.hpp"
#include "densities/mod_get_intrinsic_dens.hpp"
#include "electronic_structure/TightBinding/Cinchel/main_cinchel.hpp"
#include "electronic_structure/TightBinding/Cinchel/main_cinchel_bulk.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/allbulk_cinchel.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/allsl_cinchel.hpp"
#include "electronic_structure/TightBinding/tight_binding.hpp"
#include "electronic_structure/TightBinding/tight_binding/frenkel.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "electronic_structure/TightBinding/tight_binding/mbeflux.hpp"
#include "electronic_structure/TightBinding/tight_binding/raman.hpp"
#include "electronic_structure/TightBinding/tight_binding/reflectivity.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "green/mod_scattered_green.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/parameters.hpp"
#include "main/driver_modes.hpp"
#include "main/setup_services.hpp"
#include "optics/optical_absorption1d.hpp"
#include "output/control_output.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "poisson_block/poisson_control.hpp"
#include "profiles/atomic_positions.hpp"
#include "profiles/mod_output.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/main_spin.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>

namespace sq3::main_program {

namespace {

namespace fc = flow_control;
namespace pc = poisson_control;

// The surface charge that the gas-sensor mode hands on from step to step.
double surface_charge = 0.0;

// Gives run_state a way to put the charge back to its starting value, so that the steps of a new
// run need not begin with the charge left by an earlier one.
void reset() {
    surface_charge = 0.0;
}
// The constructor of this namespace-scope object hands reset over, so no function has to do it. A
// further variable kept between steps in this file needs its own line in reset.
const run_state::registrar registered{reset};

void say(const char* text) {
    out::print({text});
}

// The flag has to be stored before poisson_block, which takes no argument for it. It is not
// restored afterwards, so whatever follows in the same mode sees the value set here; mode 6
// therefore lowers it by hand between its classical Poisson solve and its eigenstates.
void poisson_step(bool classical, const char* message) {
    pc::classl = classical;
    say(message);
    mod_poisson_block::poisson_block();
}

// Modes 200 (superlattice) and 222 (bulk): the integrated tight-binding
// program, when switched on, first writes its input files with the
// converter, then runs on them; each file it needs must exist.
void integrated_tight_binding(bool superlattice) {
    namespace cc = mod_cinchel_control;
    // Three switches act together: with cinchell off nothing happens, call_rashba2cinchell runs
    // the converter and call_cinchell runs the solver. With only the converter on, the function
    // ends at the second check, after the conversion.
    if (!cc::cinchell) return;
    if (cc::call_rashba2cinchell) {
        if (superlattice) {
            say("main: Special feature: Rashba ==> Cinchel (superlattice)");
            mod_rashba2cinchel::rashba2cinchel();
        } else {
            say("main: Special feature: Rashba ==> Cinchel (bulk)");
            mod_rashbabulk2cinchel::rashbabulk2cinchel();
        }
    }
    if (!cc::call_cinchell) return;
    say(superlattice ? "main: Special feature:            Cinchel (superlattice)"
                     : "main: Special feature:            Cinchel (bulk)");
    // After a conversion, the second and third files below are taken from tightbindingdirectoryc,
    // otherwise from the input directory. The states file comes from the input directory in both
    // cases.
    const std::string& directory =
        cc::call_rashba2cinchell ? cc::tightbindingdirectoryc : cc::tightbindinginputdirectoryc;
    // The order matters, because both solver calls below pass these entries by index.
    const std::string files[] = {
        directoryfileexist::join_path(cc::tightbindinginputdirectoryc, cc::filenamestatesc),
        directoryfileexist::join_path(directory, cc::filenamecinchelc),
        directoryfileexist::join_path(directory, cc::filename_k_vectorsc)};
    // The length tested is that of the joined path, directory included, and it is tested before
    // the file is looked for.
    for (const std::string& f : files) {
        // A cut name would open another file.
        if (f.size() > cc::path_width) {
            out::print({"Error main: the file name is longer than 987 characters: " + f});
            stop();
        }
        directoryfileexist::fileexistread(f);
    }
    // The bulk solver takes no model name, and it takes numberofbandfermienergy where the
    // superlattice solver takes numberofbandforpsi and numberofbandstoplot. Both argument lists
    // are filled by position, so the two calls must be kept in step with their own parameter types
    // separately.
    if (!superlattice) {
        cinchel::cinchel_bulk({cc::tightbindingdirectoryc, files[0], files[1], files[2], cc::tbdebuglevel,
                               cc::calculateonlylatticel ? 1 : 0, cc::outputhamiltonianc,
                               cc::calculate_k_derivativesc, cc::cincheloption, cc::numberofbandfermienergy});
        return;
    }
    cinchel::cinchel({cc::tightbindingdirectoryc, cc::tightbindingmodelc, files[0], files[1], files[2],
                      cc::tbdebuglevel, cc::calculateonlylatticel ? 1 : 0, cc::outputhamiltonianc,
                      cc::calculate_k_derivativesc, cc::cincheloption, cc::numberofbandforpsi,
                      cc::numberofbandstoplot});
}

// The eigenstates at the present potential; k.p states read back stay as
// read, and the single-band states, which no raw file holds, are solved.
void eigenstate_step(const char* message) {
    say(message);
    mod_calculate_eigenstates::calculate_states_of_the_step(potentials::phiv.flat());
}

// Does not set classl itself: its two callers raise the flag first, mode 1 directly and mode 4
// through poisson_step.
void classical_current(int sweep_step) {
    say("main: Calculate current classically.");
    say("main: Solve Poisson and current equations self-consistently.");
    mod_current_poisson::current_poisson(sweep_step);
}

// Modes 2 and 3 call this after their own solve, so that both calculations follow the solution of
// the present step.
void optics_and_montecarlo() {
    mod_optical_absorption1d::calculateoptics();
    mod_montecarlo::montecarlo();
}

// Has to come before the eigenstates or the CBR states of the step, since both are computed from
// potentials::phiv.
void read_back_potentials(int sweep_step) {
    read_in_unformatted::read_potentials(fc::raw_directory_in, fc::raw_pot_inl, fc::raw_fermi_inl,
                                         sweep_step);
}

// The allocation, the states and the transport of the contact-block reduction.
// With cbr_density the density calculations that follow take the CBR density.
void cbr_step(int sweep_step, bool cbr_density = false) {
    // The allocation comes first, then the states in the present potential, then the transport.
    // The flag returncbrdensityl goes up only between the last two calls. This function never
    // lowers it, so a call with cbr_density false leaves the flag as it was.
    say("main: Calculate CBR");
    allocate_cbr_mod::allocate_cbr();
    calc_cbr_states_mod::calc_cbr_states(potentials::phiv.flat(), sweep_step);
    if (cbr_density) control_cbr::returncbrdensityl = true;
    cbr_routine(sweep_step);
}

// Flow scheme 10 with "self-consistent-CBR": the Poisson equation with the
// CBR density and zero-field boundaries.
void self_consistent_cbr(int sweep_step) {
    say("main: Self-consistent CBR calculation.");
    // Only step 0 computes the built-in potential here; a later step prints a message and computes
    // none.
    if (sweep_step != 0)
        say("main: Using built-in potential, i.e. nonequilibrium calculation.");
    else
        mod_poisson_block::calcbuiltinpotential("qm");
    // Set before the Poisson solve. That solve is called directly and not through poisson_step, so
    // classl keeps the false that mode 10 gave it.
    pc::built_inl = true;
    say("built_inL = .TRUE.");
    say("Zero-field boundary condition for Poisson equation (self-consistent CBR).");
    say("Built-in potential, i.e. nonequilibrium calculation, is ignored.");
    mod_poisson_block::poisson_block();
}

} // namespace

// In a voltage sweep with steps 0 to 4 only step 0 passes the test, and steps 1 to 4 keep the
// built-in potential as it is; in a doping sweep all five pass. The copy has to precede the
// density call, which takes builtinpotentialv and not phiv. The target must hold at least as many
// values as phiv, since std::copy checks no bounds.
void refresh_built_in(int sweep_step) {
    if (sweep_step == 0 || mod_para_doping_func::dopingsweepl) {
        std::copy(potentials::phiv.begin(), potentials::phiv.end(), potentials::builtinpotentialv.begin());
        mod_get_intrinsic_dens::get_dens_intrinsicv(potentials::builtinpotentialv.flat());
    }
}

bool active_current_test() {
    return mod_current_cluster_grid_points::any_active_current_cluster();
}

namespace {

// Modes 0 to 9: the Poisson, Schroedinger and current equations of the
// device in the orders the modes name. False for a scheme of another group.
bool device_equation_mode(int scheme, int& sweep_step) {
    switch (scheme) {
    case 0:
        say("main: Do nothing.");
        break;
    case 1:
        // The flag must be up before classical_current, which leaves it alone. The poisson_step
        // that follows lowers it again, so the mode ends with classl false whether or not a
        // current was solved.
        pc::classl = true;
        if (active_current_test()) classical_current(sweep_step);
        poisson_step(false, "main: Calculate nonlinear Schroedinger-Poisson equation.");
        break;
    case 2:
        // Tested before any solve, so an input that combines the two ends at once instead of after
        // a long calculation.
        if (control_cbr::calculatecbr_l)
            stop("CBR not implemented for flow-scheme = 2. Try flow-scheme = 10 instead.");
        poisson_step(false, "main: Calculate nonlinear Schroedinger-Poisson equation.");
        if (sweep_step == 0 || mod_para_doping_func::dopingsweepl)
            mod_get_intrinsic_dens::get_dens_intrinsicv(potentials::builtinpotentialv.flat());
        // The Poisson solve above comes before the coupled iteration. Without an active cluster
        // its result stands, and the optics below work with that.
        if (active_current_test()) {
            say("main: Solve Poisson, Schroedinger and current equations self-consistently.");
            mod_current_poisson::current_poisson(sweep_step);
        }
        optics_and_montecarlo();
        if (global_variables_spin::negf_spintronicsl) green_2d::green_2d_spin();
        break;
    case 3:
        // There is no Poisson solve in this mode: the states are found in whatever potential phiv
        // holds when the step begins.
        pc::classl = false;
        eigenstate_step("main: Calculate eigenstates (Schroedinger equation).");
        optics_and_montecarlo();
        break;
    case 4:
        poisson_step(true, "main: Calculate nonlinear Poisson equation (no quantum mechanics!).");
        if (active_current_test()) {
            classical_current(sweep_step);
            say("main: Finished: Calculate current classically (current_poisson).");
            out::print({"main:           sweep_step = ", sweep_step});
        }
        break;
    case 5:
        // Mode 0 leaves classl as it finds it, while this mode lowers it for whatever follows in
        // the step.
        pc::classl = false;
        say("main: Do nothing.");
        break;
    case 6:
        poisson_step(true, "main: Calculate nonlinear Poisson equation.");
        pc::classl = false;
        eigenstate_step("main: Calculate eigenstates (Schroedinger equation).");
        break;
    case 7:
        poisson_step(false, "main: Calculate nonlinear Poisson as specified in input.");
        break;
    case 8:
        poisson_step(false, "main: Calculate nonlinear Poisson as specified in input.");
        if (active_current_test()) {
            say("main: Solves current problem for fixed potential, results are new quasi-Fermi levels.");
            // The current equations are solved in the potential just found, with no return to the
            // Poisson equation. Mode 9 begins with the same Poisson solve but then iterates the
            // equations together.
            current_block::solve_current_problem();
        }
        break;
    case 9:
        poisson_step(false, "main: Calculate nonlinear Poisson as specified in input.");
        if (active_current_test()) {
            say("main: Calculate current, Poisson and Schroedinger equation self-consistently.");
            // The name is trimmed first, since a blank-padded "2D" would not compare equal. Any
            // other value takes the else branch.
            if (fortran_text::trim(dimension::dimensionc) == "2D")
                mod_current_poisson2d::current_poisson_sg2d(sweep_step);
            else
                mod_current_poisson::current_poisson(sweep_step);
        }
        break;
    default:
        // Tells run_flow_scheme to ask the next group. Mode 0 still returns true, because doing
        // nothing is a recognised mode.
        return false;
    }
    return true;
}

// Modes 10 to 19: transmission by the contact-block reduction, the
// temperature series and tables, and the states and currents of potentials
// read back. Mode 11 runs its series, which ends the run (its call does not
// return, so it never goes on as mode 12); mode 17 runs its example, then
// goes on as mode 18. Modes 12, 15 and 16 read the potentials back only where
// the input switches the read-back on ("raw-potential-in").
bool cbr_and_read_back_mode(int scheme, int& sweep_step, std::optional<int> outer_step) {
    switch (scheme) {
    case 10:
        say("main: Transmission via CBR");
        // With the CBR switch off this mode prints its title and solves nothing, whereas mode 700
        // stops with an error in the same situation.
        if (control_cbr::calculatecbr_l) {
            pc::classl = false;
            cbr_step(sweep_step, true);
            if (control_cbr::selfconsistentcbr_l) self_consistent_cbr(sweep_step);
            say("main: ************ DONE CBR *************");
        }
        break;
    case 11:
        temperature_series(sweep_step); // ends the run
    case 12:
        say("main: CBR");
        pc::classl = false;
        read_back_potentials(sweep_step);
        // The CBR chain runs here without the density flag, unlike in mode 10. With CBR off the
        // ordinary eigenstates take its place.
        if (control_cbr::calculatecbr_l)
            cbr_step(sweep_step);
        else
            eigenstate_step("main: Calculate eigenstates as specified in input.");
        break;
    case 13:
    case 14:
    case 130:
    case 140:
        // The four schemes share one call and are told apart by the number passed on. Without an
        // outer step the index handed over is 0.
        temperature_table_step(scheme, sweep_step, outer_step.value_or(0));
        break;
    case 15:
    case 16:
        say("main: Current based on quantum-mechanical density.");
        pc::classl = false;
        read_back_potentials(sweep_step);
        eigenstate_step("main: Calculate eigenstates as specified in input.");
        // Modes 15 and 16 are alike up to here; only 16 goes on to the current problem, and only
        // with an active cluster.
        if (scheme == 16 && active_current_test()) {
            say("main: Solves current problem for fixed potential, results are new quasi-Fermi levels.");
            current_block::solve_current_problem();
        }
        break;
    case 17:
        mod_cbr_example::cbr_example();
    case 18:
        // Raised before the call that follows; mode 17 reaches this line too, after its example.
        device_constants_cbr_example::cbr_dgfet_l = true;
        mod_cbr_dgfet::cbr_dgfet();
        break;
    case 19:
        mod_cbr_example::cbr_example3d(sweep_step);
        break;
    default:
        return false;
    }
    return true;
}

// Modes 20 to 50: potentials with a field, electrolytes, NEGF and the gas
// sensor. Nothing for a scheme of another group.
std::optional<mode_outcome> field_electrolyte_negf_mode(int scheme, int& sweep_step, int first_loop_steps,
                                                        int first_loop_index, std::span<double> dens_outv) {
    switch (scheme) {
    case 20:
    case 21:
        potential_with_field(scheme, sweep_step);
        break;
    case 30:
    case 32:
    case 33:
        electrolyte_mode(scheme, sweep_step, dens_outv);
        break;
    case 40:
    case 41:
        // The NEGF mode runs the steps of the first voltage sweep itself, from
        // the contact voltages of its first pass: later passes of that loop
        // would repeat the whole sweep from shifted voltages, so they skip the
        // mode and the step output.
        if (first_loop_steps > 0 && first_loop_index > 0) {
            say("main: NEGF: this step of the first voltage sweep was solved by the NEGF voltage sweep.");
            return mode_outcome::skip_step;
        }
        pc::classl = false;
        // Mode 40 takes the potential as it stands and solves only the states in it; mode 41 first
        // solves the Poisson equation with classl false.
        if (scheme == 40)
            eigenstate_step("main: Calculate eigenstates (Schroedinger equation).");
        else
            poisson_step(false, "main: Calculate nonlinear Schroedinger-Poisson equation.");
        // Written here, before the NEGF code, because with a first loop of several steps the mode
        // returns skip_step below and the step's usual output would not follow.
        mod_output::output(sweep_step);
        for (const char* l :
             {" ", "==================================================", "Executing NEGF code...",
              "==================================================", " "})
            say(l);
        {
            // The NEGF input is read again from the input file the run started
            // with; each reading resets the parser's copy of the name.
            const std::string input_file = parameters::input_filename_newc;
            mod_scattered_green::scattered_green(input_file, parameters::input_filename_presentl);
        }
        // With a first loop of several steps the rest of the step is skipped.
        if (first_loop_steps > 0) return mode_outcome::skip_step;
        break;
    case 45:
        if (global_variables_spin::negf_spintronicsl) green_2d::green_2d_spin();
        break;
    case 50:
        say("main: ");
        poisson_step(false, "main: Calculate nonlinear Poisson as specified in input.");
        // Taken from the Poisson result before the coupled current iteration below can change the
        // potential.
        refresh_built_in(sweep_step);
        if (active_current_test()) {
            say("main: Calculate current as specified in input.");
            say("main: Solves current and Poisson equation self-consistently.");
            mod_current_poisson::current_poisson(sweep_step);
        }
        // The argument lives at file level and so outlasts this call, which makes the result of a
        // step depend on the steps before it and on their order.
        mod_gassensor::gassensor(surface_charge);
        break;
    default:
        // An empty result means that the scheme belongs to another group. It must stay distinct
        // from skip_step, which is the answer of a recognised mode.
        return std::nullopt;
    }
    return mode_outcome::continue_step;
}

// Modes 60 to 1100: tight binding, multi-band CBR devices, material and
// post-processing output, and the special features; several end the run.
bool tight_binding_and_special_mode(int scheme, int& sweep_step) {
    switch (scheme) {
    case 60:
        tightbinding::bulktightbinding(control_output::kp_directory_out);
        break;
    case 91:
        mod_cbr_multi_band::cbr_multi_band("ZeroPotential");
        break;
    case 92:
        mod_cbr_multi_band::cbr_multi_band("Tshaped21");
        break;
    case 93:
        mod_cbr_multi_band::cbr_multi_band("Tshaped41");
        break;
    case 100:
        outputmaterialparameters();
        break;
    case 111:
        mod_output::outputpostprocessing(sweep_step);
        say("main: Special feature: Output of post-processing of results done.");
        say("main: Program ends successfully.");
        // There is no break after this call: the code relies on stop_normal not returning, since
        // control would otherwise run into the tight-binding case below.
        stop_normal();
    case 200:
    case 222:
        integrated_tight_binding(scheme == 200);
        break;
    case 230:
        say("flow-scheme = 230: NOT TESTED YET!!!!!!!!!!!");
        pc::classl = false;
        say("Do Tight Binding.");
        out_routines::atomic_positions_out();
        break;
    case 700:
        say("main: Transmission via CBR");
        pc::classl = false;
        // The only break of this case sits inside the branch. With CBR off, control drops to the
        // messages and to stop(), which must not return, or the Fermi-level modes below would run.
        if (control_cbr::calculatecbr_l) {
            cbr_step(sweep_step);
            say("main: ************ DONE CBR *************");
            break;
        }
        say("Error main: Transmission calculation with CBR method.");
        say("Please switch on CBR: calculate-CBR = yes.");
        stop();
    case 702:
    case 703:
    case 704:
        fermi_level_mode(scheme, sweep_step);
        break;
    case 710:
        external_sweep_cbr(sweep_step);
        break;
    case 1000:
        say("main: Calculate MBE flux profile.");
        mbeflux::calculatembe_flux();
        break;
    // Modes 1001, 1002 and 1100 do one calculation and end the run in the first step that reaches
    // them, so later sweep steps and the step output do not take place.
    case 1001:
        mod_raman::raman();
        stop_normal();
    case 1002:
        mod_reflectivity::reflectivity();
        say("Reflectivity finished.");
        stop_normal();
    case 1100:
        frenkel::exciton_transfer();
        say("Frenkel: exciton_transfer finished.");
        stop_normal();
    default:
        return false;
    }
    return true;
}

} // namespace

// The groups hold disjoint sets of numbers, so the order of asking does not change the result, but
// a new number must be added to one group only. Scheme 45, for example, is refused by the first
// two groups and answered by the third with continue_step, while 999 is refused by all four and
// reaches the error.
mode_outcome run_flow_scheme(int& sweep_step, std::optional<int> outer_step, int first_loop_steps,
                             int first_loop_index, std::span<double> dens_outv) {
    const int scheme = fc::control_scheme;
    if (device_equation_mode(scheme, sweep_step) || cbr_and_read_back_mode(scheme, sweep_step, outer_step))
        return mode_outcome::continue_step;
    if (const std::optional<mode_outcome> outcome =
            field_electrolyte_negf_mode(scheme, sweep_step, first_loop_steps, first_loop_index, dens_outv))
        return *outcome;
    if (tight_binding_and_special_mode(scheme, sweep_step)) return mode_outcome::continue_step;
    out::print({"Error main: This flow-scheme number is not implemented yet: ", scheme});
    // The place in the input is shown only when a positive line number was recorded; the run stops
    // either way.
    if (fc::control_scheme_line > 0)
        block_entries::place_lines(fc::control_scheme_line, "$simulation-flow-control", "flow-scheme",
                                   block_entries::labels::compact);
    stop();
}

} // namespace sq3::main_program
