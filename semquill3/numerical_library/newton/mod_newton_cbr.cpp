/*
 * Solves for the deviation from a start point rather than for the unknowns themselves. The
 * residual is evaluated once at the start point; from then on x holds the deviation, and the line
 * search obtains residuals from the trial callback, which receives base deviation, trial
 * correction and start point separately. Each pass records its iterate and merit value, so that
 * the best one can be recovered at the iteration limit. The exits taken after the switch to
 * deviations add the start point back to x.
 */
#include "numerical_library/newton/mod_newton_cbr.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace sq3::mod_newton_cbr {

namespace {

using newton_common::max_abs;
using newton_common::sum_squares;

// Halving search on trial corrections lambda p: passes over trials that are not
// better before the first decrease, and stops at the first trial worse than the
// best after it. x receives the new deviation; check tells whether a decrease
// was found.
void linesearch2(std::span<const double> xold, double fold, std::span<const double> p, std::span<double> x,
                 double& f, int maxls, bool& check, const trial_residual& funcV_trial, std::span<double> fv,
                 std::span<const double> xv0, std::span<double> dxv_in) {
    bool control = false;
    std::fill(dxv_in.begin(), dxv_in.end(), 0.0);
    f = fold;
    std::array<double, max_trials> value;
    std::array<double, max_trials> step;
    // The large fill value keeps table entries without a trial from being picked as the minimum,
    // as long as the trial sums stay below 1e20.
    value.fill(1e20);
    step.fill(0.0); // the step printed when no trial decreased f
    double lambda = 1.0;
    for (int t = 1; t <= maxls; ++t) {
        for (std::size_t i = 0; i < p.size(); ++i)
            dxv_in[i] = lambda * p[i];
        out::print({"linesearch2: newton-max-linesearch-steps = ", t});
        funcV_trial(xold, dxv_in, xv0, fv);
        const double s = sum_squares(fv);
        at1(value, t) = s;
        // f is the best value so far, starting at fold. With fold = 10 and trials 12, 8, 6, 7, the
        // first is passed over, 8 and 6 are recorded, and 7 ends the search with the step 0.25.
        if (s < f) {
            f = s;
            at1(step, t) = lambda;
            control = true;
        } else if (control && s > f) {
            break;
        }
        lambda *= 0.5;
    }
    // min_element returns the first of equal values. A later trial that only ties with the best
    // has no entry in step, so the recorded one before it must win.
    const auto m = static_cast<std::size_t>(std::min_element(value.begin(), value.end()) - value.begin());
    const double lambda_sel = step[m];
    f = value[m];
    out::print({"alamin", lambda_sel, "controlL", control});
    // Without a decrease x still moves, by half the last trial step: after trials of 1, 0.5 and
    // 0.25 the factor is 0.125.
    const double use = control ? lambda_sel : lambda;
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = xold[i] + use * p[i];
    check = control;
}

} // namespace

status newton2_cbr(std::span<double> x, bool& check, int& iter, int maxls, double /*stpmx*/, double tolf,
                   const residual_flagged& funcV, const newton_common::correction& newton_corr,
                   const trial_residual& funcV_trial, bool& init_rootl, int resid_flag) {
    const int maxits = iter;
    if (maxits < 1) {
        out::print({"Error newton2: iter must be > 0."});
        stop();
    }
    // The search writes one table entry per trial, so a larger maxls would index past the fixed
    // arrays.
    if (maxls > max_trials) {
        out::print(
            {"Error newton2_cbr: newton-max-linesearch-steps must not exceed ", max_trials, ": ", maxls});
        stop();
    }
    init_rootl = false;
    const std::size_t n = x.size();
    std::vector<double> fv, dxv, xoldv, xv0, xvv, fhist, dxv_in;
    try {
        fv.resize(n);
        dxv.resize(n);
        xoldv.resize(n);
        xv0.resize(n);
        // Holds every iterate, n values per iteration, so memory grows with the iteration limit:
        // 100000 unknowns and 50 iterations take 40 MB.
        xvv.resize(n * static_cast<std::size_t>(maxits));
        fhist.assign(static_cast<std::size_t>(maxits), 1e20);
        dxv_in.resize(n);
    } catch (const std::bad_alloc&) {
        out::print({"Error newton: Allocation failed."});
        stop();
    }
    funcV(x, fv, resid_flag);
    const double f0 = sum_squares(fv);
    double f = f0;
    out::print({"Absolute error ", f0, ", exit on ", tolf});
    out::print({max_abs(fv), f0});
    if (f0 < tolf) {
        init_rootl = true;
        return status::initial_root;
    }
    // tolf serves only the test of the start point. Later passes compare f with this relative
    // target, for example 4e-6 when f0 = 4.
    const double target = 1e-6 * f0;
    std::copy(x.begin(), x.end(), xv0.begin());
    // Zero deviation is the start point, so fv from the evaluation above is still the matching
    // residual for the first correction.
    std::fill(x.begin(), x.end(), 0.0);
    for (int k = 1; k <= maxits; ++k) {
        out::print({"Newton-2 iteration ", k, " of ", maxits});
        newton_corr(dxv, x, fv);
        std::copy(x.begin(), x.end(), xoldv.begin());
        const double fold = f;
        linesearch2(xoldv, fold, dxv, x, f, maxls, check, funcV_trial, fv, xv0, dxv_in);
        out::write("(A,ES20.9)", {" Residual = ", max_abs(fv)});
        out::write("(A,ES20.9)", {" fmin     = ", f});
        at1(fhist, k) = f;
        std::copy(x.begin(), x.end(), xvv.begin() + static_cast<std::ptrdiff_t>(n) * (k - 1));
        double change = 0.0, size = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            change += std::abs(x[i] - xoldv[i]);
            size += std::abs(xoldv[i]);
        }
        // In the first pass xoldv is zero, so the quotient is infinite or NaN and the test cannot
        // pass. It comes before the residual test, so when both hold the status is
        // converged_on_step and check is false.
        if (change / size < 1e-10) {
            for (std::size_t i = 0; i < n; ++i)
                x[i] += xv0[i];
            check = false;
            iter = k;
            out::print({"Message newton: sum(abs(xV-xoldV))/sum(abs(xoldV)) < 1d-10"});
            return status::converged_on_step;
        }
        if (f < target) {
            for (std::size_t i = 0; i < n; ++i)
                x[i] += xv0[i];
            check = true;
            iter = k;
            out::print({"Message newton: residual < specified residual"});
            return status::converged;
        }
    }
    // Picks the earliest iterate with the smallest recorded f. For a history of 5, 2, 3, kmin is 1
    // and the deviation is read from xvv at offset n.
    const auto kmin = static_cast<std::size_t>(std::min_element(fhist.begin(), fhist.end()) - fhist.begin());
    for (std::size_t i = 0; i < n; ++i)
        x[i] = xvv[kmin * n + i] + xv0[i];
    out::print({"Error newton2: maxits (max. no. of iterations) exceeded in NEWTON."});
    return status::not_converged;
}

} // namespace sq3::mod_newton_cbr
