#include "numerical_library/newton/mod_newton.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace sq3::mod_newton {

namespace {

constexpr double epsilon = 2.220446049250313e-16;

using newton_common::max_abs;
using newton_common::sum_squares;

// Backtracking along p from xold (f = fold, gradient g) with quadratic and then
// cubic models of f(lambda). Returns in x the accepted point, in f and fv the
// values of the last trial point; check is set when the step fell below its
// minimum (x is then xold).
void linesearch(std::span<const double> xold, double fold, std::span<const double> g, std::span<double> p,
                std::span<double> x, double& f, double steplimit, double alf, bool& check,
                const newton_common::residual& funcV, std::span<double> fv) {
    check = false;
    const double norm = std::sqrt(sum_squares(p));
    if (norm > steplimit)
        for (double& v : p)
            v *= steplimit / norm;
    double slope = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        slope += g[i] * p[i];
    double test = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        test = std::max(test, std::abs(p[i]) / std::max(std::abs(xold[i]), 1.0));
    const double lambda_min = epsilon / test; // infinite for a zero direction
    double lambda = 1.0, lambda2 = 0.0, f2 = 0.0;
    for (;;) {
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = xold[i] + lambda * p[i];
        funcV(x, fv);
        f = 0.5 * sum_squares(fv);
        if (lambda < lambda_min) {
            std::copy(xold.begin(), xold.end(), x.begin());
            check = true;
            return;
        }
        // Sufficient decrease, f <= fold + alf lambda slope, tested on the
        // change of f: where the decrease it asks for lies below the last
        // place of fold, the sum rounds to fold, and a trial whose f did
        // not change at all would pass (a correction along unknowns that F
        // does not depend on, accepted at lambda 1e-12, repeats one residual
        // to the iteration limit).
        if (f - fold <= alf * lambda * slope) return;
        double lambda_t;
        if (lambda == 1.0) {
            lambda_t = -slope / (2.0 * (f - fold - slope));
        } else {
            const double r1 = f - fold - lambda * slope;
            const double r2 = f2 - fold - lambda2 * slope;
            const double a = (r1 / (lambda * lambda) - r2 / (lambda2 * lambda2)) / (lambda - lambda2);
            const double b =
                (-lambda2 * r1 / (lambda * lambda) + lambda * r2 / (lambda2 * lambda2)) / (lambda - lambda2);
            if (a == 0.0) {
                lambda_t = -slope / (2.0 * b);
            } else {
                const double disc = b * b - 3.0 * a * slope;
                if (disc < 0.0) {
                    out::print({"Error linesearch: Round-off problem in Newton algorithm."});
                    out::print({"disc < 0.0d0 !"});
                    out::print({"slope should be between slope_max = 0.5 * slope(of previous step)"});
                    out::print({"                    and slope_min = 0.1 * slope(of previous step)"});
                    out::print({"disc = ", disc, "slope = ", slope});
                    stop();
                }
                lambda_t = (std::sqrt(disc) - b) / (3.0 * a);
            }
            if (lambda_t > 0.5 * lambda) lambda_t = 0.5 * lambda; // a NaN is kept
        }
        lambda2 = lambda;
        f2 = f;
        lambda = std::isnan(lambda_t) ? 0.1 * lambda : std::max(lambda_t, 0.1 * lambda);
    }
}

// Whether every |F_i| is below the larger of tolf and its rounding floor
// (false without floors, and for a NaN). newton asks at the start of a line
// search that stalled and, with floor_end::stall_or_stagnation, after each
// step that did not halve max |F|; a step that still halves it goes on
// towards tolf.
bool at_rounding_floor(std::span<const double> fv, double tolf, std::span<const double> floorv) {
    if (floorv.size() != fv.size()) return false;
    for (std::size_t i = 0; i < fv.size(); ++i)
        if (!(std::abs(fv[i]) < std::max(tolf, floorv[i]))) return false;
    return true;
}

} // namespace

status newton(std::span<double> x, bool& check, int& iter, double tolf, double tolmin, double stpmx,
              double alf, const newton_common::residual& funcV, const newton_common::correction& newton_corr,
              const newton_common::gradient& calc_grad, bool debug, std::span<const double> floorv,
              floor_end ends) {
    if (iter < 1) {
        out::print({"Error newton: iter must be > 0."});
        stop();
    }
    const std::size_t n = x.size();
    std::vector<double> fv, dxv, xoldv, gradientv;
    try {
        fv.resize(n);
        dxv.resize(n);
        xoldv.resize(n);
        gradientv.resize(n);
    } catch (const std::bad_alloc&) {
        out::print({"Error newton: Allocation failed."});
        stop();
    }
    const int maxits = iter;
    funcV(x, fv);
    double f = 0.5 * sum_squares(fv);
    if (max_abs(fv) < tolf) {
        out::write("(A,EN22.12)", {" tolf            = ", tolf});
        out::write("(A,EN22.12)", {" MAXVAL(ABS(fV)) = ", max_abs(fv)});
        check = false;
        iter = 0;
        out::line(" Message newton: Initial guess is root.");
        return status::initial_root;
    }
    const double norm = std::sqrt(sum_squares(x));
    const double nd = static_cast<double>(n);
    const double steplimit = stpmx * (std::isnan(norm) ? nd : std::max(norm, nd));
    double largest_before = max_abs(fv);
    for (int k = 1; k <= maxits; ++k) {
        out::print({"Newton-1 iteration ", k, " of ", maxits});
        newton_corr(dxv, x, fv);
        std::copy(x.begin(), x.end(), xoldv.begin());
        const double fold = f;
        calc_grad(x, fv, gradientv);
        linesearch(xoldv, fold, gradientv, dxv, x, f, steplimit, alf, check, funcV, fv);
        out::write("(A,ES20.9)", {" Residual = ", max_abs(fv)});
        if (debug) out::write("(A,ES20.9)", {" fmin     = ", f});
        if (max_abs(fv) < tolf) {
            check = false;
            iter = k;
            out::print({"Message newton: residual < specified residual."});
            return status::converged;
        }
        const double largest = max_abs(fv);
        const bool stagnating = !(largest < 0.5 * largest_before);
        largest_before = largest;
        if (ends == floor_end::stall_or_stagnation && stagnating && at_rounding_floor(fv, tolf, floorv)) {
            check = false;
            iter = k;
            out::print({"Message newton: residual at the rounding floor of its equations."});
            return status::converged_at_floor;
        }
        if (check) {
            double test = 0.0;
            const double den = f > 0.5 * nd ? f : 0.5 * nd; // a NaN f counts as smaller
            for (std::size_t i = 0; i < n; ++i)
                test = std::max(test, std::abs(gradientv[i]) * std::max(std::abs(x[i]), 1.0) / den);
            check = test < tolmin;
            iter = k;
            out::print({"Warning newton: Spurious convergence (gradient of funcV zero)."});
            // The search ended back at xold, while fv and the floors are those of its last trial: a step
            // that rounding alone makes worse stalls at a start whose residual is at its floor. With the
            // floors known, F and its floors are evaluated at xold again for that test.
            if (floorv.size() == fv.size()) {
                funcV(x, fv);
                out::write("(A,ES20.9)", {" Residual at the start of the stalled search = ", max_abs(fv)});
                if (at_rounding_floor(fv, tolf, floorv)) {
                    check = false;
                    out::print({"Message newton: residual at the rounding floor of its equations (the line "
                                "search stalled there)."});
                    return status::converged_at_floor;
                }
            }
            return status::line_search_stalled;
        }
        double test = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            test = std::max(test, std::abs(x[i] - xoldv[i]) / std::max(std::abs(x[i]), 1.0));
        if (test < epsilon) {
            iter = k;
            out::print({"Message newton: Convergence on dxV."});
            return status::converged_on_step;
        }
    }
    out::print({"Error newton: maxits (max. no. of iterations) exceeded in NEWTON."});
    check = false;
    return status::not_converged;
}

} // namespace sq3::mod_newton
