/*
 * Solves the nonlinear Poisson equation for the global potential phiv in place and turns the way
 * the solve ended into an outcome. A shared driver picks the Newton variant by its configured name
 * and gives it matching callbacks for residual, correction and, where used, gradient. The
 * classical mode runs that driver once. The other mode repeats it in a loop: copy the potential to
 * potv_old, recompute the quantum states, let Newton correct the potential, compare the two. A
 * solve that does not converge is printed, counted and passed back, and the run goes on with the
 * potential reached.
 */
#include "poisson_block/nonlinear_poisson/mod_non_linear_poisson.hpp"

#include "CBR/calc_cbr_states.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/numeric_control.hpp"
#include "densities/special_densities/get_bound_states_1d.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/newton/mod_newton.hpp"
#include "numerical_library/newton/mod_newton2.hpp"
#include "numerical_library/newton/mod_newton3.hpp"
#include "numerical_library/timetest.hpp"
#include "output/out_avs.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/nonlinear_poisson/routines_sg_pois_pece.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_non_linear_poisson {

// Raised by report for a Newton solve that did not converge and once more by predictor_corrector
// when its iteration limit is reached, so one "fully" call can add several.
int unconverged_solves = 0;

void reset() {
    unconverged_solves = 0;
}

namespace {

const run_state::registrar registered{reset};

// Fixed constants of the Newton calls.
constexpr double alf = 1.0e-4;
// Factor on the residual tolerance that gives Newton-1 its second, smaller tolerance: 1e-6 becomes
// 1e-8.
constexpr double dtolmin = 0.01;

// Controls for one grid dimension. non_linear_poisson fills them by position from brace lists, so
// the order of the fields must match those lists.
struct settings {
    int iterations = 0;
    double stepmax = 0.0;
    std::string sp_problem;
    int precor_iterations = 0;
    double precor_residual = 0.0;
};

// The order of the tests decides the answer. Non-finite values come first, so that no solver
// status can pass off a NaN potential as converged. The check flag counts for Newton-1 alone and
// outranks the status: set together with a converged status it still gives local_minimum.
outcome classify(newton_common::status s, bool check, bool newton1) {
    const auto& phi = potentials::phiv;
    const bool finite = std::all_of(phi.begin(), phi.end(), [](double v) { return std::isfinite(v); });
    if (!finite) return outcome::not_finite;
    if (newton1 && check) return outcome::local_minimum;
    if (newton_common::converged(s)) return outcome::converged;
    if (s == newton_common::status::line_search_stalled) return outcome::stalled;
    return outcome::not_converged;
}

void report(outcome o) {
    switch (o) {
    case outcome::converged:
        // Returns before the counter below, which the other outcomes reach through their break.
        return;
    case outcome::local_minimum:
        out::line("Nonlinear Poisson-Newton method converged to a local minimum.");
        break;
    case outcome::not_converged:
        out::line("Nonlinear Poisson-Newton method did NOT converge within the iteration limit.");
        break;
    case outcome::stalled:
        out::line("Nonlinear Poisson-Newton method did NOT converge: the line search could not decrease the "
                  "residual.");
        break;
    case outcome::not_finite:
        out::line("Nonlinear Poisson-Newton method did NOT converge: the potential is not finite (NaN).");
        break;
    }
    ++unconverged_solves;
}

// The solvers test the residual F = A phi - b(phi) of the functional as it
// is; Newton-1 also gets its rounding floor, so that a solve whose
// tolerance lies below what rounding allows ends converged where its line
// search stalls at that floor.
outcome run_newton(const newton_common::residual& functional, const newton_common::correction& correction,
                   const newton_common::gradient& gradient, const settings& s, double tolerance) {
    // The solvers work on a span over phiv itself, so whatever they reach is already in the global
    // potential when they return, converged or not.
    const std::string& method = control_numeric::newtonmethodc;
    std::span<double> phi = potentials::phiv.flat();
    bool check = false;
    int limit = s.iterations;
    newton_common::status st = newton_common::status::not_converged;
    if (method == "Newton-1") {
        const auto floored =
            newton_common::with_floor(functional, routines_poisson_class::residual_noise, phi.size());
        // The functional and the floor are both taken from floored, so the floor belongs to the
        // residual the solver evaluates.
        st = mod_newton::newton(
            phi, check, limit, tolerance, tolerance * dtolmin, s.stepmax, alf, floored.functional, correction,
            gradient, system_specific_module::debuglevel > 0, floored.floor, mod_newton::floor_end::stall);
        return classify(st, check, true);
    }
    if (method == "Newton-2") {
        // Newton-2 and Newton-3 take no gradient and no noise floor, and their check flag is not
        // evaluated by classify.
        st = mod_newton2::newton2(phi, check, limit, control_numeric::newtonmaxlinesearchsteps, s.stepmax,
                                  tolerance, functional, correction);
        return classify(st, check, false);
    }
    if (method == "Newton-3") {
        st = mod_newton3::newton3(phi, check, limit, control_numeric::newtonmaxlinesearchsteps, tolerance,
                                  functional, correction);
        return classify(st, check, false);
    }
    return outcome::converged;
}

void newton_lines(int limit, double tolerance) {
    out::write("(A,I8)", {" Newton: Max. iterations (NonLinPoissonIterations) = ", limit});
    out::write("(A,ES15.5)", {" Newton: Tolerance       (NonLinPoissonResidual)   = ", tolerance});
}

// The potential of predictor-corrector iteration i, before its quantum step.
void write_iteration_potential(int i) {
    out_avs::write_debug_vector(potentials::phiv.flat(), "potential" + dimension::dimensionc + "_iter" +
                                                             zero_padded_integer::int_to_char999(i));
}

// Mode "fully": each iteration solves the quantum states at the present
// potential, then corrects the potential with one Newton solve whose
// densities are those states shifted by phi - potv_old, until the relative
// squared change of the potential falls below the required precision.
outcome predictor_corrector(const settings& s, double tolerance) {
    // References to the globals, not copies: the quantum callbacks of the Newton solve read the
    // old potential from pass_over_mod while the solver changes phi.
    auto& phi = potentials::phiv;
    auto& old = pass_over_mod::potv_old;
    try {
        old.allocate({gitter::lengvecv}, 0.0);
    } catch (const std::bad_alloc&) {
        out::line("Error in non_linear_poisson: Allocation failed.");
        stop();
    }
    // The self-consistent CBR compares the quasi-Fermi level its density
    // gives with the one before the first iteration.
    const bool cbr = control_cbr::selfconsistentcbr_l;
    std::vector<double> fermi_nv_old;
    if (cbr) fermi_nv_old.assign(fermi_level::fermi_nv.begin(), fermi_level::fermi_nv.end());
    out::line(" Solving Schroedinger-Poisson equation with predictor-corrector method.");
    // Lowered before the loop and, in one dimension, raised after the first get_em_all. That first
    // search therefore runs with 0 and the later ones with 1; in two and three dimensions it stays
    // 0 here.
    numeric_control::init_itjam = 0;
    out::write("(A,I8)", {" Max. iterations    (SchroedingerPoissonPreCorIter) = ", s.precor_iterations});
    out::write("(A,ES15.5)", {" Required precision (SchroedingPoissonPreCorResid)  = ", s.precor_residual});
    // Matters when no iteration runs. With a limit of 0 last stays converged while the local flag
    // stays false, and the function returns not_converged.
    outcome last = outcome::converged;
    bool converged = false;
    int iterations = 0;
    for (int i = 1; i <= s.precor_iterations; ++i) {
        iterations = i;
        if (system_specific_module::debuglevel > 2) write_iteration_potential(i);
        // Must precede both the quantum step and the Newton solve: the states are computed at this
        // potential, and Newton then overwrites phi while its densities still refer to the old
        // one.
        std::copy(phi.begin(), phi.end(), old.begin());
        if (cbr) {
            calc_cbr_states_mod::calc_cbr_states(phi.flat());
            mod_cbr_routine::cbr_routine();
        } else {
            mod_calculate_eigenstates::calculate_eigenstates(phi.flat());
        }
        test_time::initialize_cpu_time();
        if (module_common_masks::domain_dimension == 1) {
            get_bound_states_1d::get_em_all();
            numeric_control::init_itjam = 1;
        }
        newton_lines(s.iterations, tolerance);
        // The three callbacks form one set for the quantum densities; exchanging one for its
        // classical counterpart would pair a residual with a foreign Jacobian.
        last = run_newton(routines_sg_pois_pece::calc_fct_newt_sg_pois,
                          routines_sg_pois_pece::newton_corr_sg_pois,
                          routines_sg_pois_pece::calc_grad_newt_sg_pois, s, tolerance);
        // An inner solve that fails is counted but does not leave the loop; the next quantum step
        // starts from the potential it reached.
        report(last);
        // Measures what this one Newton solve changed, since old still holds the potential from
        // before it.
        const double precision = generalmath::getresidual(phi.flat(), old.flat());
        out::write("(A,I8,A,I8)", {" Schroedinger-Poisson iteration ", i, " of ", s.precor_iterations});
        out::write("(A,ES15.5,A,ES15.5)",
                   {" achieved precision = ", precision, ", required = ", s.precor_residual});
        if (cbr)
            out::write("(A,ES15.5)", {" achieved precision for Fermi level = ",
                                      generalmath::getresidual(fermi_level::fermi_nv.flat(), fermi_nv_old)});
        test_time::get_cpu_time("Time for Newton solver:");
        // The comparison is strict. An achieved precision equal to the required one asks for
        // another iteration, and so does a NaN, for which the comparison is false.
        if (s.precor_residual > precision) {
            converged = true;
            break;
        }
        if (i == s.precor_iterations) out::line("Maximum number of iterations exceeded.");
    }
    if (iterations > 0) {
        double deviation = 0.0;
        // old is overwritten only at the start of an iteration, so after the loop it still holds
        // the potential before the last one. A largest difference of 0.0025 V is printed as 2.5
        // mV.
        for (std::size_t k = 0; k < phi.size(); ++k)
            deviation = std::max(deviation, std::abs(phi.flat()[k] - old.flat()[k]));
        out::write("(A,ES15.5,A)", {" max. deviation of electrostatic potential in last iteration: ",
                                    deviation * 1000.0, " [mV]"});
        if (cbr) {
            double fermi_deviation = 0.0;
            for (std::size_t k = 0; k < fermi_nv_old.size(); ++k)
                fermi_deviation =
                    std::max(fermi_deviation, std::abs(fermi_level::fermi_nv.flat()[k] - fermi_nv_old[k]));
            // Dividing by the magnitude of the electron charge turns the stored energy into
            // electronvolts, and the factor 1000 into meV.
            out::write("(A,ES15.5,A)",
                       {" max. deviation of Fermi level             in last iteration: ",
                        fermi_deviation / std::abs(mod_physical_constants::electron_charge) * 1000.0,
                        " [meV]"});
        }
    } else {
        // No iteration ran, so no potential of a quantum solve exists to compare with.
        out::line(" max. deviation of electrostatic potential in last iteration: none (no iteration ran)");
    }
    // Has to happen before either return: the next "fully" call stops the program when it finds
    // potv_old still allocated.
    old.deallocate();
    if (!converged) {
        // The iteration limit was reached: the run goes on with the potential
        // reached, and ends saying that a solve did not converge.
        ++unconverged_solves;
        // If the last Newton solve converged but the potential was still moving, the answer is
        // not_converged; otherwise its own outcome, such as stalled, says more and is kept.
        return last == outcome::converged ? outcome::not_converged : last;
    }
    // Can differ from converged although the loop met its precision: a line search that stalls
    // without moving phi leaves a change of zero, which passes the test above.
    return last;
}

} // namespace

// Checks the mode and the state of the globals before anything is changed, then gathers the
// controls for the grid dimension and branches. Wrong input stops the program; failing to converge
// is returned.
outcome non_linear_poisson(std::string_view casec) {
    if (casec != "class" && casec != "fully") {
        out::line("Error non_linear_poisson: caseC not allowed.");
        stop();
    }
    if (!potentials::phiv.allocated()) {
        out::line("Error non_linear_poisson: phiV in MODULE potentials must be allocated.");
        stop();
    }
    if (static_cast<int>(potentials::phiv.size()) != gitter::lengvecv) {
        out::line("Error non_linear_poisson: phiV in MODULE potentials has wrong size.");
        stop();
    }
    // Checked for "fully" alone, because the classical solve does not use the old potential.
    if (casec == "fully" && pass_over_mod::potv_old.allocated()) {
        out::line(
            " Error non_linear_poisson ('fully'):  potV_old in MODULE pass_over_mod must not be associated "
            "when non_linear_poisson is called.");
        stop();
    }
    namespace cn = control_numeric;
    const int dim = module_common_masks::domain_dimension;
    settings s;
    switch (dim) {
    case 1:
        s = {cn::nonlinpoissoniterations1d, cn::nonlinpoissonstepmax1d, cn::schroedingerpoissonproblem1d,
             cn::schroedingerpoissonprecoriter1d, cn::schroedingpoissonprecorresid1d};
        break;
    case 2:
        s = {cn::nonlinpoissoniterations2d, cn::nonlinpoissonstepmax2d, cn::schroedingerpoissonproblem2d,
             cn::schroedingerpoissonprecoriter2d, cn::schroedingpoissonprecorresid2d};
        break;
    case 3:
        s = {cn::nonlinpoissoniterations3d, cn::nonlinpoissonstepmax3d, cn::schroedingerpoissonproblem3d,
             cn::schroedingerpoissonprecoriter3d, cn::schroedingpoissonprecorresid3d};
        break;
    default:
        out::line("Error non_linear_poisson: domain_dimension ill-defined.");
        stop();
    }
    // The Newton tolerance comes from its own getter and is not part of settings; both modes use
    // it.
    const double tolerance = getcontrols::getnonlinpoissonresidual(dim);
    out::line("");
    if (casec == "class") {
        test_time::initialize_cpu_time();
        out::line(" Solving nonlinear Poisson equation with Newton method.");
        newton_lines(s.iterations, tolerance);
        const outcome o = run_newton(routines_poisson_class::calc_fct_newt_non_lin_pois,
                                     routines_poisson_class::newton_corr_non_lin_pois,
                                     routines_poisson_class::calc_grad_newt_non_lin_pois, s, tolerance);
        report(o);
        test_time::get_cpu_time("Time for Newton solver:");
        return o;
    }
    std::string problem = s.sp_problem;
    // Strips trailing blanks so that "precor  " matches: the last other character is at 5 and
    // erasing starts at 6. For a blank string npos + 1 wraps to 0 and the whole text goes.
    problem.erase(problem.find_last_not_of(' ') + 1);
    if (problem == "newton") {
        out::line("Error non_linear_poisson: Schroedinger-Poisson with Newton not yet implemented.");
        stop();
    }
    if (problem != "precor") {
        out::line("SchroedingerPoissonProblemC =" + s.sp_problem);
        out::line("Error non_linear_poisson: SchroedingerPoissonProblem ill-defined.");
        stop();
    }
    return predictor_corrector(s, tolerance);
}

} // namespace sq3::mod_non_linear_poisson
