/*
 * Runs a damped Newton solve as a resumable state machine: m.status remembers which quantity was
 * requested, and the next iterator_run picks up from there. iterator_init arms the machine; after
 * the initial residual, control passes through line_step, accept and convergence_check until the
 * status becomes done or failed. Trial points and their residuals travel through the exchanged
 * vectors, while m keeps the start point, the search history and the limits between calls.
 */
#include "green/newton_iterator.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <cstddef>

namespace sq3::newtoniteratorvariables {

std::vector<double> currentvectorvp, currentvaluevp, gradientvp;

} // namespace sq3::newtoniteratorvariables

namespace sq3::newton_iterator {

namespace {

namespace nv = newtoniteratorvariables;

// The state of the machine, as the value it waits for.
enum state : int {
    // The values up to 0 are final and iterator_run hands them back unchanged as the action, so
    // they must match the action codes. The positive values only have to differ from each other.
    failed = -1, // not started, or ended unconverged
    done = 0,
    initialised = 1,
    initial_residual = 50,
    newton_step = 200,
    line_residual = 400,
};

struct machine {
    int status = failed;
    bool is_allocatedl = false;
    // During a line search f_startv no longer belongs to x_startv: it holds the residual vector at
    // multiplier_old, ready for accept, while x_startv stays at the point where the search began.
    std::vector<double> x_startv, f_startv;
    double norm2 = 1e100;
    double norm2_start = 0.0;
    double norm2_old = 0.0;
    double multiplier = 0.0;
    double multiplier_old = 0.0;
    double factor = 0.5;
    int its_newton = 0;
    int its_line = 0;
    int itmax_newton = 0;
    int itmax_line = 0;
    double eps_newton = 0.0;
};

machine m;

void reset() {
    m = machine{};
    nv::currentvectorvp.clear();
    nv::currentvaluevp.clear();
    nv::gradientvp.clear();
}
const run_state::registrar registered{reset};

double norm(const std::vector<double>& v) {
    double s = 0.0;
    for (double a : v)
        s += a * a;
    return std::sqrt(s);
}

double size_of_values() {
    return static_cast<double>(nv::currentvaluevp.size());
}

// currentvectorvp = x_startv + t * gradientvp.
void step_from_start(double t) {
    // The step always starts from x_startv, so trials do not accumulate. gradientvp must have at
    // least as many entries as x_startv.
    nv::currentvectorvp.resize(m.x_startv.size());
    for (std::size_t i = 0; i < m.x_startv.size(); ++i)
        nv::currentvectorvp[i] = m.x_startv[i] + t * nv::gradientvp[i];
}

// The convergence test after the initial residual or an accepted point.
int convergence_check(int verbosity, double& residual) {
    // The start counts as 1 and each accepted point adds 1. With itmax_newton = 5 the steps
    // requested at counts 1 to 5 are carried out, and count 6 ends the solve here.
    if (m.its_newton > m.itmax_newton) {
        m.status = done;
        if (m.norm2_start > m.eps_newton) {
            out::print({"Warning iterator_run: Newton iteration did NOT converge!"});
            out::print({"norm2_start    >    eps_newton"});
            out::print({m.norm2_start, " > ", m.eps_newton});
            m.status = failed;
        }
        residual = m.norm2_start;
        return m.status;
    }
    if (verbosity > 0) {
        out::print({"Newton residual: ", m.norm2_start});
        out::print(
            {"Newton-3 iteration ", m.its_newton, "           norm2 = ", m.norm2_start / size_of_values()});
    }
    residual = m.norm2_start;
    // A count below 2 requests a step even if the start already meets the threshold. The negated
    // comparison makes a NaN norm count as not converged. The threshold applies to the plain norm,
    // not to the printed one divided by the vector size.
    if (m.its_newton < 2 || !(m.norm2_start <= m.eps_newton)) {
        if (verbosity > 1) out::print({"Newton iteration: Requesting gradient..."});
        m.status = newton_step;
        return 3;
    }
    m.status = done;
    return 0;
}

// Takes the last remembered line-search point as the new start.
int accept(int verbosity, int& its, double& residual) {
    // A search that never got below the start is only reported; its last remembered point is still
    // taken.
    if (m.norm2_old > m.norm2_start) out::print({"Warning newton: Linesearch FAILED to decrease residual!"});
    // The point must be rebuilt before x_startv is overwritten, because currentvectorvp may still
    // hold the rejected trial. Restoring currentvaluevp as well lets the caller compute the next
    // Newton step from a matching pair.
    step_from_start(m.multiplier_old);
    m.x_startv = nv::currentvectorvp;
    nv::currentvaluevp = m.f_startv;
    m.norm2_start = m.norm2_old;
    ++m.its_newton;
    its = m.its_newton;
    return convergence_check(verbosity, residual);
}

// The next trial point of the line search, or acceptance when it is spent.
int line_step(int verbosity, int& its, double& residual) {
    if (m.its_line <= m.itmax_line) {
        // Count 0 gives the full step for either factor. With itmax_line = 3 there are at most
        // four trials: 1, 2, 4, 8 when doubling, or 1, 0.5, 0.25, 0.125 when halving.
        m.multiplier = std::pow(m.factor, m.its_line);
        step_from_start(m.multiplier);
        if (verbosity > 1) out::print({"Newton iteration: Requesting line value..."});
        m.status = line_residual;
        return 2;
    }
    return accept(verbosity, its, residual);
}

} // namespace

void iterator_init(int n, int itmax_newton, int itmax_line, double eps_newton) {
    m.itmax_newton = itmax_newton;
    m.itmax_line = itmax_line;
    m.eps_newton = eps_newton;
    if (!m.is_allocatedl) {
        m.x_startv.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
        m.f_startv.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
    }
    // Only the existing entries are zeroed; the length of gradientvp is left as the caller set it.
    for (double& g : nv::gradientvp)
        g = 0.0;
    m.is_allocatedl = true;
    m.status = initialised;
    m.norm2_old = 1.0;
}

void iterator_run(int& action, int verbosity, int& its, double& residual) {
    if (!m.is_allocatedl) {
        out::print({"newton_iterator: Not initalized !!"});
        stop();
    }
    its = 0;
    residual = 0.0;
    // A finished solve keeps returning its result on further calls until iterator_init arms the
    // machine again.
    if (m.status <= 0) {
        action = m.status;
        return;
    }
    switch (m.status) {
    case initial_residual:
        // The copies also take over the lengths of the exchanged vectors, whatever n was given to
        // iterator_init.
        m.x_startv = nv::currentvectorvp;
        m.f_startv = nv::currentvaluevp;
        m.norm2_start = norm(nv::currentvaluevp);
        m.its_newton = 1;
        action = convergence_check(verbosity, residual);
        return;
    case newton_step:
        // Every search begins by assuming that halving will be needed; the first trial may change
        // the factor to 2.
        m.factor = 0.5;
        m.its_line = 0;
        action = line_step(verbosity, its, residual);
        return;
    case line_residual:
        m.norm2 = norm(nv::currentvaluevp);
        if (verbosity > 0) {
            out::print(
                {" line residual:    ", static_cast<float>(m.multiplier), "current norm2 = ", m.norm2});
            out::print({" line search step: ", static_cast<float>(m.multiplier),
                        "current norm2'= ", m.norm2 / size_of_values()});
        }
        // Example with start norm 10: trials 1, 2, 4 giving 8, 6, 7 accept step 2 once 7 exceeds
        // 6. Trials 1, 0.5, 0.25, 0.125 giving 20, 12, 9, 9.5 accept 0.25, since 12 is still above
        // 10 when 9 arrives.
        if (m.its_line == 0 && m.norm2 <= m.norm2_start) {
            // The full step helped: from now on the step is doubled.
            m.factor = 2.0;
        } else if (m.its_line > 0 && m.norm2 > m.norm2_old && m.norm2_old <= m.norm2_start) {
            // The previous point was better than this one and not worse than the start.
            action = accept(verbosity, its, residual);
            return;
        }
        // Remember this trial before moving on: accept uses these values when the next trial is
        // worse or when the trials are used up.
        m.multiplier_old = m.multiplier;
        m.norm2_old = m.norm2;
        m.f_startv = nv::currentvaluevp;
        ++m.its_line;
        action = line_step(verbosity, its, residual);
        return;
    default:
        if (verbosity > 1) out::print({"Newton iteration: Requesting initial value..."});
        m.status = initial_residual;
        action = 2;
        return;
    }
}

// The exchanged vectors are left alone. A second call does nothing, and iterator_run stops the run
// until iterator_init is called again.
void iterator_deallocate() {
    if (!m.is_allocatedl) return;
    m.x_startv.clear();
    m.f_startv.clear();
    m.is_allocatedl = false;
    m.status = failed;
}

} // namespace sq3::newton_iterator
