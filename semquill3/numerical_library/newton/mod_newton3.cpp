/*
 * Drives the residual norm of F below tolf by Newton corrections whose length is searched by
 * doubling or halving. Every pass starts from a saved base point, tries multiples of one
 * correction, and then makes the accepted point, its residual and its norm the base of the next
 * pass. Saving the residual along with the norm spares a further evaluation after the search.
 */
#include "numerical_library/newton/mod_newton3.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace sq3::mod_newton3 {

using newton_common::sum_squares;

status newton3(std::span<double> x, bool& check, int& iter, int maxls, double tolf,
               const newton_common::residual& funcV, const newton_common::correction& newton_corr,
               bool debug) {
    if (maxls < 0) {
        out::print({"Error newton3: newton-max-linesearch-steps must not be negative: ", maxls});
        stop();
    }
    const std::size_t n = x.size();
    std::vector<double> f_v, gv, x_startv, f_startv;
    try {
        f_v.resize(n);
        gv.resize(n);
        x_startv.resize(n);
        f_startv.resize(n);
    } catch (const std::bad_alloc&) {
        out::print({"Error newton3: Allocation failed."});
        stop();
    }
    const int maxits = iter;
    const double nd = static_cast<double>(n);
    check = false;
    funcV(x, f_v);
    std::copy(x.begin(), x.end(), x_startv.begin());
    f_startv = f_v;
    double norm2 = std::sqrt(sum_squares(f_v)) / nd;
    // Norm of the last accepted line-search trial; every search writes it at its
    // first trial before reading it.
    double norm2_old = 0.0;
    int k = 1;
    for (; k <= maxits; ++k) {
        out::write("(A,I10,A,ES20.9)", {" Newton-3 iteration  ", k, "            norm2 = ", norm2});
        // The test is skipped at k = 1, so at least one correction is made even from a start point
        // that already meets tolf, provided the limit allows an iteration.
        if (k > 1 && norm2 <= tolf) break;
        newton_corr(gv, x, f_v);
        double lambda = 1.0, lambda_prev = 1.0, lambda_sel = 1.0, base = 0.5;
        for (int t = 0;; ++t) {
            for (std::size_t i = 0; i < n; ++i)
                x[i] = x_startv[i] + lambda * gv[i];
            funcV(x, f_v);
            const double trial = std::sqrt(sum_squares(f_v)) / nd;
            if (debug)
                out::write("(A,F10.6,A,ES20.9)",
                           {"   line search step: ", lambda, " current norm2 = ", trial});
            // The full step alone decides the direction: base 2 gives the later trials lambda = 2,
            // 4, 8, base 0.5 gives 0.5, 0.25, 0.125.
            if (t == 0 && trial <= norm2) base = 2.0;
            // Stops once the norm rises again after a trial no worse than the base point, and goes
            // back to that trial. With norm2 = 1 and trials 3, 0.8, 0.9 the step 0.5 is taken;
            // while the previous trial is still above norm2, the search goes on.
            if (t > 0 && trial > norm2_old && norm2_old <= norm2) {
                lambda_sel = lambda_prev;
                break;
            }
            norm2_old = trial;
            // From here f_startv holds the residual of the last accepted trial, no longer that of
            // the base point.
            f_startv = f_v;
            if (t == maxls) {
                lambda_sel = lambda;
                break;
            }
            lambda_prev = lambda;
            lambda = std::pow(base, t + 1);
        }
        if (norm2_old > norm2) out::print({"Warning newton3: Line search FAILED to decrease residual!"});
        // Rebuilds x for the selected step, since x may hold a rejected trial. The step is taken
        // even after the warning above, so norm2 can grow between iterations.
        for (std::size_t i = 0; i < n; ++i)
            x[i] = x_startv[i] + lambda_sel * gv[i];
        std::copy(x.begin(), x.end(), x_startv.begin());
        f_v = f_startv;
        norm2 = norm2_old;
    }
    iter = maxits < 1 ? 1 : k;
    status result = status::converged;
    // The loop tests the norm only at the start of a pass, so this test also covers the result of
    // the last permitted iteration.
    if (!(norm2 <= tolf)) { // a NaN norm is not converged
        out::print({"Warning newton3: Newton-Raphson did NOT converge!"});
        out::print({"Achieved/desired residual: ", norm2, tolf});
        check = true;
        result = status::not_converged;
    }
    return result;
}

} // namespace sq3::mod_newton3
