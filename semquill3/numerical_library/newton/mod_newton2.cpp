/*
 * Solves F(x) = 0 by Newton steps, each tried at a fixed series of halved lengths and judged by
 * the plain sum of squares. Each pass computes a correction from x and fv, saves x as the base
 * point, lets the search overwrite x, fv and f, and then tests f. The next correction reads fv as
 * the search left it, so the two must belong to the same point.
 */
#include "numerical_library/newton/mod_newton2.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace sq3::mod_newton2 {

namespace {

using newton_common::sum_squares;

void move(std::span<const double> xold, double lambda, std::span<const double> p, std::span<double> x) {
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = xold[i] + lambda * p[i];
}

// Tries the steps 1, 1/2, ..., 2^(1-maxls) along p (shortened to steplimit) and
// takes the best; without a better one the half step. All trials are evaluated.
void linesearch2(std::span<const double> xold, double fold, std::span<double> p, std::span<double> x,
                 double& f, int maxls, double steplimit, bool& check, const newton_common::residual& funcV,
                 std::span<double> fv) {
    check = false;
    const double norm = std::sqrt(sum_squares(p));
    // Scaling p itself makes lambda = 1 a step of length steplimit, from which the halvings start:
    // a correction of length 50 with steplimit 10 is multiplied by 0.2.
    if (norm >= steplimit)
        for (double& v : p)
            v *= steplimit / norm;
    double best = fold, lambda_best = 1.0, lambda = 1.0;
    for (int t = 1; t <= maxls; ++t) {
        move(xold, lambda, p, x);
        out::print({"linesearch2: newton-max-linesearch-steps = ", t});
        funcV(x, fv);
        const double s = sum_squares(fv);
        // The strict comparison keeps the longer of two equally good steps and passes over a NaN
        // trial. With fold = 4 and trials 5, 3, 3.5, lambda_best ends as 0.5.
        if (s < best) {
            best = s;
            lambda_best = lambda;
        }
        lambda *= 0.5;
    }
    if (fold > best) {
        // x and fv still hold the last, shortest trial, so both are set again for the chosen step.
        move(xold, lambda_best, p, x);
        funcV(x, fv);
        f = best;
    } else if (fold == best) {
        // No trial beat fold. The half step is taken even if it raises f, so f need not fall in
        // every iteration.
        move(xold, 0.5, p, x);
        funcV(x, fv);
        f = sum_squares(fv);
    } else {
        f = fold; // fold is not a number
    }
}

} // namespace

status newton2(std::span<double> x, bool& check, int& iter, int maxls, double stpmx, double tolf,
               const newton_common::residual& funcV, const newton_common::correction& newton_corr) {
    if (iter < 1) {
        out::print({"Error newton2: iter must be > 0."});
        stop();
    }
    const std::size_t n = x.size();
    std::vector<double> fv, dxv, xoldv;
    try {
        fv.resize(n);
        dxv.resize(n);
        xoldv.resize(n);
    } catch (const std::bad_alloc&) {
        out::print({"Error newton: Allocation failed."});
        stop();
    }
    const int maxits = iter;
    funcV(x, fv);
    double f = sum_squares(fv);
    const double norm = std::sqrt(sum_squares(x));
    const double nd = static_cast<double>(n);
    // std::max(norm, nd) would hand a NaN norm on, hence the separate case. With n = 100, a start
    // norm of 5 and stpmx = 2 the limit is 200 for the whole solve.
    const double steplimit = stpmx * (std::isnan(norm) ? nd : std::max(norm, nd));
    for (int k = 1; k <= maxits; ++k) {
        out::print({"Newton-2 iteration ", k, " of ", maxits});
        newton_corr(dxv, x, fv);
        std::copy(x.begin(), x.end(), xoldv.begin());
        const double fold = f;
        linesearch2(xoldv, fold, dxv, x, f, maxls, steplimit, check, funcV, fv);
        out::write("(A,ES20.9)", {" Residual = ", f});
        if (f < tolf) {
            check = false;
            iter = k;
            out::print({"Message newton: residual < specified residual"});
            return status::converged;
        }
    }
    out::print({"Error newton2: maxits (max. no. of iterations) exceeded in NEWTON."});
    check = false;
    return status::not_converged;
}

} // namespace sq3::mod_newton2
