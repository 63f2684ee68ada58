/*
 * Solves A x = b for complex vectors with three preconditioned Krylov iterations that reach the
 * matrix and the preconditioner only through callbacks taking three opaque pointers, the length,
 * the input and the output. Each solver updates x, its residual and a search direction in place in
 * work arrays owned by the caller. The two composite-step solvers choose on each pass between a
 * single and a double step, using the norm from cs_step2_resnorm. limit enters as a cap and leaves
 * as the count spent, so it must be set again before another call. status leaves as 0 or 5,
 * whereas undefined values in cg_ch and zero divisors elsewhere end in fatalError.
 */
#include "numerics/krylov_complex.hpp"

#include <cblas.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/krylov_common.hpp"
#include "numerics/vector_helpers.hpp"
#include "numerics/vector_ops.hpp"

namespace semquill {

namespace {

// An empty vector skips the BLAS call, here and in the two helpers below.
void copy(int n, const complex8* x, complex8* y) {
    if (n > 0) cblas_zcopy(n, x, 1, y, 1);
}
// CBLAS takes a complex scalar by address, so the by-value copy of a is what gets passed.
void axpy(int n, complex8 a, const complex8* x, complex8* y) {
    if (n > 0) cblas_zaxpy(n, &a, x, 1, y, 1);
}
void scale(int n, double a, complex8* x) {
    if (n > 0) cblas_zdscal(n, a, x, 1);
}
// The inner product of the composite-step solvers.
complex8 dotOf(int conj, int n, const complex8* x, const complex8* y) {
    // A conj of 0 or less selects the unconjugated sum. cg_ch bypasses this switch and calls dot_c
    // directly.
    return conj < 1 ? dotu_c(n, x, y) : dot_c(n, x, y);
}
// The test is exact: a tiny value counts as nonzero, and so does NaN, so neither triggers a
// division stop.
bool isZero(const complex8& v) {
    return v.real() == 0 && v.imag() == 0;
}

using krylov_common::absoluteTest;
using krylov_common::changeAndCopy;
using krylov_common::divisionStop;
using krylov_common::line;

} // namespace

// The result carries a factor |sigma omega|, which spares two divisions: with |sigma omega| = 2
// and a double-step residual norm of 3 it returns 6. Compare it only with a quantity scaled the
// same way.
double cs_step2_resnorm(const int& n, const complex8& rho, const complex8& X, const complex8& sigma,
                        const complex8& omega, const complex8* r, const complex8* q, const complex8* y) {
    const complex8 cr = sigma * omega, cq = omega * rho, cy = sigma * X;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::norm(cr * r[i] - cq * q[i] - cy * y[i]);
    return std::sqrt(sum);
}

// The quantity tested is rho, the product of r with the preconditioned r, which behaves like a
// squared norm. Tolerances are therefore squared, and roots are taken for printing. z holds in
// turn A x, A p and the preconditioned residual, each used up before the next overwrites it.
void cg_ch(const int& n, const complex8* b, complex8* x, const double& relAccuracy, const double& absAccuracy,
           int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
           void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
           ComplexCallback product, int& status, complex8* r, complex8* z, complex8* p, complex8* xprev) {
    status = 0;
    if (outputLevel >= 2) line("    cg started: ", relAccuracy, absAccuracy, limit);
    copy(n, b, r);
    product(a1, a2, a3, n, x, z);
    axpy(n, complex8(-1, 0), z, r);
    precond(m1, m2, m3, n, r, p);
    complex8 rho = dot_c(n, r, p);
    // NaN would fail every comparison in the loop and use up all passes, so it is caught before
    // the first one.
    if (std::isnan(std::abs(rho))) fatalError("cg_ch: Failure 1 - Undefined Matrix !!");
    const double rho0 = std::abs(rho);
    double g = rho0;
    int count = 1;
    // With relAccuracy 1e-3 and rho0 4 this is 4e-6, so the square root of g has to fall from 2 to
    // 0.002.
    const double relTolerance = relAccuracy * relAccuracy * rho0;
    double lastChange = 0;
    for (int k = 1; k <= limit; ++k) {
        g = std::abs(rho);
        if (outputLevel >= 2) line("", k, std::sqrt(g));
        if (absAccuracy >= 0) {
            if (g <= absAccuracy * absAccuracy) break;
        } else if (k == 1) {
            copy(n, x, xprev);
        } else {
            // x already holds the step of the previous pass, so the first change is measured at k
            // = 2, against the starting x.
            lastChange = changeAndCopy(n, x, xprev);
            if (lastChange <= std::abs(absAccuracy)) break;
        }
        // Catches an exact solution when a negative absAccuracy has bypassed the residual test
        // above; alpha would otherwise be zero or undefined.
        if (g == 0) break;
        product(a1, a2, a3, n, p, z);
        const complex8 alpha = rho / dot_c(n, p, z);
        axpy(n, alpha, p, x);
        axpy(n, -alpha, z, r);
        // A p has been used for the last time, so z can take the preconditioned form of the
        // updated r.
        precond(m1, m2, m3, n, r, z);
        const complex8 rhoNew = dot_c(n, r, z);
        g = std::abs(rhoNew);
        // g is already the new value when this breaks, so the report shows the final residual
        // while count stays at k.
        if (g <= relTolerance) break;
        const complex8 beta = rhoNew / rho;
        for (int i = 0; i < n; ++i)
            p[i] = z[i] + beta * p[i];
        rho = rhoNew;
        // count names the pass that would come next. With limit 10, ten full passes leave 11,
        // which is read below as failure; a break in pass 10 leaves 10 and status 0.
        count = k + 1;
    }
    if (std::isnan(g)) fatalError("cg_ch: Failure 2 - Undefined Matrix !!");
    if (count > limit) {
        line("WARNING: Maximum number of iterations exceeded in cg_ch...");
        status = 5;
    }
    if (outputLevel >= 1) {
        line("   cg matmuls: ", count);
        const double absValue = (count > 1 && absAccuracy < 0) ? lastChange : std::sqrt(g);
        // A zero rho0 would make the ratio 0/0, so the relative figure is printed as 0.
        if (rho0 > 0) {
            line("   cg residual (rel,abs): ", std::sqrt(g / rho0), absValue);
        } else {
            line("   cg residual (rel,abs)", 0.0, absValue);
        }
    }
    limit = count;
}

// Each pass prepares the following direction and its product first, then decides whether to
// advance by one step or by two. On entry to a pass q is A p and rho is the product of p and r.
// Both branches renew them, the composite one only while rel exceeds relAccuracy. A single step
// costs one product, a composite step two.
void cscg_c(const int& n, const complex8* b, complex8* x, const double& relAccuracy,
            const double& absAccuracy, int& limit, const int& outputLevel, void* const& a1, void* const& a2,
            void* const& a3, void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
            ComplexCallback product, const int& conj, int& status, complex8* r, complex8* zh, complex8* p,
            complex8* q, complex8* y, complex8* xprev) {
    status = 0;
    if (outputLevel >= 2) line("    cscg started: ", relAccuracy, absAccuracy, limit);
    copy(n, b, r);
    product(a1, a2, a3, n, x, zh);
    axpy(n, complex8(-1, 0), zh, r);
    int products = 1;
    int iterations = 0;
    double res = norm_c(n, r);
    const double res0 = res;
    double rel = 1.0;
    double lastChange = 0;
    bool changeFormed = false;
    bool converged = false;
    // A start that already fits leaves x unchanged with one product counted. This exit also keeps
    // a zero res0 out of the divisions res / res0.
    if ((absAccuracy >= 0 && res <= absAccuracy) || res == 0) {
        converged = true;
    } else {
        precond(m1, m2, m3, n, r, p);
        product(a1, a2, a3, n, p, q);
        products = 2;
        complex8 rho = dotOf(conj, n, p, r);
        iterations = 1;
        while (iterations <= limit) {
            if (outputLevel >= 2) line("", iterations, products, res);
            // The two products made before the loop count too, so a limit of 1 stops here with
            // status 5 and x unchanged.
            if (products > limit) break;
            const complex8 sigma = dotOf(conj, n, p, q);
            // y is sigma times the residual that a single step would leave, so s / |sigma| is the
            // norm of that residual.
            for (int i = 0; i < n; ++i)
                y[i] = sigma * r[i] - rho * q[i];
            const double s = norm_c(n, y);
            // Unit length keeps the magnitude in s alone. A zero y is left as it is, since 1 / s
            // would be infinite.
            if (s > 0) scale(n, 1.0 / s, y);
            precond(m1, m2, m3, n, y, zh);
            if (isZero(sigma)) divisionStop("cscg_c", "pap1");
            // Both zh and y carry the factor 1 / s, so one s is multiplied back. X then equals the
            // product of the next direction with the single-step residual, which is why it can
            // become rho later.
            const complex8 theta = s * dotOf(conj, n, zh, y);
            const complex8 X = theta / sigma;
            if (isZero(rho)) divisionStop("cscg_c", "bp");
            // The multiple of p turns zh into the next direction. The product after it overwrites
            // y, which from here on means A zh and no longer the scaled residual.
            axpy(n, X / rho, p, zh);
            product(a1, a2, a3, n, zh, y);
            const complex8 omega = dotOf(conj, n, zh, y);
            double t = DBL_MAX;
            // The double step is considered only if a single one would raise the residual. With
            // res 2, |sigma| 0.5 and s 3, the single step would leave 6, so t is computed;
            // otherwise DBL_MAX stands for "not wanted".
            if (s > res * std::abs(sigma)) t = cs_step2_resnorm(n, rho, X, sigma, omega, r, q, y);
            const double bound = s * std::abs(omega);
            ++products;
            // Both sides carry |sigma omega|. Continuing with |omega| 2, bound is 6 and a t of 4
            // selects the double step. A NaN on either side also leads here.
            if (t < bound || std::isnan(t) || std::isnan(bound)) {
                if (isZero(sigma)) divisionStop("cscg_c", "pap3");
                if (isZero(omega)) divisionStop("cscg_c", "zaz");
                const complex8 alpha1 = rho / sigma, alpha2 = X / omega;
                // x and r move with the same coefficients, so r follows b - A x without another
                // product.
                for (int i = 0; i < n; ++i) {
                    x[i] += alpha1 * p[i] + alpha2 * zh[i];
                    r[i] -= alpha1 * q[i] + alpha2 * y[i];
                }
                res = norm_c(n, r);
                rel = res / res0;
                // Once the relative tolerance is met, the restart of the direction and its product
                // are saved. q serves as scratch for the preconditioned residual until the product
                // refills it with A p.
                if (rel > relAccuracy) {
                    precond(m1, m2, m3, n, r, q);
                    const complex8 rho2 = dotOf(conj, n, q, r);
                    if (isZero(X)) divisionStop("cscg_c", "bz");
                    // X belongs to the intermediate step that was jumped over, so the new
                    // direction is built on zh, not on p.
                    const complex8 beta = rho2 / X;
                    for (int i = 0; i < n; ++i)
                        p[i] = q[i] + beta * zh[i];
                    product(a1, a2, a3, n, p, q);
                    rho = rho2;
                    ++products;
                }
            } else {
                if (isZero(sigma)) divisionStop("cscg_c", "pap2");
                const complex8 alpha = rho / sigma;
                axpy(n, alpha, p, x);
                axpy(n, -alpha, q, r);
                // zh and y are already the next direction and its product, so nothing more is
                // multiplied. These copies must follow the updates of x and r, which read the old
                // p and q.
                copy(n, zh, p);
                copy(n, y, q);
                res = norm_c(n, r);
                rel = res / res0;
                rho = X;
            }
            // Calling this on each completed pass keeps xprev one step behind x when absAccuracy
            // is negative.
            if (absoluteTest(n, absAccuracy, res, iterations, x, xprev, lastChange, changeFormed)) {
                converged = true;
                break;
            }
            if (res == 0 || rel <= relAccuracy) {
                converged = true;
                break;
            }
            // The cap can be overshot: entering a pass with 9 products and limit 10, a composite
            // step ends at 11, and 11 is returned in limit.
            if (products >= limit || iterations + 1 > limit) break;
            ++iterations;
        }
    }
    // A solve that ends without meeting its tolerance (product or iteration limit, or a residual that is not
    // a number) is reported, never returned as converged.
    if (!converged) {
        line("WARNING: Maximum number of iterations exceeded in cscg_c...");
        status = 5;
    }
    if (outputLevel >= 1) {
        line("   cscg iterations, matmuls: ", iterations, products);
        line("   cscg residual (rel,abs): ", rel,
             (iterations > 1 && absAccuracy < 0) ? (changeFormed ? lastChange : 0.0) : res);
    }
    limit = products;
}

// Runs the scheme of cscg_c on a primal and a dual set of vectors that share every scalar. Inner
// products pair a dual vector with a primal one, and the callbacks with suffix T advance the dual
// side.
void csbicg_c(const int& n, const complex8* b, complex8* x, const double& relAccuracy,
              const double& absAccuracy, int& limit, const int& outputLevel, void* const& a1, void* const& a2,
              void* const& a3, void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
              ComplexCallback product, ComplexCallback precondT, ComplexCallback productT, const int& conj,
              int& status, complex8* r, complex8* zh, complex8* p, complex8* q, complex8* y, complex8* rt,
              complex8* zt, complex8* pt, complex8* qt, complex8* yt, complex8* xt, complex8* xprev) {
    status = 0;
    if (outputLevel >= 2) line("    bicscg started: ", relAccuracy, absAccuracy, limit);
    for (int i = 0; i < n; ++i)
        x[i] = complex8(0, 0);
    copy(n, b, r);
    double res = norm_c(n, r);
    const double res0 = res;
    double resDual = 0;
    int iterations = 0;
    int products = 0;
    double rel = 0.0;
    double lastChange = 0;
    bool changeFormed = false;
    bool converged = false;
    // A zero right-hand side ends with x = 0 and limit 0, before anything is divided by res0.
    if (res0 <= 0) {
        converged = true;
    } else {
        copy(n, r, rt);
        precond(m1, m2, m3, n, r, p);
        product(a1, a2, a3, n, p, q);
        precondT(m1, m2, m3, n, rt, pt);
        productT(a1, a2, a3, n, pt, qt);
        complex8 rho = dotOf(conj, n, pt, r);
        for (int i = 0; i < n; ++i)
            xt[i] = complex8(0, 0);
        // Dual products count as well, so a single step adds 2 and a composite step 4.
        products = 2;
        iterations = 1;
        while (iterations <= limit) {
            if (outputLevel >= 2) line("", iterations, products, res, resDual);
            if (products > limit) break;
            const complex8 sigma = dotOf(conj, n, pt, q);
            for (int i = 0; i < n; ++i) {
                y[i] = sigma * r[i] - rho * q[i];
                yt[i] = sigma * rt[i] - rho * qt[i];
            }
            const double s = norm_c(n, y);
            if (s > 0) {
                scale(n, 1.0 / s, y);
                // yt is scaled by the norm of y, not by its own, because both sides use the same
                // beta1 and step lengths.
                scale(n, 1.0 / s, yt);
            }
            precond(m1, m2, m3, n, y, zh);
            precondT(m1, m2, m3, n, yt, zt);
            if (isZero(sigma)) divisionStop("csbicg_c", "pap1");
            const complex8 theta = s * dotOf(conj, n, zt, y);
            const complex8 X = theta / sigma;
            if (isZero(rho)) divisionStop("csbicg_c", "bp");
            const complex8 beta1 = X / rho;
            axpy(n, beta1, p, zh);
            product(a1, a2, a3, n, zh, y);
            axpy(n, beta1, pt, zt);
            productT(a1, a2, a3, n, zt, yt);
            const complex8 omega = dotOf(conj, n, zt, y);
            double t = DBL_MAX;
            // The choice of step rests on the primal vectors; the dual ones follow it.
            if (s > res * std::abs(sigma)) t = cs_step2_resnorm(n, rho, X, sigma, omega, r, q, y);
            const double bound = s * std::abs(omega);
            products += 2;
            if (t < bound || std::isnan(t) || std::isnan(bound)) {
                if (isZero(sigma)) divisionStop("csbicg_c", "pap3");
                if (isZero(omega)) divisionStop("csbicg_c", "zaz");
                const complex8 alpha1 = rho / sigma, alpha2 = X / omega;
                for (int i = 0; i < n; ++i) {
                    x[i] += alpha1 * p[i] + alpha2 * zh[i];
                    xt[i] += alpha1 * pt[i] + alpha2 * zt[i];
                    r[i] -= alpha1 * q[i] + alpha2 * y[i];
                    rt[i] -= alpha1 * qt[i] + alpha2 * yt[i];
                }
                res = norm_c(n, r);
                resDual = norm_c(n, rt);
                rel = res / res0;
                if (rel > relAccuracy) {
                    // q and qt are scratch here and are refilled by the two products below, after
                    // p and pt have been rebuilt.
                    precond(m1, m2, m3, n, r, q);
                    precondT(m1, m2, m3, n, rt, qt);
                    const complex8 rho2 = dotOf(conj, n, qt, r);
                    if (isZero(X)) divisionStop("csbicg_c", "bz");
                    const complex8 beta = rho2 / X;
                    for (int i = 0; i < n; ++i) {
                        p[i] = q[i] + beta * zh[i];
                        pt[i] = qt[i] + beta * zt[i];
                    }
                    product(a1, a2, a3, n, p, q);
                    productT(a1, a2, a3, n, pt, qt);
                    rho = rho2;
                    products += 2;
                }
            } else {
                if (isZero(sigma)) divisionStop("csbicg_c", "pap2");
                const complex8 alpha = rho / sigma;
                axpy(n, alpha, p, x);
                axpy(n, alpha, pt, xt);
                axpy(n, -alpha, q, r);
                axpy(n, -alpha, qt, rt);
                copy(n, zh, p);
                copy(n, zt, pt);
                copy(n, y, q);
                copy(n, yt, qt);
                res = norm_c(n, r);
                resDual = norm_c(n, rt);
                // The single step lets the larger of the two residuals decide: res 1e-7, resDual
                // 1e-5 and res0 1 give 1e-5. The composite step uses res alone.
                rel = std::max(res, resDual) / res0;
                rho = X;
            }
            if (absoluteTest(n, absAccuracy, res, iterations, x, xprev, lastChange, changeFormed)) {
                converged = true;
                break;
            }
            if (res == 0 || rel <= relAccuracy) {
                converged = true;
                break;
            }
            if (products >= limit) break;
            ++iterations;
        }
    }
    if (!converged) {
        line("WARNING: Maximum number of iterations exceeded in csbicg_c...");
        status = 5;
    }
    if (outputLevel >= 1) {
        line("   csbicg iterations, matmuls: ", iterations, products);
        line("   csbicg residual (rel,abs): ", rel,
             (iterations > 1 && absAccuracy < 0) ? (changeFormed ? lastChange : 0.0) : res);
    }
    limit = products;
}

} // namespace semquill
