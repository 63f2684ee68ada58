// The voltage sweep of the NEGF mode: at each bias point a first pass, then
// outer iterations of Poisson solve, set-up pass, contacts and an inner
// cycle of self-energies and Green's functions until the density has
// converged between outer iterations; then the bias point's outputs, a line
// of the current-voltage file and the next voltage.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/blocks.hpp"
#include "green/contact_models.hpp"
#include "green/correlation_output.hpp"
#include "green/energy_dependent_mass.hpp"
#include "green/first_order_born.hpp"
#include "green/gain_output.hpp"
#include "green/global_variables.hpp"
#include "green/initialisation.hpp"
#include "green/input_driver_mod.hpp"
#include "green/mod_scattered_green.hpp"
#include "green/negf_checkpoint.hpp"
#include "green/negf_current.hpp"
#include "green/negf_density.hpp"
#include "green/negf_files.hpp"
#include "green/negf_loop_services.hpp"
#include "green/negf_transmission.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/poissolve.hpp"
#include "green/scattering_rate.hpp"
#include "green/spectral_output.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "numerical_library/timetest.hpp"

#include <string>
#include <vector>

namespace sq3::mod_scattered_green {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
namespace vs = voltage_sweep;

// The entries are matched to the members of loop_services by position alone. Many share the
// signature void(), so two of them swapped would still compile and the sweep would call the wrong
// routine; a new member needs its entry at the same place here.
constexpr loop_services own{
    subroutines::get_intmass,
    subroutines::initialisation,
    blocks::get_green,
    subroutines::get_density,
    blocks::getselfenergies,
    subroutines::first_order_born,
    subroutines::get_current,
    subroutines::scattering_rate,
    subroutines::correlation,
    subroutines::outputquasifermilevel,
    subroutines::spectralfunction_ldos,
    subroutines::progress_continue2,
    subroutines::progress_saver2,
    poissonsolver::poissolve,
    blocks::contact_model,
    furtheroutput,
    subroutines::gettransmission,
    subroutines::calculateandoutputgain,
    subroutines::clean_up,
};

// The working copy that the sweep calls through; `own` stays constant so that reset() has
// something to restore from.
loop_services installed = own;

void reset() {
    installed = own;
}
const run_state::registrar registered{reset};

const std::string dash_frame(" ----------------------------------------------");
const std::string star_line(52, '*');

// The contact model of contact_typec; in the outer iteration an unknown
// type stops the run, in the inner cycle it (and "R") calls no model.
void dispatch_contacts(double voltage, bool outer) {
    const loop_services& s = installed;
    const char type = gv::contact_typec;
    out::print({dash_frame});
    switch (type) {
    case 'D':
        out::print({" Using direct contacts, or entropic contacts."});
        s.contacts("get_direct_bulk_contacts", voltage);
        break;
    case 'I':
        out::print({outer ? " Using inirect contacts." : " Using indirect contacts."});
        s.contacts("get_indirect_bulk_contacts", voltage);
        break;
    case 'L':
        out::print({" Using laser contacts."});
        s.contacts("get_laser_contacts", voltage);
        break;
    case 'P':
        out::print({" Using periodic contacts."});
        s.contacts("get_laser_contacts3", voltage);
        break;
    case 'R':
        // This model is applied once per outer iteration. In the inner cycle the case only prints
        // the frame, and the contacts stay as the outer call left them.
        if (outer) {
            out::print({" Using real periodic contacts."});
            s.contacts("get_real_barrier_contacts", voltage);
        }
        break;
    default:
        if (outer) {
            out::print({"Error scattered_green: contact_typeC ill-defined. contact_typeC = ", type});
            stop();
        }
    }
    out::print({dash_frame});
}

void create_with_header(const std::string& name, const char* header) {
    result_stream f = negf_files::replace_file(name);
    // A null header leaves the file empty, which still removes the contents of an earlier run.
    if (header) f << header << '\n';
}

// Starts the convergence files of one bias point and sets the counters that go with them back to
// 0, so that the numbering begins afresh at each voltage. It has to run before the first density
// or Poisson step of the bias point, or rows of that step would be lost when the files are
// replaced.
void step_files(const std::string& nnn) {
    const std::string& c = gv::convergencedirectoryc;
    create_with_header(c + "minimum_conduction_band_edge_ind" + nnn + ".dat",
                       " ConvergencyCounter  MIN(E_c)[eV]");
    gv::min_pot_convergencycounter = 0;
    create_with_header(c + "convergence_density_ind" + nnn + ".dat",
                       " ConvergencyCounter  density_convergence  Delta_density");
    gv::convergencycounter = 0;
    create_with_header(c + "convergence_density_temp_ind" + nnn + ".dat",
                       " ConvergencyCounter_temp  density_convergence  Delta_density");
    gv::convergencycounter_temp = 0;
    create_with_header(c + "screening_length_Debye_ind" + nnn + ".dat", nullptr);
    create_with_header(c + "screening_length_Lindhard_ind" + nnn + ".dat", nullptr);
    create_with_header(gv::greendirectoryc + gv::greendirectorycontactc + "poisson_slope_ind" + nnn + ".dat",
                       " PoissonSlopeCounter  poisson_slope[kV/cm]");
    gv::poissonslopecounter = 0;
}

// A period below 1 switches its periodic action off.
bool every(int counter, int period) {
    // The period is tested first, which also keeps a period of 0 out of the modulo. Period 3 acts
    // at counters 3, 6, 9; counter 0 would count as a hit too, so callers that start from 0 add
    // their own lower bound.
    return period >= 1 && counter % period == 0;
}

void inner_cycle(int step, double voltage) {
    const loop_services& s = installed;
    gv::cycle_counter = 0;
    bool inner_conv = false;
    const double c = gv::density_convergence;
    // The pass limit depends on how far the density still is from convergence, as left by the last
    // density step. With scatter_limit = 1, a value of 0.5 takes the first limit, 0.05 the second
    // and 0.005 the third; a value exactly on a bound falls to the next one.
    if (c > 0.1 * nc::scatter_limit)
        nc::max_cycle_counter = at1(nc::max_cycle_counterv, 1);
    else if (c > 0.01 * nc::scatter_limit)
        nc::max_cycle_counter = at1(nc::max_cycle_counterv, 2);
    else
        nc::max_cycle_counter = at1(nc::max_cycle_counterv, 3);
    for (const std::string& l :
         {std::string(" "), star_line, std::string(" Inner cycle..."), star_line, std::string(" ")})
        out::print({l});
    for (;;) {
        // With the Poisson equation solved, the cycle ends on convergence or after twice as many
        // passes as there have been outer iterations: at poisson_counter = 3 that is 6. Early
        // potentials are thus not iterated to the end. Without the Poisson equation inner_conv is
        // ignored, and only the limits of the next line apply.
        if ((inner_conv || gv::cycle_counter >= 2 * gv::poisson_counter) && gv::solvepoissonequationl) break;
        // Both tests stand before the increment, so cycle_counter is the number of finished
        // passes: a limit of 5 gives five passes, a limit of 0 none. A ballistic run stops after
        // two.
        if (gv::cycle_counter >= nc::max_cycle_counter || (gv::ballisticl && gv::cycle_counter >= 2)) break;
        ++gv::cycle_counter;
        out::print({star_line});
        out::print({" Inner cycle: cycle_counter = ", gv::cycle_counter});
        out::print({star_line});
        out::print({"Get self-energies."});
        // The self-energies are renewed before the solve so that the Green's functions of this
        // pass see them; the density and current that follow then belong to the new Green's
        // functions.
        s.getselfenergies();
        out::print({"Call scattering rate..."});
        s.scattering_rate();
        // Only the first contact_scat passes renew the contacts: with 2, passes 1 and 2 do and
        // later ones keep the last result. With 0 the outer iteration skips its contact call as
        // well.
        if (gv::contact_scat >= gv::cycle_counter) dispatch_contacts(voltage, false);
        out::print({"Get new Green's functions."});
        s.get_green(step, &inner_conv);
        out::print({"     get_green:      inner_convL = ", inner_conv});
        out::print({"Get the electron density due to the Green's functions."});
        // The flag given to get_green is handed on here, and the test at the top of the loop sees
        // it as it stands after this call.
        s.get_density(step, std::nullopt, &inner_conv);
        out::print({"     get_density:    inner_convL = ", inner_conv});
        if (gv::outputquasifermilevell) s.outputquasifermilevel();
        // `voltage` carries the opposite sign of the applied bias; wherever the bias is printed,
        // stored or passed on as such, it is negated.
        s.get_current(step, -voltage);
        out::print({"CALL SpectralFunction_LDOS... (i.e. output local density of states)."});
        s.spectralfunction_ldos(step);
        if (gv::correlationfunctionoutputl) s.correlation();
        if (gv::outputquasifermilevell) s.outputquasifermilevel();
    }
    for (const std::string& l :
         {star_line, std::string(" Inner cycle has finished."), star_line, std::string(" ")})
        out::print({l});
}

// The lesser Green's function at the middle in-plane energy and the highest
// total energy, for inspection.
void write_greenl_check() {
    // The name holds no step number, so each outer iteration replaces the file and the last one of
    // the sweep remains. Only the real part is written, one row per second index.
    result_stream f = negf_files::replace_file(gv::greendirectoryc + "test_greenL.mtx");
    const int nz = nc::nz;
    // With one in-plane point the middle one is that point.
    const int middle = std::max(1, nc::nez / 2);
    std::vector<fortran_format::item> row;
    for (int i = 1; i <= nz; ++i) {
        row.clear();
        for (int z = 1; z <= nz; ++z)
            row.emplace_back(gv::greenlt4(z, i, middle, nc::ne).real());
        negf_files::write_row(f, row);
    }
}

// What one bias point keeps between its outer iterations. The file name is held by reference, so
// the caller's string must outlive this object.
struct outer_state {
    const std::string& input_filename;
    bool filename_given;
    int step;
    // Once a restore has reported success, no further one is tried at this bias point; a second
    // would throw away the iterations made since. The next bias point starts with a new object and
    // may restore again.
    bool progress_restored = false;
};

// Runs one Poisson-to-density round and returns true once the density agrees between outer
// iterations. `voltage` is a reference because a checkpoint restore may replace it.
bool outer_iteration(outer_state& o, double& voltage) {
    const loop_services& s = installed;
    const std::string equals = std::string(" ").append(102, '=');
    out::print({" "});
    out::print({equals});
    out::print(
        {" Start main convergence loop that iterates Poisson equation, ... until overall convergence is "
         "achieved."});
    out::print({" This loop is indexed by 'poisson_counter'."});
    out::print({equals});
    // poisson_counter still holds the number of the finished iteration here, as it is raised
    // further down. With save_every_nth_iteration = 5 the first checkpoint action comes at the
    // start of the sixth iteration.
    if (gv::poisson_counter >= 2 && every(gv::poisson_counter, gv::save_every_nth_iteration)) {
        const double start = test_time::cpu_time_now();
        // The restore precedes the save, so that what is saved is the restored state and not the
        // one about to be dropped.
        if (!o.progress_restored) s.progress_continue2(voltage, o.progress_restored);
        s.progress_saver2(voltage);
        out::print({" writing progress to hard drive took ", test_time::cpu_time_now() - start, " [s]."});
    }
    out::write("(A,F12.6,A)", {" voltage = ", -voltage, " [V]"});
    // Keeps the density from which this iteration starts; the density steps below work on
    // densityv, and the outer convergence test needs the starting one back.
    std::vector<double> old(gv::densityv.begin(), gv::densityv.end());
    std::copy(old.begin(), old.end(), gv::old_densityv.begin());
    ++gv::poisson_counter;
    // Read before the Poisson solve, so that changed damping parameters already act in this
    // iteration.
    if (gv::readinputfileagainl) {
        out::print({"Reading in input file again. Looking for new damping parameters..."});
        input_driver_mod::input_start(o.input_filename, o.filename_given, 1, voltage, 1);
    }
    if (gv::solvepoissonequationl) {
        out::print({"Solving Poisson equation... poisson_counter = ", gv::poisson_counter});
        s.poissolve(voltage, o.step);
    }
    // The set-up pass of bias_point is repeated after the Poisson solve, so that the Green's
    // functions below are solved for the new potential.
    s.get_intmass();
    out::print({"Call initialisation..."});
    s.initialisation(o.step, voltage);
    if (gv::contact_scat >= 1) dispatch_contacts(voltage, true);
    // Uses the convergence of the previous density step. The switch goes one way: once the boost
    // is off, later outer iterations do not turn it on again here.
    if (gv::boostl && gv::density_convergence < gv::sc_boost_limit) {
        out::print({" "});
        out::print({"exact scattering - no scattering boost"});
        out::print({" "});
        gv::boostl = false;
    }
    // The first iteration makes a single solve with the self-energies left by the first pass of
    // bias_point; the inner cycle starts with the second iteration.
    if (gv::poisson_counter < 2) {
        out::print({"Get new Green's functions for poisson_counter = 1."});
        s.get_green(o.step, nullptr);
        out::print({"Get the electron density due to the Green's functions for poisson_counter = 1."});
        s.get_density(o.step, std::nullopt, nullptr);
    } else {
        inner_cycle(o.step, voltage);
        s.furtheroutput();
    }
    // Puts the starting density back, so that the density step with the outer switch measures the
    // change over the whole outer iteration. Without this it would compare with the last inner
    // pass, which may differ little even while the potential is still moving.
    std::copy(gv::old_densityv.begin(), gv::old_densityv.end(), gv::densityv.begin());
    bool outer_conv = false;
    out::print({"Get the electron density due to the Green's functions."});
    s.get_density(o.step, 1, &outer_conv);
    out::print({"            get_density: outer_convL = ", outer_conv});
    s.get_current(o.step, -voltage);
    write_greenl_check();
    if (every(gv::poisson_counter, gv::gainoutputevery_nth_iteration) && gv::gainl &&
        gv::poisson_counter >= 2)
        s.calculateandoutputgain(o.step);
    return outer_conv;
}

// Moves the swept contact's chemical potential by one step.
void next_voltage(double& voltage) {
    if (vs::numberofvoltagesweeps < 1 || !vs::voltagesweepv.front().sweepactivel) return;
    const auto& sweep = vs::voltagesweepv.front();
    if (sweep.poissonclusternumberv.empty() || sweep.stepsizev.empty()) return;
    // The sweep names its contact by Poisson cluster number; region 1 is the left contact and
    // region 2 the right. A number that fits neither leaves voltage and potentials as they are.
    const int cluster = static_cast<int>(sweep.poissonclusternumberv.front());
    const double dv = sweep.stepsizev.front();
    const auto& regions = mod_poisson_regions::poisson_regions;
    if (!regions.empty() && cluster == mod_poisson_regions::region(1).poisson_cluster_number) {
        // voltage moves together with muv(1) - muv(2). For a step of 0.05 from zero, the left
        // contact gives voltage = -0.05, a printed bias of 0.05 and a left potential lower by
        // 0.05.
        voltage -= dv;
        at1(pc::muv, 1) -= dv;
        out::print({"Voltage sweep of left contact: applied bias = ", static_cast<float>(-voltage), " [V]"});
    } else if (regions.size() >= 2 && cluster == mod_poisson_regions::region(2).poisson_cluster_number) {
        // Lowering the right potential raises muv(1) - muv(2), hence the opposite sign: a step of
        // 0.05 from zero gives voltage = 0.05 and a printed bias of -0.05.
        voltage += dv;
        at1(pc::muv, 2) -= dv;
        out::print({"Voltage sweep of right contact: applied bias = ", static_cast<float>(-voltage), " [V]"});
    }
}

void bias_point(const std::string& input_filename, bool filename_given, int step, double& voltage) {
    const loop_services& s = installed;
    const std::string dashes(56, '-');
    out::print({" "});
    out::print({dashes});
    out::print({" voltage sweep step no. = ", step});
    out::print({" applied bias           = ", -voltage, " [V]"});
    out::print({" chemical potential (Fermi level) of the leads:"});
    out::print({" left  contact:     E_F = ", at1(pc::muv, 1), " [eV]"});
    out::print({" right contact:     E_F = ", at1(pc::muv, 2), " [eV]"});
    out::print({dashes});
    outer_state o{input_filename, filename_given, step};
    step_files(zero_padded_integer::int_to_char999(step));
    // Must be 0 before the iterations start: outer_iteration tells its first round by this
    // counter, and the pass limit of the inner cycle grows with it.
    gv::poisson_counter = 0;
    gv::cycle_counter = 0;

    // First pass without a Poisson solve: it supplies the density and self-energies on which the
    // first outer iteration builds.
    s.get_intmass();
    out::print({"Call initialisation..."});
    s.initialisation(step, voltage);
    out::print({"Get new Green's functions."});
    s.get_green(step, nullptr);
    out::print({"Get the electron density due to the Green's functions."});
    bool discarded = false;
    s.get_density(step, std::nullopt, &discarded);
    out::print({"Get self-energies."});
    s.getselfenergies();
    // This branch does not return, so with the first-order Born switch a sweep gets no further
    // than its first bias point and no outer iteration is run.
    if (gv::first_order_bornl) {
        const std::string line44(44, '-');
        out::print({line44});
        out::print({"Applying the first order Born approximation!"});
        out::print({line44});
        s.first_order_born();
        out::print({"Getting new density."});
        s.get_density(step, std::nullopt, nullptr);
        out::print({"Getting new current."});
        s.get_current(step, -voltage);
        out::print({"Finished."});
        // The program ends here by design: the current-voltage file is
        // closed, the files written so far stay.
        if (iv_characteristics.is_open()) iv_characteristics.close();
        stop_normal();
    }
    out::print({"Call scattering rate..."});
    s.scattering_rate();
    if (gv::correlationfunctionoutputl) s.correlation();

    // The work is in the condition; the loop ends when an iteration reports outer convergence.
    while (!outer_iteration(o, voltage)) {
    }

    if (gv::calculatetransmissionl) {
        out::print({"Print out transmission coefficient T(E) as a function of energy."});
        out::print({"Note: E is the 'Ez' grid ('grid_points_in_Ez')."});
        s.gettransmission(step, voltage);
    }
    out::print({"Call scattering rate..."});
    s.scattering_rate();
    if (gv::gainl && gv::solvepoissonequationl) s.calculateandoutputgain(step);
    // Written before the voltage moves on, so the row pairs this bias with its own current and
    // potential drop between the first and last grid point. After a restore the row and the next
    // step continue from the restored voltage.
    negf_files::write_row(iv_characteristics,
                          {-voltage, gv::aver_current, gv::potentialv(1) - gv::potentialv(nc::nz)});
    next_voltage(voltage);
}

} // namespace

// Hands out the table itself, not a copy. The sweep's functions hold references to it, so a
// replaced entry takes effect at the next call, even within a running sweep.
loop_services& services() {
    return installed;
}

void negf_voltage_loop(const std::string& input_filename, bool filename_given, double& voltage) {
    int steps = 0;
    if (vs::numberofvoltagesweeps >= 1 && vs::voltagesweepv.front().sweepactivel)
        steps = vs::voltagesweepv.front().numberofsteps;
    // The starting voltage counts as step 0: 4 steps give five bias points, and without an active
    // sweep there is one. The voltage is also moved after the last point, so the caller gets it
    // back one step further.
    for (int step = 0; step <= steps; ++step)
        bias_point(input_filename, filename_given, step, voltage);

    installed.clean_up();
    release_run();
    out::print({"the program ran ", test_time::cpu_time_now() - start_cpu_seconds, "seconds"});
    // Both tick values are converted before the division, which keeps the fraction: 2500 ticks at
    // 1000 per second give 2.5 seconds.
    const double wall = static_cast<double>(test_time::system_ticks_now() - start_wall_ticks) /
                        static_cast<double>(test_time::system_tick_rate());
    out::print({"the program ran ", wall, "real-time seconds"});
}

} // namespace sq3::mod_scattered_green
