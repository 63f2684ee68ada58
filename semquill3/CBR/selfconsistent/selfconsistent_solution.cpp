/*
 * Steps the gate voltage of a built-in double-gate transistor and, at each step, alternates
 * open-system CBR solves with Newton solves of the Poisson equation until the two agree. Control
 * runs from the device set-up through the bias loop into the outer iteration, which can also serve
 * the program's general Poisson block on the simulation grid. The parts communicate through shared
 * namespace state: the steering parameters, the lead records and the common arrays. The set-up
 * must therefore be complete before the bias loop starts, and a first CBR solve must precede the
 * first outer iteration.
 */
#include "CBR/selfconsistent/selfconsistent_solution.hpp"

#include "CBR/calc_cbr_states.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"
#include "CBR/selfconsistent/device_setup.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "CBR/selfconsistent/dgfet_files.hpp"
#include "CBR/selfconsistent/input_output.hpp"
#include "CBR/selfconsistent/newton_own.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/newton/mod_newton2.hpp"
#include "numerical_library/newton/mod_newton_cbr.hpp"
#include "output/field_text.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_sg_pois_pece.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace sq3::mod_selfconsistent_solution {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace dc = device_constants_cbr_example;
namespace sp = stearing_parameters;
namespace nr = mod_newton_routines;

// The current files of the run in progress (open only during
// selfconsistent_solution).
field_text::text_file* current_file = nullptr;
// Both pointers refer to local objects of selfconsistent_solution and own nothing, so they have to
// be null again before that function is left. The outer iteration tests this one before it writes.
field_text::text_file* convergence_file = nullptr;

} // namespace

// Each pass keeps the old iterate, lets Newton update xv in place and then judges the change. In
// device mode xv starts from zero at every bias step and Newton itself reports convergence through
// first_met. In Poisson mode xv starts from phiv and the change over the whole pass is measured
// instead.
bool getselfconsistentpotential(int step, int mode) {
    const bool device = mode != 0;
    // The limit is kept in the shared parameters because selfconsistent_solution quotes it in its
    // message after this function has returned.
    sp::cbr_poisson_iteration = device ? 10 : 20;
    sp::abs_error = 1e-8;
    const int n = device ? cm::devicegridpoints : gitter::lengvecv;
    std::vector<double> xv(static_cast<std::size_t>(n), 0.0), dxv(xv), previous(xv);
    if (!device) {
        std::copy(potentials::phiv.begin(), potentials::phiv.end(), xv.begin());
        previous = xv;
    }
    const int maxls = control_numeric::newtonmaxlinesearchsteps;
    const double stpmax = control_numeric::nonlinpoissonstepmax2d;
    const int limit = sp::cbr_poisson_iteration;
    bool converged = false;
    for (int it = 1; it <= limit; ++it) {
        out::print({"CBR_Poisson_iteration = ", it});
        sp::sweep_index = it;
        previous = xv;
        if (!device) {
            // potv_old must take the iterate before Newton overwrites xv, since the residual below
            // compares the two. It is reallocated only when the grid size has changed.
            auto& old = pass_over_mod::potv_old;
            if (old.size() != xv.size()) old.allocate({n}, 0.0);
            std::copy(xv.begin(), xv.end(), old.begin());
            // The first pass makes no CBR solve here, so it relies on the states the caller
            // already has for the starting potential. Later passes recompute the states and then
            // the density at the updated xv.
            if (it > 1) {
                calc_cbr_states_mod::calc_cbr_states(xv, step);
                mod_cbr_routine::cbr_routine(step);
            }
            bool check = false;
            int iter = 20;
            mod_newton2::newton2(xv, check, iter, maxls, stpmax, sp::abs_error,
                                 routines_sg_pois_pece::calc_fct_newt_sg_pois,
                                 routines_sg_pois_pece::newton_corr_sg_pois);
        }
        bool first_met = false;
        if (device) {
            bool check = false;
            int iter = 20;
            // The last argument is zero on the first pass, so calculate_function evaluates its
            // residual without a new CBR solve and uses the LDOS left by the previous one. For
            // bias step 1 that is the solve made in selfconsistent_solution.
            mod_newton_cbr::newton2_cbr(xv, check, iter, maxls, stpmax, sp::abs_error, nr::calculate_function,
                                        nr::newton_correction_precor, nr::calculate_function_precor,
                                        first_met, it > 1 ? 1 : 0);
            mod_input_output::plot_data(step);
        }
        // dxv is the shift over this whole pass, not over a single Newton step; the
        // exchange-correlation update predicts its density from it.
        for (std::size_t k = 0; k < xv.size(); ++k)
            dxv[k] = xv[k] - previous[k];
        if (device) {
            // This comes before the convergence test, so the exchange-correlation potentials also
            // take in the shift of the final pass.
            nr::getexchangecorrelationpotential(dxv);
            if (first_met) {
                converged = true;
                break;
            }
        } else {
            const double r = generalmath::getresidual(xv, pass_over_mod::potv_old.flat());
            out::write("(A,I8,A,I8)", {" Schroedinger-Poisson iteration ", it, " of ", limit});
            out::write("(A,ES15.5,A,ES15.5)", {" achieved precision = ", r, ", required = ", sp::abs_error});
            if (r < sp::abs_error) {
                converged = true;
                break;
            }
            if (it == limit) out::print({"Maximum number of iterations exceeded."});
        }
        // The new value is set at the end of a pass and so first counts in the next one. Device
        // mode ends at 10 passes, so there only the step test can apply: bias step 2 runs its
        // first pass with the old value and the second with 0.7.
        if (it > 10 || step > 1) sp::omega_exco = 0.7;
        // A converged pass has already left the loop, so this file receives the current of the
        // unconverged passes only; the caller writes the final current of the bias step.
        if (device && convergence_file) writecurrent(*convergence_file);
    }
    if (!device) {
        // The caller continues from the last iterate.
        std::copy(xv.begin(), xv.end(), potentials::phiv.begin());
        // Only Poisson mode ends the run here. Device mode returns false, and its caller carries
        // on with the next bias step.
        if (!converged)
            stop("Error GetSelfConsistentPotential: the CBR-Poisson iteration did not converge within " +
                 std::to_string(limit) + " iterations (bias step " + std::to_string(step) + ").");
    }
    return converged;
}

// Prepares the start state in a fixed order: lead potentials, device potential,
// exchange-correlation potentials, first CBR solve. The bias steps then build on one another,
// because each begins with the LDOS left by the one before. A failed step is remembered in the
// result but does not end the loop.
bool selfconsistent_solution() {
    field_text::text_file charge(dgfet_files::in_directory("CBR_selfconsistent_net_charge.dat"),
                                 "Selfconsistent_solution");
    field_text::text_file current(dgfet_files::in_directory("CBR_selfconsistent_current.dat"),
                                  "Selfconsistent_solution");
    field_text::text_file convergence(dgfet_files::in_directory("CBR_selfconsistent_current_convergence.dat"),
                                      "Selfconsistent_solution");
    nr::set_net_charge_file(&charge);
    current_file = &current;
    convergence_file = &convergence;
    // Clears the shared pointers to the three local files. It has to run on the normal and on the
    // throwing path, otherwise the pointers would outlive the files, which close themselves at the
    // end of the scope.
    const auto close = [&] {
        nr::set_net_charge_file(nullptr);
        current_file = convergence_file = nullptr;
    };
    bool all_converged = true;
    try {
        for (int l = 1; l <= cc::num_leads; ++l)
            cm::lead(l).chemical_potential = 0.0;
        cm::lead(1).chemical_potential = -sp::bias;
        // The set-up has already called setup_potential once; it is repeated here from a cleared
        // potential, after the lead potentials of this run are in place.
        std::fill(dc::pot.begin(), dc::pot.end(), 0.0);
        out::print({"Selfconsistent_solution: Call setup potential."});
        device_setup_routines::setup_potential();
        out::print({"Selfconsistent_solution: Call GetExchangeCorrelationInitial."});
        // No CBR density exists yet, so the first exchange-correlation potentials come from the
        // doping.
        nr::getexchangecorrelationinitial();
        out::print({"Selfconsistent_solution: Call CBR routine."});
        mod_cbr_routine_dgfet::cbr_routine_dgfet();
        mod_input_output::write_data_unformatted(1);
        out::print({"Selfconsistent_solution: Done write out data"});
        for (int s = 0; s < sp::number_of_voltage_steps; ++s) {
            // Leads 3 and 4 share the gate value. With start 0, bias 0 and step -0.1, s = 0, 1, 2
            // would give 0, -0.1 and -0.2; the single step chosen in setup_device runs at 0.
            const double v = sp::starting_voltage - sp::bias + s * sp::voltage_step;
            cm::lead(3).chemical_potential = v;
            cm::lead(4).chemical_potential = v;
            if (!getselfconsistentpotential(s + 1, 1)) {
                all_converged = false;
                out::print({"Error Selfconsistent_solution: bias step ", s + 1, " did not converge within ",
                            sp::cbr_poisson_iteration, " outer iterations."});
            }
            writecurrent(current);
            mod_input_output::plot_data(s + 1);
        }
    } catch (...) {
        close();
        throw;
    }
    close();
    return all_converged;
}

} // namespace sq3::mod_selfconsistent_solution

namespace sq3::mod_cbr_dgfet {

// Fixes the grid size and constants before the arrays are allocated, and builds the Poisson matrix
// last because it needs the permittivities of the material grid.
void setup_device() {
    namespace cc = control_cbr;
    namespace cm = cbr_mod;
    namespace dc = device_constants_cbr_example;
    namespace sp = stearing_parameters;
    // The gate voltage goes to leads 3 and 4 and the bias to lead 1.
    if (cc::num_leads != 4)
        stop("Error CBR_DGFET: num-leads = " + std::to_string(cc::num_leads) +
             ", but the double-gate device needs 4 leads (the gate voltage is applied to leads 3 and 4).");
    dc::n_x = 61;
    dc::n_y = 191;
    const int nmax = dc::n_x * dc::n_y;
    out::print({"CBR: number of points in x direction:  N_x = ", dc::n_x});
    out::print({"CBR: number of points in y direction:  N_y = ", dc::n_y});
    out::print({"CBR: total number of grid points in device = N_x * N_y = ", nmax});
    // A different point count is reported as an error but does not stop the run: the count is
    // replaced by 61 * 191 = 11651 before the arrays are allocated.
    if (cm::devicegridpoints != nmax) {
        out::print({"Error CBR_example: Nmax /= DeviceGridPoints"});
        out::print({"Nmax             = ", nmax});
        out::print({"DeviceGridPoints = ", cm::devicegridpoints});
        out::print({"N_x              = ", dc::n_x});
        out::print({"N_y              = ", dc::n_y});
        cm::devicegridpoints = nmax;
        out::print({"DeviceGridPoints set manually to Nmax: DeviceGridPoints = ", cm::devicegridpoints});
    }
    // 6.25 is the square of the 2.5 Angstrom grid spacing. The leads receive the same spacing
    // below as 2.5e-10, so the two values have to change together.
    device_constants::u0x = derived_constants::h2b2m_evaa2 / 6.25;
    device_constants::u0y = derived_constants::h2b2m_evaa2 / 6.25;
    // The thermal energy scales linearly from 0.025 at 300 K; 150 K gives 0.0125.
    device_constants::kbt = physical_data::temperaturev / 300.0 * 0.025;
    device_constants::epsilon_dk = mod_physical_constants::vacuum_permeability /
                                   std::abs(mod_physical_constants::electron_charge) / 1e10;
    common_arrays::allocatecommonarrays();
    leads::allocateleads();

    // The steering values from here on are fixed in the code and overwrite whatever the shared
    // variables held before.
    sp::bias = 0.0;
    sp::starting_voltage = 0.0;
    cc::num_eigenvectors_used.deallocate();
    cc::num_eigenvectors_used.allocate({3});
    cc::num_eigenvectors_used(1) = 200;
    cc::num_eigenvectors_used(2) = 400;
    cc::num_eigenvectors_used(3) = 400;
    sp::voltage_step = -0.1;
    sp::number_of_voltage_steps = 1;
    sp::bound_state_threshold = 0.1;
    sp::bound_state_offset = 1e-5;
    out::print({"Input BIAS ", sp::bias});
    out::print({"Starting_voltage=", sp::starting_voltage});
    out::print({"Voltage_step=", sp::voltage_step});
    out::print({"Number_of_voltage_steps=", sp::number_of_voltage_steps});
    out::print({"bound_state_threshold = ", sp::bound_state_threshold});
    out::print({"bound_state_offset   = ", sp::bound_state_offset});
    sp::omega_exco = 1.0;
    sp::omega_bstates = 0.0;
    sp::bstate_predictor = 1;
    out::print({"Using relaxation of bound state using omega_Bstates=", sp::omega_bstates});
    const bool ex = control_numeric::xc_exchangel, co = control_numeric::xc_correlationl;
    if (ex || co) {
        out::print({ex && co ? "Self-consistent CBR: Using exchange-correlation potentials in LDA."
                    : ex     ? "Self-consistent CBR: Using exchange potential in LDA."
                             : "Self-consistent CBR: Using correlation potential in LDA."});
        // Spin polarization is forced off as soon as one of the two potentials is on; without
        // either, the switch keeps its value.
        control_numeric::xc_polarizedl = false;
        out::print({"                     XC_polarizedL = ", control_numeric::xc_polarizedl,
                    " (i.e. LDA and not LSDA)"});
    } else {
        out::print({"Self-consistent CBR: Using Hartree potential only."});
    }
    sp::optional_output = true;
    sp::ignoreboundstatesl = false;
    out::print({"CBR_DGFET: Bound states are taken into account."});
    out::print({"CBR_DGFET: Setup leads."});
    device_setup_routines::setup_leads();
    // The potential table is sized by each lead's number of contact points, so this loop has to
    // follow setup_leads.
    for (int l = 1; l <= cc::num_leads; ++l) {
        auto& lead = cm::lead(l);
        lead.grid_spacing() = 2.5e-10;
        cm::renew(lead.lead_potentialm, {lead.num_contact_points, 3}, "CBR_DGFET", "lead_potentialM");
    }
    out::print({"CBR_DGFET: Setup material grid."});
    device_setup_routines::setup_material_grid();
    out::print({"CBR_DGFET: Setup doping."});
    device_setup_routines::setup_doping();
    out::print({"CBR_DGFET: Setup potential."});
    device_setup_routines::setup_potential();
    out::print({"CBR_DGFET: Setup Poisson matrix."});
    mod_poisson::setup_poisson();
}

// The clock is read before the set-up, so the reported CPU time includes it.
void cbr_dgfet() {
    const std::clock_t start = std::clock();
    setup_device();
    run_on_device(start);
}

void run_on_device(std::clock_t start) {
    namespace cc = control_cbr;
    namespace cm = cbr_mod;
    out::print({"CBR_DGFET: Start selfconsistent calculation."});
    const bool converged = mod_selfconsistent_solution::selfconsistent_solution();
    out::print({"Selfconsistent_solution finished after ",
                static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC), " seconds"});
    // The lead tables are released before the convergence result is examined, so a run that ends
    // with an error status frees them too.
    leads::couplingm.deallocate();
    for (int l = 1; l <= cc::num_leads; ++l) {
        cm::lead(l).contact_to_gridv().deallocate();
        cm::lead(l).lead_potentialm.deallocate();
    }
    if (!converged) {
        out::print(
            {"Error CBR_DGFET: the self-consistent potential did not converge (see the bias steps above)."});
        stop();
    }
}

} // namespace sq3::mod_cbr_dgfet
