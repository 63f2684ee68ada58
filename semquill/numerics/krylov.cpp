// CG, composite-step CG and composite-step BiCG written once over the scalar type: double (the _r/_rs
// entries of numerics/krylov_real.hpp) and complex8 (the _c/_ch entries of numerics/krylov_complex.hpp).
// Only the BLAS level-1 calls, the inner product and the routine names differ between the two; the
// iteration, the division stops and the stop tests are shared, so the two kinds cannot drift apart.
#include <cblas.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <type_traits>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/krylov_complex.hpp"
#include "numerics/krylov_real.hpp"
#include "numerics/vector_ops.hpp"
#include "numerics/vector_reductions.hpp"

namespace semquill {

namespace {

// The level-1 operations and the inner products of one scalar kind. For complex8, conj < 1 selects the
// unconjugated product of complex symmetric systems; the real kind has only one.
template <class T> struct Kind;

// The length guards keep an empty system away from the BLAS, so n = 0 leaves y untouched. The
// inner products pass n on as it is.
template <> struct Kind<double> {
    static void copy(int n, const double* x, double* y) {
        if (n > 0) cblas_dcopy(n, x, 1, y, 1);
    }
    static void axpy(int n, double a, const double* x, double* y) {
        if (n > 0) cblas_daxpy(n, a, x, 1, y, 1);
    }
    static void scale(int n, double a, double* x) {
        if (n > 0) cblas_dscal(n, a, x, 1);
    }
    static double nrm2(int n, const double* x) { return n > 0 ? cblas_dnrm2(n, x, 1) : 0.0; }
    static double dot(int n, const double* x, const double* y) { return dot_r(n, x, y); }
    // The first argument, conj, is accepted and ignored so that CompositeStep can call dotOf the
    // same way for both kinds.
    static double dotOf(int, int n, const double* x, const double* y) { return dot_r(n, x, y); }
};

template <> struct Kind<complex8> {
    static void copy(int n, const complex8* x, complex8* y) {
        if (n > 0) cblas_zcopy(n, x, 1, y, 1);
    }
    // The C interface of BLAS takes complex scalars by address, hence &a here where the real kind
    // passes a by value.
    static void axpy(int n, complex8 a, const complex8* x, complex8* y) {
        if (n > 0) cblas_zaxpy(n, &a, x, 1, y, 1);
    }
    // The factor is real for both kinds, because CompositeStep scales only by the reciprocal of a
    // norm.
    static void scale(int n, double a, complex8* x) {
        if (n > 0) cblas_zdscal(n, a, x, 1);
    }
    static double nrm2(int n, const complex8* x) { return norm_c(n, x); }
    // cg() calls this one and so has no choice of product; the composite-step solvers go through
    // dotOf, where conj decides.
    static complex8 dot(int n, const complex8* x, const complex8* y) { return dot_c(n, x, y); }
    static complex8 dotOf(int conj, int n, const complex8* x, const complex8* y) {
        return conj < 1 ? dotu_c(n, x, y) : dot_c(n, x, y);
    }
};

// One list-directed line: a blank, the text, then the values.
template <class... V> void line(const char* text, const V&... values) {
    // Each value brings its own leading blank, so an empty text with the values 3 and 0.5 gives
    // two blanks, 3, a blank and 0.5.
    std::ostream& s = out::stream();
    s << ' ' << text;
    ((s << ' ' << values), ...);
    s << '\n';
}

// Being noreturn, it lets the callers divide on the next line without an else branch. With
// "cscg_r" and "pap1" the message reads "cscg_r: Division by zero at (pap1)."
[[noreturn]] void divisionStop(const char* solver, const char* where) {
    fatalError(std::string(solver) + ": Division by zero at (" + where + ").");
}

// The comparison is exact: a tiny divisor passes, a complex one counts as zero only when both
// parts are, and a NaN is not zero.
template <class T> bool isZero(const T& v) {
    return v == T(0);
}

// The largest change of x since the previous iterate, copying x into it in the same pass.
template <class T> double changeAndCopy(int n, const T* x, T* xprev) {
    // The result is the maximum norm of the difference, by modulus for complex entries. Each entry
    // has to be compared before xprev[i] is overwritten.
    double d = 0;
    for (int i = 0; i < n; ++i) {
        d = std::max(d, static_cast<double>(std::abs(x[i] - xprev[i])));
        xprev[i] = x[i];
    }
    return d;
}

// The absolute test of the composite-step solvers: true when it declares convergence. A negative accuracy
// asks for the change of the iterate instead of the residual; the first iteration only records the iterate.
template <class T>
bool absoluteTest(int n, double absAccuracy, double res, int iterations, const T* x, T* xprev,
                  double& lastChange, bool& changeFormed) {
    // This form leaves xprev, lastChange and changeFormed alone, so xprev is needed only with a
    // negative accuracy. An accuracy of 0 is met only by a residual of exactly 0.
    if (absAccuracy >= 0) return res <= absAccuracy;
    if (iterations == 1) {
        if (n > 0) std::copy_n(x, n, xprev);
        return false;
    }
    // With an accuracy of -1e-6 the solve stops once no entry of x has moved by more than 1e-6 in
    // one step. As xprev is renewed here, the test must run once per iteration, or the change
    // would span several steps.
    lastChange = changeAndCopy(n, x, xprev);
    changeFormed = true;
    return lastChange <= std::abs(absAccuracy);
}

// The limit test at the end of a composite step: the product budget is spent, or the next step would pass
// the iteration limit (so the iteration count reported never exceeds the limit).
bool limitReached(int products, int iterations, int limit) {
    // With a limit of 10, a step that ends at 9 products may be followed by another and one that
    // ends at 10 may not. A double step can therefore carry the count past the limit.
    return products >= limit || iterations + 1 > limit;
}

// ||sigma omega r - omega rho q - sigma X y||, the residual norm after a double step.
template <class T>
double doubleStepNorm(int n, const T& rho, const T& X, const T& sigma, const T& omega, const T* r, const T* q,
                      const T* y) {
    // The residual after a double step is r - (rho / sigma) q - (X / omega) y. Multiplying it by
    // sigma omega removes both divisions, so the norm can be formed before either divisor has been
    // tested; the result is |sigma omega| times the true norm.
    const T cr = sigma * omega, cq = omega * rho, cy = sigma * X;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::norm(cr * r[i] - cq * q[i] - cy * y[i]);
    return std::sqrt(sum);
}

// The routine names of one solve, for the stops and the warning.
struct Names {
    const char* cg;
    const char* cscg;
    const char* csbicg;
};
// The members point to string literals, so a pointer taken from the temporary Names stays valid
// after it is gone, as solve() relies on.
template <class T> constexpr Names names() {
    if constexpr (std::is_same_v<T, double>)
        return {"cg_rs", "cscg_r", "csbicg_r"};
    else
        return {"cg_ch", "cscg_c", "csbicg_c"};
}

// Preconditioned conjugate gradients from the caller's x. Both callbacks take the input vector
// before the output vector. limit is the largest number of iterations on entry and the count on
// return, so it must be set again before every solve; status returns 0, or 5 when the limit was
// passed.
template <class T, class Callback>
void cg(int n, const T* b, T* x, double relAccuracy, double absAccuracy, int& limit, int outputLevel,
        void* a1, void* a2, void* a3, void* m1, void* m2, void* m3, Callback precond, Callback product,
        int& status, T* r, T* z, T* p, T* xprev) {
    using K = Kind<T>;
    const std::string name = names<T>().cg;
    status = 0;
    if (outputLevel >= 2) line("    cg started: ", relAccuracy, absAccuracy, limit);
    // These three lines form r = b - A x, with z as scratch for A x; x must therefore hold a
    // starting guess.
    K::copy(n, b, r);
    product(a1, a2, a3, n, x, z);
    K::axpy(n, T(-1), z, r);
    precond(m1, m2, m3, n, r, p);
    T rho = K::dot(n, r, p);
    // NaN in the matrix, the preconditioner or the starting guess tends to show in this first
    // inner product, before x has been changed.
    if (std::isnan(std::abs(rho))) fatalError(name + ": Failure 1 - Undefined Matrix !!");
    const double rho0 = std::abs(rho);
    double g = rho0;
    // count is the number of the iteration in progress. With a limit of 3, a stop in the third
    // leaves it at 3, while three full iterations without a stop leave it at 4, which the test
    // after the loop recognises.
    int count = 1;
    // rho is the square of the preconditioned residual norm, so the tolerance is squared too: an
    // accuracy of 1e-6 asks for rho to fall to 1e-12 of its first value.
    const double relTolerance = relAccuracy * relAccuracy * rho0;
    double lastChange = 0;
    for (int k = 1; k <= limit; ++k) {
        g = std::abs(rho);
        if (outputLevel >= 2) line("", k, std::sqrt(g));
        if (absAccuracy >= 0) {
            if (g <= absAccuracy * absAccuracy) break;
        } else if (k == 1) {
            K::copy(n, x, xprev);
        } else {
            // The change tested in iteration k is the one made by the step of iteration k - 1.
            lastChange = changeAndCopy(n, x, xprev);
            if (lastChange <= std::abs(absAccuracy)) break;
        }
        // A zero residual gives a zero direction, and alpha would become 0 / 0.
        if (g == 0) break;
        product(a1, a2, a3, n, p, z);
        const T alpha = rho / K::dot(n, p, z);
        K::axpy(n, alpha, p, x);
        // The residual is updated from z = A p instead of being formed anew from b - A x, which
        // saves a product per iteration. It must come before the preconditioner, which overwrites
        // z.
        K::axpy(n, -alpha, z, r);
        precond(m1, m2, m3, n, r, z);
        const T rhoNew = K::dot(n, r, z);
        g = std::abs(rhoNew);
        if (g <= relTolerance) break;
        // This beta makes the new direction conjugate to the old one; rho must still hold the
        // value from before the step.
        const T beta = rhoNew / rho;
        for (int i = 0; i < n; ++i)
            p[i] = z[i] + beta * p[i];
        rho = rhoNew;
        count = k + 1;
    }
    // A NaN that arises in the loop fails the comparisons on g, so it does not pass as a met
    // tolerance and ends here.
    if (std::isnan(g)) fatalError(name + ": Failure 2 - Undefined Matrix !!");
    if (count > limit) {
        line(("WARNING: Maximum number of iterations exceeded in " + name + "...").c_str());
        status = 5;
    }
    if (outputLevel >= 1) {
        line("   cg matmuls: ", count);
        // The absolute figure follows the test that was asked for: the change of x for a negative
        // accuracy once a second iteration has begun, otherwise the preconditioned residual norm.
        const double absValue = (count > 1 && absAccuracy < 0) ? lastChange : std::sqrt(g);
        if (rho0 > 0) {
            line("   cg residual (rel,abs): ", std::sqrt(g / rho0), absValue);
        } else {
            line("   cg residual (rel,abs)", 0.0, absValue);
        }
    }
    limit = count;
}

// Composite-step CG and, when the dual callbacks are given, composite-step BiCG: the dual vectors rt, zt,
// pt, qt, yt follow the primal ones through the transposed preconditioner and product. xt, the dual iterate,
// is formed only where the caller gives room for it.
template <class T, class Callback> struct CompositeStep {
    // The entry points fill this struct by position, so the order of the members must match their
    // initialiser lists. It owns nothing: all vectors are the caller's, of length n.
    int n;
    double relAccuracy, absAccuracy;
    int outputLevel;
    // a1 to a3 are handed unread to the products and m1 to m3 to the preconditioners.
    void *a1, *a2, *a3, *m1, *m2, *m3;
    Callback precond, product, precondT, productT;
    int conj;
    T *r, *zh, *p, *q, *y;
    T *rt, *zt, *pt, *qt, *yt, *xt; // all null for the CG form
    T* xprev;

    // limit bounds both the products and the iterations on entry and returns the number of
    // products. The method is const because only the vectors behind the pointers change.
    void solve(const T* b, T* x, int& limit, int& status) const {
        using K = Kind<T>;
        // The transposed product alone selects the form, so precondT and the vectors rt to yt must
        // be given along with it.
        const bool dual = productT != nullptr;
        const char* name = dual ? names<T>().csbicg : names<T>().cscg;
        const char* label = dual ? "csbicg" : "cscg";
        // Products per application: the BiCG form multiplies by the matrix and by its transpose
        // each time.
        const int step = dual ? 2 : 1;
        status = 0;
        if (outputLevel >= 2)
            line(dual ? "    bicscg started: " : "    cscg started: ", relAccuracy, absAccuracy, limit);
        int products = 0;
        double res = 0;
        if (dual) {
            // The BiCG form starts from x = 0.
            for (int i = 0; i < n; ++i)
                x[i] = T(0);
            // With x = 0 the residual is b itself and no product is spent on it.
            K::copy(n, b, r);
            res = K::nrm2(n, r);
        } else {
            K::copy(n, b, r);
            product(a1, a2, a3, n, x, zh);
            K::axpy(n, T(-1), zh, r);
            products = 1;
            res = K::nrm2(n, r);
        }
        const double res0 = res;
        double resDual = 0;
        int iterations = 0;
        // This value is printed if the solve is done at the start: 0 for BiCG, where b is then
        // zero, and 1 for CG, where no reduction has taken place.
        double rel = dual ? 0.0 : 1.0;
        double lastChange = 0;
        bool changeFormed = false;
        bool converged = false;
        // A zero residual must stop here, since res0 is a divisor later.
        const bool doneAtStart = dual ? res0 <= 0 : ((absAccuracy >= 0 && res <= absAccuracy) || res == 0);
        if (doneAtStart) {
            converged = true;
        } else {
            // The dual system starts from the same residual as the primal one.
            if (dual) K::copy(n, r, rt);
            precond(m1, m2, m3, n, r, p);
            product(a1, a2, a3, n, p, q);
            if (dual) {
                precondT(m1, m2, m3, n, rt, pt);
                productT(a1, a2, a3, n, pt, qt);
            }
            // The left vector of the inner products: the dual one in the BiCG form.
            const T* pl = dual ? pt : p;
            T rho = K::dotOf(conj, n, pl, r);
            if (xt)
                for (int i = 0; i < n; ++i)
                    xt[i] = T(0);
            // Both forms stand at two products: the CG form has done A x and A p, the BiCG form A
            // p and its transposed counterpart.
            products = 2;
            iterations = 1;
            while (iterations <= limit) {
                if (outputLevel >= 2) {
                    if (dual)
                        line("", iterations, products, res, resDual);
                    else
                        line("", iterations, products, res);
                }
                if (products > limit) break;
                const T sigma = K::dotOf(conj, n, dual ? pt : p, q);
                // y is sigma times the residual that a single step would leave, r - (rho / sigma)
                // q, formed without the division.
                for (int i = 0; i < n; ++i)
                    y[i] = sigma * r[i] - rho * q[i];
                if (dual)
                    for (int i = 0; i < n; ++i)
                        yt[i] = sigma * rt[i] - rho * qt[i];
                // A norm of 0 means that the single step lands on the solution; y then stays zero,
                // the single step is chosen and res becomes 0.
                const double s = K::nrm2(n, y);
                if (s > 0) {
                    K::scale(n, 1.0 / s, y);
                    // The dual vector is divided by the norm of y, not by its own, so that one
                    // factor s restores the scale of both in theta.
                    if (dual) K::scale(n, 1.0 / s, yt);
                }
                precond(m1, m2, m3, n, y, zh);
                if (dual) precondT(m1, m2, m3, n, yt, zt);
                if (isZero(sigma)) divisionStop(name, "pap1");
                const T theta = s * K::dotOf(conj, n, dual ? zt : zh, y);
                // X is the inner product of the next direction with the residual after a single
                // step, and so becomes the next rho if that step is taken. It needs y as the
                // scaled residual, before the product below overwrites it.
                const T X = theta / sigma;
                if (isZero(rho)) divisionStop(name, "bp");
                const T beta1 = X / rho;
                // zh turns from the preconditioned residual into the next direction, conjugate to
                // p; from the next line on, y holds A zh.
                K::axpy(n, beta1, p, zh);
                product(a1, a2, a3, n, zh, y);
                if (dual) {
                    K::axpy(n, beta1, pt, zt);
                    productT(a1, a2, a3, n, zt, yt);
                }
                const T omega = K::dotOf(conj, n, dual ? zt : zh, y);
                double t = DBL_MAX;
                // s / |sigma| is the residual norm after a single step. Only if it exceeds the
                // present one is the double step considered; otherwise t stays huge and the single
                // step is taken.
                if (s > res * std::abs(sigma)) t = doubleStepNorm(n, rho, X, sigma, omega, r, q, y);
                // t and bound both carry the factor |sigma omega|, so comparing them compares the
                // two residuals. With sigma = 2, omega = 3 and s = 4 the single step leaves 4 / 2
                // = 2 and bound is 12; t = 6 means that the double step leaves 1, and it is taken.
                const double bound = s * std::abs(omega);
                products += step;
                // Comparisons with NaN are false, so the two NaN tests are what sends such values
                // to this branch.
                if (t < bound || std::isnan(t) || std::isnan(bound)) {
                    // The double step.
                    if (isZero(sigma)) divisionStop(name, "pap3");
                    if (isZero(omega)) divisionStop(name, "zaz");
                    // Since zh is conjugate to p, the two step lengths are independent, and alpha1
                    // is the same as in the single step.
                    const T alpha1 = rho / sigma, alpha2 = X / omega;
                    for (int i = 0; i < n; ++i) {
                        x[i] += alpha1 * p[i] + alpha2 * zh[i];
                        r[i] -= alpha1 * q[i] + alpha2 * y[i];
                    }
                    if (dual) {
                        for (int i = 0; i < n; ++i)
                            rt[i] -= alpha1 * qt[i] + alpha2 * yt[i];
                        if (xt)
                            for (int i = 0; i < n; ++i)
                                xt[i] += alpha1 * pt[i] + alpha2 * zt[i];
                    }
                    res = K::nrm2(n, r);
                    if (dual) resDual = K::nrm2(n, rt);
                    rel = res / res0;
                    // The next direction costs a preconditioning and one product, or two of each
                    // in the BiCG form. It is skipped once the relative test is met, as the loop
                    // then ends below and p, q and rho are not read again.
                    if (rel > relAccuracy) {
                        // q has served its purpose in the residual update and is scratch for the
                        // preconditioned residual until the product refills it.
                        precond(m1, m2, m3, n, r, q);
                        if (dual) precondT(m1, m2, m3, n, rt, qt);
                        const T rho2 = K::dotOf(conj, n, dual ? qt : q, r);
                        if (isZero(X)) divisionStop(name, "bz");
                        // X plays the part of the old rho for the direction zh, so this beta makes
                        // the new p conjugate to zh.
                        const T beta = rho2 / X;
                        for (int i = 0; i < n; ++i)
                            p[i] = q[i] + beta * zh[i];
                        product(a1, a2, a3, n, p, q);
                        if (dual) {
                            for (int i = 0; i < n; ++i)
                                pt[i] = qt[i] + beta * zt[i];
                            productT(a1, a2, a3, n, pt, qt);
                        }
                        rho = rho2;
                        products += step;
                    }
                } else {
                    // The single step.
                    if (isZero(sigma)) divisionStop(name, "pap2");
                    const T alpha = rho / sigma;
                    // x and r need the old p and q, so they are updated before the copies below
                    // replace them.
                    K::axpy(n, alpha, p, x);
                    K::axpy(n, -alpha, q, r);
                    // The next direction and its product are already in zh and y. A single step
                    // therefore costs one product, or two in the BiCG form, and a double step that
                    // goes on costs twice that.
                    K::copy(n, zh, p);
                    K::copy(n, y, q);
                    if (dual) {
                        if (xt) K::axpy(n, alpha, pt, xt);
                        K::axpy(n, -alpha, qt, rt);
                        K::copy(n, zt, pt);
                        K::copy(n, yt, qt);
                    }
                    res = K::nrm2(n, r);
                    if (dual) resDual = K::nrm2(n, rt);
                    // In the BiCG form the worse of the two residuals counts here: with res0 = 1,
                    // res = 1e-9 and resDual = 1e-5, rel is 1e-5.
                    rel = (dual ? std::max(res, resDual) : res) / res0;
                    rho = X;
                }
                // This call comes first because it also records x for the next comparison.
                if (absoluteTest(n, absAccuracy, res, iterations, x, xprev, lastChange, changeFormed)) {
                    converged = true;
                    break;
                }
                if (res == 0 || rel <= relAccuracy) {
                    converged = true;
                    break;
                }
                if (limitReached(products, iterations, limit)) break;
                ++iterations;
            }
        }
        // A solve that ends without meeting its tolerance (product or iteration limit, or a residual that is
        // not a number) is reported, never returned as converged.
        if (!converged) {
            line(("WARNING: Maximum number of iterations exceeded in " + std::string(name) + "...").c_str());
            status = 5;
        }
        if (outputLevel >= 1) {
            line((std::string("   ") + label + " iterations, matmuls: ").c_str(), iterations, products);
            line((std::string("   ") + label + " residual (rel,abs): ").c_str(), rel,
                 (iterations > 1 && absAccuracy < 0) ? (changeFormed ? lastChange : 0.0) : res);
        }
        // The caller's limit is overwritten with the products used: a CG form solve that converges
        // in one single step returns 3.
        limit = products;
    }
};

} // namespace

// zeta, pap, qq and v take the places of X, sigma, omega and y. The result carries the factor |pap
// qq|, so it is not the residual norm itself.
double cscg_resnorm_r(const int& n, const double& rho, const double& zeta, const double& pap,
                      const double& qq, const double* r, const double* q, const double* v) {
    return doubleStepNorm(n, rho, zeta, pap, qq, r, q, v);
}

double cs_step2_resnorm(const int& n, const complex8& rho, const complex8& X, const complex8& sigma,
                        const complex8& omega, const complex8* r, const complex8* q, const complex8* y) {
    return doubleStepNorm(n, rho, X, sigma, omega, r, q, y);
}

// w is the scratch vector that cg() calls z; x holds the starting guess on entry and the last
// iterate on return.
void cg_rs(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
           int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
           void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
           int& status, double* r, double* w, double* p, double* xprev) {
    cg<double>(n, b, x, relAccuracy, absAccuracy, limit, outputLevel, a1, a2, a3, m1, m2, m3, precond,
               product, status, r, w, p, xprev);
}

// There is no conj argument: the inner products are those of dot_c.
void cg_ch(const int& n, const complex8* b, complex8* x, const double& relAccuracy, const double& absAccuracy,
           int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
           void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
           ComplexCallback product, int& status, complex8* r, complex8* z, complex8* p, complex8* xprev) {
    cg<complex8>(n, b, x, relAccuracy, absAccuracy, limit, outputLevel, a1, a2, a3, m1, m2, m3, precond,
                 product, status, r, z, p, xprev);
}

void cscg_r(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
            int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
            void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
            int& status, double* r, double* z, double* p, double* q, double* v, double* xprev) {
    // The two null callbacks select the CG form, and the six null vectors are the dual ones it
    // does not touch. The 0 stands for conj, which the real kind ignores.
    const CompositeStep<double, RealCallback> s{
        n,  relAccuracy, absAccuracy, outputLevel, a1,      a2,      a3,      m1,      m2,
        m3, precond,     product,     nullptr,     nullptr, 0,       r,       z,       p,
        q,  v,           nullptr,     nullptr,     nullptr, nullptr, nullptr, nullptr, xprev};
    s.solve(b, x, limit, status);
}

void cscg_c(const int& n, const complex8* b, complex8* x, const double& relAccuracy,
            const double& absAccuracy, int& limit, const int& outputLevel, void* const& a1, void* const& a2,
            void* const& a3, void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
            ComplexCallback product, const int& conj, int& status, complex8* r, complex8* zh, complex8* p,
            complex8* q, complex8* y, complex8* xprev) {
    // The same CG form, but here conj reaches the inner products: below 1 they are unconjugated.
    const CompositeStep<complex8, ComplexCallback> s{
        n,  relAccuracy, absAccuracy, outputLevel, a1,      a2,      a3,      m1,      m2,
        m3, precond,     product,     nullptr,     nullptr, conj,    r,       zh,      p,
        q,  y,           nullptr,     nullptr,     nullptr, nullptr, nullptr, nullptr, xprev};
    s.solve(b, x, limit, status);
}

void csbicg_r(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
              int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
              void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
              RealCallback precondT, RealCallback productT, int& status, double* r, double* z, double* p,
              double* q, double* v, double* rs, double* zs, double* ps, double* qs, double* vs,
              double* reserved, double* xprev) {
    // The real form keeps its reserved vector untouched: it forms no dual iterate.
    (void)reserved;
    // The null pointer before xprev is xt, which makes solve() skip the dual iterate. Any starting
    // values in x are overwritten with zeros.
    const CompositeStep<double, RealCallback> s{
        n,  relAccuracy, absAccuracy, outputLevel, a1,       a2, a3, m1,      m2,
        m3, precond,     product,     precondT,    productT, 0,  r,  z,       p,
        q,  v,           rs,          zs,          ps,       qs, vs, nullptr, xprev};
    s.solve(b, x, limit, status);
}

void csbicg_c(const int& n, const complex8* b, complex8* x, const double& relAccuracy,
              const double& absAccuracy, int& limit, const int& outputLevel, void* const& a1, void* const& a2,
              void* const& a3, void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
              ComplexCallback product, ComplexCallback precondT, ComplexCallback productT, const int& conj,
              int& status, complex8* r, complex8* zh, complex8* p, complex8* q, complex8* y, complex8* rt,
              complex8* zt, complex8* pt, complex8* qt, complex8* yt, complex8* xt, complex8* xprev) {
    // xt is passed on as given: if it is not null, solve() zeroes it and accumulates the dual
    // iterate in it; if null, only x is formed.
    const CompositeStep<complex8, ComplexCallback> s{
        n,  relAccuracy, absAccuracy, outputLevel, a1,       a2,   a3, m1, m2,
        m3, precond,     product,     precondT,    productT, conj, r,  zh, p,
        q,  y,           rt,          zt,          pt,       qt,   yt, xt, xprev};
    s.solve(b, x, limit, status);
}

} // namespace semquill
