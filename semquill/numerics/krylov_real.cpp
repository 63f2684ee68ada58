/*
 * Solves A x = b for real vectors by preconditioned conjugate gradients, composite-step conjugate
 * gradients and composite-step biconjugate gradients. Matrix and preconditioner are callbacks, and
 * the work arrays come from the caller and are overwritten. The composite-step solvers look one
 * direction ahead, compare the residual of one step with that of two through doubleStepNorm, and
 * then commit to either. After each step they apply the absolute test and then the relative one,
 * and meeting either ends the solve. limit is both the cap and the returned count, so it has to be
 * reset between calls.
 */
#include "numerics/krylov_real.hpp"

#include <cblas.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/krylov_common.hpp"
#include "numerics/vector_ops.hpp"

namespace semquill {

namespace {

// The BLAS wrappers here return early for an empty vector.
void copy(int n, const double* x, double* y) {
    if (n > 0) cblas_dcopy(n, x, 1, y, 1);
}
void axpy(int n, double a, const double* x, double* y) {
    if (n > 0) cblas_daxpy(n, a, x, 1, y, 1);
}
// An empty vector has norm 0, which sends the composite-step solvers to their converged exit
// before any division by res0.
double nrm2(int n, const double* x) {
    return n > 0 ? cblas_dnrm2(n, x, 1) : 0.0;
}

using krylov_common::absoluteTest;
using krylov_common::changeAndCopy;
using krylov_common::divisionStop;
using krylov_common::line;

// Square of the double-step residual norm times |pap qq|, in one pass.
double doubleStepNorm(int n, double rho, double zeta, double pap, double qq, const double* r, const double* q,
                      const double* v) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // This is r - (rho/pap) q - (zeta/qq) v multiplied through by pap qq. For pap 2, qq 3, rho
        // 4 and zeta 6 it gives 6 r - 12 q - 12 v, six times r - 2 q - 2 v.
        const double e = pap * qq * r[i] - rho * qq * q[i] - zeta * pap * v[i];
        sum += e * e;
    }
    // The root puts the result on the same scale as |s qq|, which the callers compare it with.
    return std::sqrt(sum);
}

} // namespace

// Makes the file-local norm callable from other units; the solvers here use doubleStepNorm
// directly.
double cscg_resnorm_r(const int& n, const double& rho, const double& zeta, const double& pap,
                      const double& qq, const double* r, const double* q, const double* v) {
    return doubleStepNorm(n, rho, zeta, pap, qq, r, q, v);
}

// rho, the product of r with the preconditioned r, drives both the steps and the tests. It keeps
// its sign in alpha and beta, while tests and printing use its magnitude. w holds A x, then
// alternates between A p and the preconditioned residual.
void cg_rs(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
           int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
           void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
           int& status, double* r, double* w, double* p, double* xprev) {
    status = 0;
    if (outputLevel >= 2) line("    cg started: ", relAccuracy, absAccuracy, limit);
    copy(n, b, r);
    product(a1, a2, a3, n, x, w);
    axpy(n, -1.0, w, r);
    precond(m1, m2, m3, n, r, p);
    double rho = dot_r(n, r, p);
    const double rho0 = rho;
    if (std::isnan(rho)) fatalError("cg_rs: Failure 1 - Undefined Matrix !!");
    int count = 1;
    // rho scales like a squared norm, so the accuracy is squared too: rho0 9 and relAccuracy 0.01
    // give 0.0009, a drop of the root from 3 to 0.03.
    const double relTolerance = std::abs(rho0) * relAccuracy * relAccuracy;
    double lastChange = 0;
    for (int k = 1; k <= limit; ++k) {
        if (outputLevel >= 2) line("", k, std::sqrt(std::abs(rho)));
        if (absAccuracy >= 0) {
            if (std::abs(rho) <= absAccuracy * absAccuracy) break;
        } else if (k == 1) {
            copy(n, x, xprev);
        } else {
            // Measures the step taken in the previous pass, because the test stands before the
            // update of x.
            lastChange = changeAndCopy(n, x, xprev);
            if (lastChange <= std::abs(absAccuracy)) break;
        }
        // Both alpha and the next beta depend on a nonzero rho. With a negative absAccuracy no
        // earlier test would have caught the zero.
        if (rho == 0) break;
        product(a1, a2, a3, n, p, w);
        const double alpha = rho / dot_r(n, p, w);
        axpy(n, alpha, p, x);
        axpy(n, -alpha, w, r);
        // The update of r was the last use of A p, so w is free for the preconditioned residual.
        precond(m1, m2, m3, n, r, w);
        const double rhoNew = dot_r(n, r, w);
        if (std::abs(rhoNew) <= relTolerance) {
            // rho must be stored before leaving, since the NaN check and the report below read it.
            rho = rhoNew;
            break;
        }
        // beta needs the old rho, so rho is replaced only after p has been rebuilt.
        const double beta = rhoNew / rho;
        for (int i = 0; i < n; ++i)
            p[i] = beta * p[i] + w[i];
        rho = rhoNew;
        count = k + 1;
    }
    // NaN passes none of the loop's tests, so it is found here once the passes have run out.
    if (std::isnan(std::abs(rho))) fatalError("cg_rs: Failure 2 - Undefined Matrix !!");
    // count exceeds limit only if no pass broke out. A limit of 0 also lands here, with count 1
    // and x unchanged.
    if (count > limit) {
        line("WARNING: Maximum number of iterations exceeded in cg_rs...");
        status = 5;
    }
    if (outputLevel >= 1) {
        line("   cg matmuls: ", count);
        const double absValue = (count > 1 && absAccuracy < 0) ? lastChange : std::sqrt(std::abs(rho));
        if (std::abs(rho0) > 0) {
            line("   cg residual (rel,abs): ", std::sqrt(std::abs(rho) / std::abs(rho0)), absValue);
        } else {
            line("   cg residual (rel,abs)", 0.0, absValue);
        }
    }
    limit = count;
}

// Each pass relies on q = A p and rho = (p, r). The single step keeps the direction and product
// already prepared in z and v; the composite step jumps over that intermediate point and builds a
// fresh direction, at the cost of one more product.
void cscg_r(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
            int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
            void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
            int& status, double* r, double* z, double* p, double* q, double* v, double* xprev) {
    status = 0;
    if (outputLevel >= 2) line("    cscg started: ", relAccuracy, absAccuracy, limit);
    copy(n, b, r);
    product(a1, a2, a3, n, x, z);
    axpy(n, -1.0, z, r);
    int products = 1;
    int iterations = 0;
    double res = nrm2(n, r);
    const double res0 = res;
    double rr = 1.0;
    double lastChange = 0;
    bool changeFormed = false;
    bool converged = false;
    double rho = 0;
    // Leaves x as given, with one product counted, and guarantees that res0 is not 0 in the ratios
    // below.
    if ((absAccuracy >= 0 && res <= absAccuracy) || res == 0) {
        converged = true;
    } else {
        precond(m1, m2, m3, n, r, p);
        product(a1, a2, a3, n, p, q);
        products = 2;
        rho = dot_r(n, p, r);
        iterations = 1;
        while (iterations <= limit) {
            if (outputLevel >= 2) line("", iterations, products, res);
            if (products > limit) break;
            const double pap = dot_r(n, p, q);
            // v is the single-step residual multiplied by pap, so no division is needed before pap
            // has been checked. For pap 2 and rho 4 it is 2 r - 4 q, twice r - 2 q.
            for (int i = 0; i < n; ++i)
                v[i] = pap * r[i] - rho * q[i];
            const double s = nrm2(n, v);
            // The length of v moves into s; when s is 0 the vector is already zero and stays
            // unscaled.
            if (s > 0) cblas_dscal(n, 1.0 / s, v, 1);
            precond(m1, m2, m3, n, v, z);
            if (pap == 0) divisionStop("cscg_r", "pap1");
            // z and v are both shortened by s, so s enters once to restore the scale. zeta is the
            // rho that belongs to the next direction.
            const double zeta = dot_r(n, z, v) * s / pap;
            if (rho == 0) divisionStop("cscg_r", "bp");
            // After this z is the next direction, and the product replaces the scaled residual in
            // v by A z.
            axpy(n, zeta / rho, p, z);
            product(a1, a2, a3, n, z, v);
            ++products;
            const double qq = dot_r(n, z, v);
            double t = DBL_MAX;
            // s / |pap| is the single-step residual norm. With res 1, pap 2 and s 5 it would be
            // 2.5, a rise, so the double step is evaluated; without a rise t stays at DBL_MAX and
            // the single step wins.
            if (s > res * std::abs(pap)) t = doubleStepNorm(n, rho, zeta, pap, qq, r, q, v);
            // Both sides are scaled by |pap qq|. A NaN makes the comparison false and so selects
            // the double step.
            if (t >= std::abs(s * qq)) {
                if (pap == 0) divisionStop("cscg_r", "pap2");
                const double alpha = rho / pap;
                axpy(n, alpha, p, x);
                axpy(n, -alpha, q, r);
                // The old p and q are no longer needed once x and r have moved. Taking over z and
                // v saves a product on the next pass.
                copy(n, z, p);
                copy(n, v, q);
                rho = zeta;
                res = nrm2(n, r);
                rr = res / res0;
            } else {
                if (pap == 0) divisionStop("cscg_r", "pap3");
                const double c1 = rho / pap;
                if (qq == 0) divisionStop("cscg_r", "zaz");
                const double c2 = zeta / qq;
                for (int i = 0; i < n; ++i) {
                    x[i] += c1 * p[i] + c2 * z[i];
                    r[i] -= c1 * q[i] + c2 * v[i];
                }
                res = nrm2(n, r);
                rr = res / res0;
                // A solve about to end on the relative test skips the restart and its product.
                if (rr > relAccuracy) {
                    precond(m1, m2, m3, n, r, q);
                    rho = dot_r(n, q, r);
                    if (zeta == 0) divisionStop("cscg_r", "bz");
                    // rho is already the new product here, while zeta still belongs to the
                    // intermediate step; their ratio ties the new direction to z.
                    const double beta = rho / zeta;
                    for (int i = 0; i < n; ++i)
                        p[i] = q[i] + beta * z[i];
                    product(a1, a2, a3, n, p, q);
                    ++products;
                }
            }
            // This runs before the relative test, so with a negative absAccuracy lastChange is
            // current whichever test ends the solve.
            if (absoluteTest(n, absAccuracy, res, iterations, x, xprev, lastChange, changeFormed)) {
                converged = true;
                break;
            }
            if (res == 0 || rr <= relAccuracy) {
                converged = true;
                break;
            }
            // Tested after the step, so the count can pass the cap: 9 products and a composite
            // step under limit 10 give 11.
            if (products >= limit) break;
            ++iterations;
        }
    }
    // A solve that ends without meeting its tolerance (product or iteration limit, or a residual that is not
    // a number) is reported, never returned as converged.
    if (!converged) {
        line("WARNING: Maximum number of iterations exceeded in cscg_r...");
        status = 5;
    }
    if (outputLevel >= 1) {
        line("   cscg iterations, matmuls: ", iterations, products);
        line("   cscg residual (rel,abs): ", rr,
             (iterations > 1 && absAccuracy < 0) ? (changeFormed ? lastChange : 0.0) : res);
    }
    limit = products;
}

// Couples the recurrence of cscg_r with a shadow one that uses precondT and productT. The scalars
// come from products of a shadow vector with a primal one and serve both sides, so the two sets
// must be updated in step.
void csbicg_r(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
              int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
              void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
              RealCallback precondT, RealCallback productT, int& status, double* r, double* z, double* p,
              double* q, double* v, double* rs, double* zs, double* ps, double* qs, double* vs,
              double* reserved, double* xprev) {
    (void)reserved;
    status = 0;
    if (outputLevel >= 2) line("    bicscg started: ", relAccuracy, absAccuracy, limit);
    // The incoming x is discarded. Starting from zero makes r equal to b without a product.
    fill_r(n, 0.0, x);
    copy(n, b, r);
    double res = nrm2(n, r);
    const double res0 = res;
    double resShadow = 0;
    int iterations = 0;
    int products = 0;
    double rr = 0.0;
    double lastChange = 0;
    bool changeFormed = false;
    bool converged = false;
    if (res0 <= 0) {
        converged = true;
    } else {
        // The shadow residual starts as a copy of r and then evolves on its own.
        copy(n, r, rs);
        precond(m1, m2, m3, n, r, p);
        product(a1, a2, a3, n, p, q);
        precondT(m1, m2, m3, n, rs, ps);
        productT(a1, a2, a3, n, ps, qs);
        products = 2;
        double rho = dot_r(n, ps, r);
        iterations = 1;
        while (iterations <= limit) {
            if (outputLevel >= 2) line("", iterations, products, res, resShadow);
            if (products > limit) break;
            const double pap = dot_r(n, ps, q);
            for (int i = 0; i < n; ++i) {
                v[i] = pap * r[i] - rho * q[i];
                vs[i] = pap * rs[i] - rho * qs[i];
            }
            const double s = nrm2(n, v);
            if (s > 0) {
                cblas_dscal(n, 1.0 / s, v, 1);
                // Dividing by the norm of v, not of vs, keeps zeta / rho valid for both
                // directions.
                cblas_dscal(n, 1.0 / s, vs, 1);
            }
            precond(m1, m2, m3, n, v, z);
            precondT(m1, m2, m3, n, vs, zs);
            if (pap == 0) divisionStop("csbicg_r", "pap1");
            const double zeta = dot_r(n, zs, v) * s / pap;
            if (rho == 0) divisionStop("csbicg_r", "bp");
            const double beta1 = zeta / rho;
            axpy(n, beta1, p, z);
            product(a1, a2, a3, n, z, v);
            axpy(n, beta1, ps, zs);
            productT(a1, a2, a3, n, zs, vs);
            // One product with A and one with its transposed counterpart are charged per look
            // ahead, and two more for a restart.
            products += 2;
            const double qq = dot_r(n, zs, v);
            double t = DBL_MAX;
            if (s > res * std::abs(pap)) t = doubleStepNorm(n, rho, zeta, pap, qq, r, q, v);
            if (t >= std::abs(s * qq)) {
                if (pap == 0) divisionStop("csbicg_r", "pap2");
                const double alpha = rho / pap;
                axpy(n, alpha, p, x);
                axpy(n, -alpha, q, r);
                axpy(n, -alpha, qs, rs);
                // All four vectors move together; a shadow vector left behind would break the
                // products that form pap and rho on the next pass.
                copy(n, z, p);
                copy(n, zs, ps);
                copy(n, v, q);
                copy(n, vs, qs);
                rho = zeta;
                res = nrm2(n, r);
                resShadow = nrm2(n, rs);
                // The relative test after a single step waits for the shadow residual too, while a
                // composite step looks at res alone.
                rr = std::max(res, resShadow) / res0;
            } else {
                if (pap == 0) divisionStop("csbicg_r", "pap3");
                const double c1 = rho / pap;
                if (qq == 0) divisionStop("csbicg_r", "zaz");
                const double c2 = zeta / qq;
                // Both residuals advance, but no shadow iterate is accumulated here.
                for (int i = 0; i < n; ++i) {
                    x[i] += c1 * p[i] + c2 * z[i];
                    r[i] -= c1 * q[i] + c2 * v[i];
                    rs[i] -= c1 * qs[i] + c2 * vs[i];
                }
                res = nrm2(n, r);
                resShadow = nrm2(n, rs);
                rr = res / res0;
                if (rr > relAccuracy) {
                    // q and qs briefly hold the preconditioned residuals, and the products below
                    // restore them to the images of p and ps.
                    precond(m1, m2, m3, n, r, q);
                    precondT(m1, m2, m3, n, rs, qs);
                    rho = dot_r(n, qs, r);
                    if (zeta == 0) divisionStop("csbicg_r", "bz");
                    const double beta = rho / zeta;
                    for (int i = 0; i < n; ++i) {
                        p[i] = q[i] + beta * z[i];
                        ps[i] = qs[i] + beta * zs[i];
                    }
                    product(a1, a2, a3, n, p, q);
                    productT(a1, a2, a3, n, ps, qs);
                    products += 2;
                }
            }
            if (absoluteTest(n, absAccuracy, res, iterations, x, xprev, lastChange, changeFormed)) {
                converged = true;
                break;
            }
            if (res == 0 || rr <= relAccuracy) {
                converged = true;
                break;
            }
            if (products >= limit) break;
            ++iterations;
        }
    }
    if (!converged) {
        line("WARNING: Maximum number of iterations exceeded in csbicg_r...");
        status = 5;
    }
    if (outputLevel >= 1) {
        // In the first iteration there is no earlier iterate to compare with, so the residual norm
        // is printed even when absAccuracy is negative.
        line("   csbicg iterations, matmuls: ", iterations, products);
        line("   csbicg residual (rel,abs): ", rr,
             (iterations > 1 && absAccuracy < 0) ? (changeFormed ? lastChange : 0.0) : res);
    }
    limit = products;
}

} // namespace semquill
