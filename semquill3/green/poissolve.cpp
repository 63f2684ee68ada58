/*
 * Takes one self-consistency step of the electrostatic potential: poissolve picks a damping level
 * from the density convergence, updates the boundary slope, runs a Newton solve and mixes its
 * result with the old potential. The work arrays exist only between the allocation at its start
 * and the release at its end, and the Newton iterate travels through currentvectorvp, which the
 * solvers share. The residual and matrix functions read the slope, the density and the old
 * potential from the global variables, so the slope must be set before the solve and potentialv
 * may change only after it. A solve that fails to converge is counted but does not end the step.
 */
#include "green/poissolve.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/newton_iterator.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/poisson_residual.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/newton/mod_newton2.hpp"
#include "numerical_library/newton/mod_newton3.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::poissonsolver {

// Incremented in poissolve when the solver reports no convergence; the potential of such a solve
// is still mixed in and written.
int unconverged_solves = 0;

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
namespace pm = poissonmatrixvariables;
namespace nv = newtoniteratorvariables;
namespace psn = poissonsolvernewton;

void reset() {
    unconverged_solves = 0;
}
const run_state::registrar registered{reset};

const std::string hyphens(76, '-');

// Damping level 1, 2 or 3 by the density convergence (strictly greater tests).
int damping_level() {
    // With a threshold of 1, a convergence of 0.5 gives level 1, exactly 0.1 gives level 2 and
    // exactly 0.01 gives level 3.
    const double d = gv::density_convergence;
    const double t = nc::poissondamping_threshold;
    if (d > 0.1 * t) return 1;
    if (d > 0.01 * t) return 2;
    return 3;
}

double mean_density() {
    double sum = 0.0;
    for (double n : gv::densityv)
        sum += n;
    return sum / nc::nz;
}

// The residual threshold of the method, printed.
double newton_threshold(const std::string& method) {
    double eps = 0.0;
    if (method == "Newton-2" || method == "Newton-3" || method == "Newton-4") {
        // These three methods take their threshold from the numeric controls; the others tie it to
        // the density, so it scales with the charge in the device.
        eps = getcontrols::getnonlinpoissonresidual(1);
    } else {
        eps = mean_density() * 1e-10;
        // A mean density of 1e-7 per cubic Angstrom would give 1e-17, which is raised to 1e-16 for
        // this method. The negated test also catches a NaN.
        if (method == "Newton-5" && !(eps >= 1e-16)) eps = 1e-16;
    }
    if (method == "Newton-2" || method == "Newton-3") {
        out::print({"Poisson: residual (epsnewton) = ", eps});
    } else {
        out::print({"Poisson: residual (epsnewton) = ", eps, " [Angstrom^-3]"});
        out::print({"         residual (epsnewton) = ", eps * 1e24 / 1e18, " [10^18 cm^-3]"});
    }
    return eps;
}

// Runs the reverse-communication iterator on the chosen residual pair;
// returns the performed iteration count, `converged` its outcome.
template <class Residual, class Step>
int run_iterator(int m, int maxls, double eps, Residual residual, Step step, bool& converged) {
    // The iterator evaluates nothing itself: it hands back an action and leaves its data in the
    // shared vectors. Action 2 asks for the residual at currentvectorvp, action 3 for the Newton
    // step from that vector and its residual, and any other value ends the loop, with 0 alone
    // counting as convergence.
    newton_iterator::iterator_init(nc::nz, m, maxls, eps);
    int action = 1;
    int count = 0;
    double achieved = 0.0;
    for (;;) {
        newton_iterator::iterator_run(action, system_specific_module::debuglevel, count, achieved);
        if (action == 2)
            residual(nv::currentvectorvp, nv::currentvaluevp);
        else if (action == 3)
            step(nv::gradientvp, nv::currentvectorvp, nv::currentvaluevp);
        else
            break;
    }
    out::print({" ==> achieved residual: ", achieved, " < ", eps});
    newton_iterator::iterator_deallocate();
    converged = action == 0;
    return count;
}

// The Newton solve of the chosen method from currentvectorvp; the result in
// currentvectorvp. Returns the performed iteration count.
int newton_solve(const std::string& method, double eps, bool& converged) {
    const int m = control_numeric::nonlinpoissoniterations1d;
    const int maxls = control_numeric::newtonmaxlinesearchsteps;
    if (method == "Newton-2" || method == "Newton-3") {
        bool check = false;
        // Goes in as the iteration limit and comes back as the number performed.
        int iter = m;
        const newton_common::residual f = psn::calculate_function;
        const newton_common::correction g = psn::calculate_gradient;
        const auto s = method == "Newton-2"
                           ? mod_newton2::newton2(nv::currentvectorvp, check, iter, maxls,
                                                  control_numeric::nonlinpoissonstepmax1d, eps, f, g)
                           : mod_newton3::newton3(nv::currentvectorvp, check, iter, maxls, eps, f, g);
        if (check) out::print({"Nonlinear Poisson-Newton method converged to a local minimum."});
        converged = newton_common::converged(s);
        return iter;
    }
    // This method pairs the residual divided by the local permittivity with the matrix scaled the
    // same way. The two functions must be exchanged together, since the plain pair carries the
    // factor scalepoisson instead.
    if (method == "Newton-7")
        return run_iterator(m, maxls, eps, psn::calculate_function_travelin, psn::calculate_gradient_travelin,
                            converged);
    return run_iterator(m, maxls, eps, psn::calculate_function, psn::calculate_gradient, converged);
}

void write_potential_files(int index) {
    const int nz = nc::nz;
    const std::string base = "potential_electrostatic_ind" + zero_padded_integer::int_to_char999(index);
    // The optional old-format file holds one column, the potential with its sign reversed; the
    // regular file holds position and unreversed potential.
    if (gv::originalnegfoutputl) {
        result_stream f = negf_files::replace_file(gv::greendirectoryc + base + "_old.dat", "poissolve");
        for (int i = 1; i <= nz; ++i)
            negf_files::write_row(f, {-gv::potentialv(i)});
    }
    result_stream f = negf_files::replace_file(gv::greendirectoryc + base + ".dat", "poissolve");
    for (int i = 1; i <= nz; ++i)
        negf_files::write_row(f, {nc::x_coordv(i), gv::potentialv(i)});
    f.close();
    out::write("(A,A,A)", {" Poisson: New electrostatic potential written to: ", base, ".dat"});
}

} // namespace

void allocatepoissonarrays() {
    const int nz = nc::nz;
    // The off-diagonals have one element less than the diagonal, as the tridiagonal solver
    // expects.
    const bool ok = pm::upv.allocate({nz - 1}) && pm::downv.allocate({nz - 1}) && pm::diagv.allocate({nz}) &&
                    pm::rightv.allocate({nz}) && pm::epsilonv.allocate({gv::dielec_eps0v.extent(1)});
    if (!ok) {
        out::print({"Error: Allocation failed. - poissolve"});
        stop();
    }
    // The profile is relative; the residual and the matrix need it multiplied by the dielectric
    // constant.
    for (int i = 1; i <= pm::epsilonv.extent(1); ++i)
        pm::epsilonv(i) = pc::dielectric_const * gv::dielec_eps0v(i);
    for (auto* v : {&nv::currentvectorvp, &nv::currentvaluevp, &nv::gradientvp})
        v->assign(static_cast<std::size_t>(nz), 0.0);
}

// Must run before the next allocatepoissonarrays, which stops the run on arrays still held.
void deallocatepoissonarrays() {
    for (auto* a : {&pm::upv, &pm::downv, &pm::diagv, &pm::rightv, &pm::epsilonv}) {
        if (!a->allocated()) {
            out::print({"Error deallocatepoissonarrays: array not allocated."});
            stop();
        }
        a->deallocate();
    }
    for (auto* v : {&nv::currentvectorvp, &nv::currentvaluevp, &nv::gradientvp})
        v->clear();
}

// The order of the tests matters: zero bias clears even a given slope, and a given slope holds
// only for contacts that are not entropic.
void determineboundaryconditions(double voltage, double slope_factor, int index) {
    const int nz = nc::nz;
    // A reference, so the branches change the global slope directly. Voltage rule by example: 0.1
    // V bias, no built-in potential, ends at 0 and 0.08 V, length 1000 Angstrom and factor 0.5
    // lower the slope by 0.02 / 1000 * 0.5 = 1e-5 V/Angstrom, or 1 kV/cm.
    double& s = gv::poisson_slope;
    constexpr const char* not_used = " Poisson-slope-damping not used.";
    if (voltage == 0.0) {
        out::write("(A)", {not_used});
        s = 0.0;
    } else if (gv::given_slopel && !gv::entropicl) {
        out::write("(A)", {not_used});
    } else if (!gv::entropicl) {
        // The voltage rule: the potential drop over the device follows the bias.
        s -= slope_factor * (voltage + gv::potentialv(1) - gv::potentialv(nz) + gv::built_in_potential) /
             nc::devicelength;
    } else if (gv::density_convergence > gv::slope_limit) {
        // While the density is still above slope_limit its end values do not steer the slope,
        // which stays as it was.
        out::write("(A,F16.9,A,A)", {" Poisson: New slope is set to ", s * 1e5, " [kV/cm]."});
        out::write("(A)", {not_used});
    } else {
        // The charge rule: the slope moves until both ends are neutral.
        const double left = gv::densityv(1) - gv::dopingv(1);
        const double right = gv::densityv(nz) - gv::dopingv(nz) - gv::contact_den_diff;
        // Only the difference of the two excess densities enters, relative to the mean doping of
        // the ends. An excess of 1e-8 on the left, none on the right and a doping of 1e-6 at both
        // ends give 0.01 * 0.001 = 1e-5 V/Angstrom before slope_factor.
        s -= (left - right) * 2.0 / (gv::dopingv(1) + gv::dopingv(nz)) * 0.001 * slope_factor;
    }
    // Counts calls, including those that leave the slope unchanged, so the rows of the slope file
    // stay numbered in sequence.
    ++gv::poissonslopecounter;
    const std::string name = "poisson_slope_ind" + zero_padded_integer::int_to_char999(index) + ".dat";
    result_stream f =
        negf_files::append_file(gv::greendirectoryc + gv::greendirectorycontactc + name, "poissolve");
    const fortran_format::item row[] = {gv::poissonslopecounter, s * 1e5};
    negf_files::write_row(f, row, "(I12,3000(1X,E16.9))");
    f.close();
    out::write("(A,F16.9,A,A)",
               {" Poisson: New slope = ", s * 1e5,
                " [kV/cm] for the electrostatic potential of the left contact written to: ", name});
}

void poissolve(double voltage, int index) {
    const int nz = nc::nz;
    out::print({" "});
    out::print({hyphens});
    out::print({" Solving Poisson equation for new electrostatic potential."});
    out::print({hyphens});
    allocatepoissonarrays();
    std::vector<double> potential_startv(gv::potentialv.begin(), gv::potentialv.end());

    const int level = damping_level();
    const double w = at1(nc::poisson_dampingv, level);
    // The table holds damping, the slope rules want the share of the correction to apply: a
    // damping of 0.8 leaves 0.2.
    const double slope_factor = 1.0 - at1(nc::poissonslope_dampingv, level);
    out::write("(A,I1,A,F12.6,A)", {" Using Poisson-damping-", level, "       = ", w, "."});
    out::write("(A,I1,A,F12.6,A)",
               {" Using Poisson-slope-damping-", level, " = ", at1(nc::poissonslope_dampingv, level), "."});
    determineboundaryconditions(voltage, slope_factor, index);

    const int m = control_numeric::nonlinpoissoniterations1d;
    const std::string& method = gv::poissonnewtonmethodc;
    const double eps = newton_threshold(method);
    // Starting from the old potential makes the exponential predictor's density factor 1 at the
    // first evaluation, as it depends on the iterate minus potentialv.
    std::copy(potential_startv.begin(), potential_startv.end(), nv::currentvectorvp.begin());
    bool converged = false;
    const int count = newton_solve(method, eps, converged);
    if (!converged) ++unconverged_solves;
    out::print({"Poisson: Performed ", count, " of ", m, " iterations."});
    if (count >= m)
        out::print({"Warning Poisson: Performed maximum number of iterations but did not converge."});

    const std::vector<double>& x = nv::currentvectorvp;
    double change = 0.0;
    double largest = 0.0;
    for (int i = 1; i <= nz; ++i) {
        change = std::max(change, std::abs(at1(potential_startv, i) - at1(x, i)));
        largest = std::max(largest, std::abs(at1(x, i)));
    }
    out::print({"max(phi_old-phi_new) = ", change / largest});
    out::print(
        {"Delta_phi            = ", generalmath::getresidual(x, potential_startv), " (before damping)"});
    // Mixing waits until the solve is over because the predictor uses potentialv as its reference.
    // With w = 0.25, an old value of 0.10 and a new one of 0.14 give 0.13.
    for (int i = 1; i <= nz; ++i)
        gv::potentialv(i) = w * at1(potential_startv, i) + (1.0 - w) * at1(x, i);
    out::print({"Delta_phi            = ", generalmath::getresidual(gv::potentialv.flat(), potential_startv),
                " (after damping)"});
    write_potential_files(index);
    // Comes last because x refers to currentvectorvp, which is emptied here.
    deallocatepoissonarrays();
}

} // namespace sq3::poissonsolver
