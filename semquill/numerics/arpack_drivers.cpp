/*
 * Runs ARPACK's reverse-communication loop for real symmetric and complex hermitian matrices and
 * turns its end state into sorted eigenpairs. The exported functions are thin wrappers over
 * templates: the poly and inv pairs clear the caller's workspace, let aupd ask for operator
 * products and answer each request by a polynomial filter or an inner conjugate-gradient solve.
 * The vec functions then extract vectors from the state left in resid, v, workd, workl, iparam and
 * ipntr, so they follow an iteration with the same n, nev, ncv, tol and side. finishPairs discards
 * ARPACK's eigenvalues and recomputes them with matmul before sorting.
 */
#include "numerics/arpack_drivers.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/krylov_complex.hpp"
#include "numerics/krylov_real.hpp"
#include "numerics/poly_filters.hpp"

extern "C" {
// Fortran entry points: every argument goes by address, and the trailing std::size_t values are
// the hidden lengths of the character arguments, passed by value after the regular list in the
// order in which the strings appear.
void dsaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev, const double* tol,
             double* resid, const int* ncv, double* v, const int* ldv, int* iparam, int* ipntr, double* workd,
             double* workl, const int* lworkl, int* info, std::size_t bmatLen, std::size_t whichLen);
void dseupd_(const int* rvec, const char* howmny, int* select, double* d, double* z, const int* ldz,
             const double* sigma, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam,
             int* ipntr, double* workd, double* workl, const int* lworkl, int* info, std::size_t howmnyLen,
             std::size_t bmatLen, std::size_t whichLen);
// ARPACK has no separate hermitian driver, so the complex family uses the general one; hence the
// additional rwork, the complex Ritz values and the "LR" selection code below.
void znaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev, const double* tol,
             semquill::complex8* resid, const int* ncv, semquill::complex8* v, const int* ldv, int* iparam,
             int* ipntr, semquill::complex8* workd, semquill::complex8* workl, const int* lworkl,
             double* rwork, int* info, std::size_t bmatLen, std::size_t whichLen);
void zneupd_(const int* rvec, const char* howmny, int* select, semquill::complex8* d, semquill::complex8* z,
             const int* ldz, const semquill::complex8* sigma, semquill::complex8* workev, const char* bmat,
             const int* n, const char* which, const int* nev, const double* tol, semquill::complex8* resid,
             const int* ncv, semquill::complex8* v, const int* ldv, int* iparam, int* ipntr,
             semquill::complex8* workd, semquill::complex8* workl, const int* lworkl, double* rwork,
             int* info, std::size_t howmnyLen, std::size_t bmatLen, std::size_t whichLen);
}

namespace semquill {

namespace {

// Selects the ARPACK family at compile time; used in if constexpr, it keeps the branch with the
// wrong pointer types from being instantiated.
template <class V> constexpr bool isComplex = std::is_same_v<V, complex8>;

// Each value is preceded by a blank, so a text that itself ends in a blank gives two: "iterations:
// " with 3, 40, 800 prints "iterations:  3 40 800". The line is not flushed here.
template <class... V> void line(const std::string& text, const V&... values) {
    std::ostream& s = out::stream();
    s << text;
    ((s << ' ' << values), ...);
    s << '\n';
}

template <class V> void zero(std::size_t count, V* a) {
    std::fill(a, a + count, V(0));
}

// x - L (L^H x) for the nlocked orthonormal columns L (n x nlocked) of locked: the component of x outside
// the locked vectors. t holds nlocked coefficients.
template <class V> void projectOut(int n, const Locked<V>& locked, V* x, V* t) {
    // Leaves before t or locked.vectors is touched, so the drivers may call this unconditionally
    // even when t is empty and vectors is null.
    if (locked.count <= 0) return;
    const std::size_t len = std::size_t(n);
    // The coefficients are computed from the unchanged x before anything is subtracted. That is a
    // complete projection because the columns are orthonormal; columns that overlap would leave a
    // remainder.
    for (int j = 0; j < locked.count; ++j) {
        const V* l = locked.vectors + len * std::size_t(j);
        V s(0);
        for (int i = 0; i < n; ++i) {
            if constexpr (isComplex<V>) {
                // The conjugate belongs on the locked vector. With n = 1, l = i and x = i it gives
                // s = 1 and x - s l = 0; without it s = -1 and x would grow to 2i.
                s += std::conj(l[i]) * x[i];
            } else {
                s += l[i] * x[i];
            }
        }
        t[j] = s;
    }
    for (int j = 0; j < locked.count; ++j) {
        const V* l = locked.vectors + len * std::size_t(j);
        const V s = t[j];
        for (int i = 0; i < n; ++i)
            x[i] -= s * l[i];
    }
}

// One reverse-communication call of the family's iteration routine.
template <class V>
void aupd(int& ido, const char* which, const int& n, const int& nev, const double& tol, V* resid,
          const int& ncv, V* v, int* iparam, int* ipntr, V* workd, V* workl, const int& lworkl, double* rwork,
          int& status) {
    // "I" selects the standard problem without a mass matrix, and n is passed twice, as the order
    // and as the leading dimension of v. The closing 1 and 2 are the lengths of "I" and of the
    // two-letter which.
    if constexpr (isComplex<V>) {
        znaupd_(&ido, "I", &n, which, &nev, &tol, resid, &ncv, v, &n, iparam, ipntr, workd, workl, &lworkl,
                rwork, &status, 1, 2);
    } else {
        (void)rwork;
        dsaupd_(&ido, "I", &n, which, &nev, &tol, resid, &ncv, v, &n, iparam, ipntr, workd, workl, &lworkl,
                &status, 1, 2);
    }
}

// Prepares a fresh solve: everything ARPACK keeps between calls is cleared, then the three control
// entries are set. It has to run before the first aupd call and not again until the loop ends.
template <class V>
void clearState(int n, int ncv, int lworkl, int* iparam, const int& maxiter, int mode, V* resid, V* v,
                V* workd, V* workl, double* rwork) {
    zero(std::size_t(n), resid);
    zero(std::size_t(n) * std::size_t(ncv), v);
    zero(3 * std::size_t(n), workd);
    zero(std::size_t(lworkl), workl);
    // The real family hands in a null rwork, since dsaupd has no such argument.
    if (rwork) zero(std::size_t(ncv), rwork);
    zero(11, iparam);
    // The indices are one below ARPACK's: iparam(1) = 1 asks for exact shifts, iparam(3) is the
    // restart limit and iparam(7) the mode. ARPACK later overwrites iparam(3) with the restarts it
    // took, which is what the drivers print.
    iparam[0] = 1;
    iparam[2] = maxiter;
    iparam[6] = mode;
}

// The closing status check of the iteration: fatal for errors, info -1 for the iteration limit.
void statusCheck(int status, const std::string& name, const char* routine, const char* limitText, int& info) {
    // Status 3 is positive yet fatal: ARPACK could apply no shifts during a restart cycle.
    if (status < 0 || status == 3) {
        fatalError(name + ": ERROR in " + routine + ", info = " + std::to_string(status));
    }
    // Reaching the limit is reported through info and the program goes on. The -1 replaces a
    // positive code that an inner solve may have stored there earlier.
    if (status == 1) {
        line(name + limitText);
        info = -1;
    }
}

template <class V, class Callback>
void polyDriver(const char* name, const char* routine, const int& n, const int& nev, const double& tol,
                const int& maxiter, const int& degree, const int& ncv, const double& emin, const double& emax,
                const int& filter, void* const& values, void* const& ioff, void* const& ipos, Callback matmul,
                const int& verbosity, int& info, int* iparam, int* ipntr, V* fwork, V* resid, V* v, V* workd,
                double* rwork, const int& lworkl, V* workl, const Locked<V>& locked) {
    info = 0;
    // Mode 1 makes ARPACK treat the filtered matrix as the matrix itself, so "LM" below finds the
    // levels where the filter is largest in magnitude.
    clearState(n, ncv, lworkl, iparam, maxiter, 1, resid, v, workd, workl, rwork);
    // ido = 0 announces the first call, and status = 0 on entry makes ARPACK draw its own random
    // start vector, so the zeros in resid are not used as one. Both variables must keep their
    // values from call to call.
    int ido = 0, status = 0;
    long operators = 0, products = 0;
    std::vector<V> projected(locked.count > 0 ? std::size_t(n) : 0), t(std::size_t(locked.count));
    for (;;) {
        aupd(ido, "LM", n, nev, tol, resid, ncv, v, iparam, ipntr, workd, workl, lworkl, rwork, status);
        // -1 and 1 both ask for y = operator times x; any other value, normally 99, ends the loop
        // and leaves the verdict to status.
        if (std::abs(ido) != 1) break;
        // ipntr holds 1-based positions in workd: an entry of 1 means workd itself, and n + 1
        // means the second block of n.
        const V* x = workd + (ipntr[0] - 1);
        V* y = workd + (ipntr[1] - 1);
        // With locked vectors the operator is P f(A) P, P the projector onto their complement: the locked
        // directions map to zero, below every wanted value of the filter.
        if (locked.count > 0) {
            // x lies in ARPACK's own workspace, so the projection works on a copy and the request
            // vector stays as it was.
            std::copy(x, x + n, projected.begin());
            projectOut(n, locked, projected.data(), t.data());
            x = projected.data();
        }
        if (filter <= 0) {
            if constexpr (isComplex<V>) {
                poly_ch_power(n, x, y, degree, values, ioff, ipos, matmul, fwork, emin, emax);
            } else {
                poly_rs_power(n, x, y, degree, values, ioff, ipos, matmul, fwork, emin, emax);
            }
        } else if (filter <= 2) {
            // Both recurrence filters share one routine: filter 1 passes false here and filter 2
            // passes true.
            const bool legendre = filter == 2;
            if constexpr (isComplex<V>) {
                poly_ch_recurrence(n, x, y, degree, legendre, values, ioff, ipos, matmul, fwork, emin, emax);
            } else {
                poly_rs_recurrence(n, x, y, degree, legendre, values, ioff, ipos, matmul, fwork, emin, emax);
            }
        }
        // The projection on the left keeps the operator hermitian when the locked vectors are
        // approximate eigenvectors, and removes locked components that rounding brings back during
        // the filter.
        projectOut(n, locked, y, t.data());
        ++operators;
        // One filter application is booked as degree matrix products: 40 operators of degree 20
        // add up to 800.
        if (filter <= 2) products += degree;
    }
    if (verbosity > 0) line(std::string("  ") + name + " - iterations: ", iparam[2], operators, products);
    statusCheck(status, name, routine, " ERROR: maximum number of iterations exceeded.", info);
}

template <class V, class Callback>
void invDriver(const char* name, const char* routine, const char* limitText, const int& n, const int& nev,
               const double& tol, const int& maxiter, const int& ncv, const double& cgTolAbs,
               const double& cgTolRel, const int& cgMaxit, const int& side, void* const& values,
               void* const& ioff, void* const& ipos, void* const& pvalues, void* const& pioff,
               void* const& pipos, Callback matmul, Callback precond, const int& verbosity, int& info,
               int* iparam, int* ipntr, V* cgwork, V* resid, V* v, V* workd, double* rwork, const int& lworkl,
               V* workl, const Locked<V>& locked) {
    info = 0;
    // Mode 3 tells ARPACK that it is iterating on an inverse, so the extraction maps its Ritz
    // values back through 1/theta; the shift itself is already in the matrix.
    clearState(n, ncv, lworkl, iparam, maxiter, 3, resid, v, workd, workl, rwork);
    // Take levels at -0.5, 0.25 and 2 from the shift, with inverses -2, 4 and 0.5. Side 0 ranks by
    // magnitude: 0.25, then -0.5. A positive side ranks by signed value: 0.25, then 2. A negative
    // side flips the signs further down, so -0.5 ranks first.
    const char* which = side == 0 ? "LM" : (isComplex<V> ? "LR" : "LA");
    int ido = 0, status = 0;
    long operators = 0, inner = 0;
    const std::size_t len = std::size_t(n > 0 ? n : 0);
    std::vector<V> projected(locked.count > 0 ? len : 0), t(std::size_t(locked.count));
    for (;;) {
        aupd(ido, which, n, nev, tol, resid, ncv, v, iparam, ipntr, workd, workl, lworkl, rwork, status);
        if (std::abs(ido) != 1) break;
        const V* x = workd + (ipntr[0] - 1);
        V* y = workd + (ipntr[1] - 1);
        // With locked vectors the operator is P (A - shift)^-1 P: the locked directions map to zero.
        if (locked.count > 0) {
            std::copy(x, x + n, projected.begin());
            projectOut(n, locked, projected.data(), t.data());
            x = projected.data();
        }
        // The solution vector enters the solver as a copy of the right-hand side instead of
        // whatever workd held at that place.
        std::copy(x, x + n, y);
        // Set afresh for each solve: it goes in as the iteration cap, and its value afterwards is
        // added to the inner total.
        int it = cgMaxit, s = 0;
        if constexpr (isComplex<V>) {
            // The relative tolerance comes before the absolute one here, the reverse of this
            // driver's own parameters. cgwork is cut into four columns of n, and the inner solver
            // sees a verbosity lowered by three.
            cg_ch(n, x, y, cgTolRel, cgTolAbs, it, verbosity - 3, values, ioff, ipos, pvalues, pioff, pipos,
                  precond, matmul, s, cgwork, cgwork + len, cgwork + 2 * len, cgwork + 3 * len);
        } else {
            cg_rs(n, x, y, cgTolRel, cgTolAbs, it, verbosity - 3, values, ioff, ipos, pvalues, pioff, pipos,
                  precond, matmul, s, cgwork, cgwork + len, cgwork + 2 * len, cgwork + 3 * len);
        }
        // s = 1 gives 1000 and the loop goes on, with info kept through later solves that return
        // 0; s = 4 gives -96 and s = -1 gives -1000, both of which leave at once.
        if (s != 0) info = s < 4 ? 1000 * s : s - 100;
        // An early return passes by the summary line and statusCheck, so info keeps the inner
        // code.
        if (info < 0) return;
        // Negating the inverse turns the levels below the shift into the algebraically largest
        // ones, which the selection code then picks.
        if (side < 0)
            for (int i = 0; i < n; ++i)
                y[i] = -y[i];
        projectOut(n, locked, y, t.data());
        ++operators;
        inner += it;
    }
    if (verbosity > 0) line(std::string("  ") + name + " - iterations: ", iparam[2], operators, inner);
    statusCheck(status, name, routine, limitText, info);
}

// Rayleigh quotients, the norm check and the ascending selection sort shared by the vec drivers.
template <class V, class Callback>
void finishPairs(const char* name, const int& n, const int& nev, int nconv, double* d, V* z,
                 void* const& values, void* const& ioff, void* const& ipos, Callback matmul,
                 const int& verbosity, V* workd) {
    const std::size_t len = std::size_t(n);
    for (int j = 0; j < nconv; ++j) {
        V* zj = z + len * std::size_t(j);
        double r2 = 0;
        for (int i = 0; i < n; ++i)
            r2 += std::norm(zj[i]);
        const double r = std::sqrt(r2);
        // A norm outside 0.99 to 1.01 means that the extraction did not give a usable vector, and
        // the run stops before a value is derived from it.
        if (std::abs(r - 1.0) > 0.01) fatalError(std::string(name) + ": Invalid eigenvector");
        // The product overwrites the start of workd, so the ARPACK state is used up and a second
        // extraction would need a new iteration.
        matmul(values, ioff, ipos, n, zj, workd);
        double q = 0;
        for (int i = 0; i < n; ++i) {
            if constexpr (isComplex<V>) {
                // For a hermitian matrix z^H A z is real, so the dropped imaginary part is
                // rounding. Dividing by r2 below takes out the norm: with a norm of 1.005 the raw
                // sum is too large by the factor 1.010025.
                q += (std::conj(zj[i]) * workd[i]).real();
            } else {
                q += zj[i] * workd[i];
            }
        }
        // The Rayleigh quotient z^H A z / z^H z.
        d[j] = q / r2;
    }
    if (verbosity >= 1) line(std::string("  ") + name + " - converged eigenvalues: ", nconv, " of ", nev);
    // Selection sort makes at most one column swap per position, which matters as each swap moves
    // n values. For d = 3, 1, 2 it swaps to 1, 3, 2 and then to 1, 2, 3; the strict comparison
    // picks the first of equal values.
    for (int j = 0; j < nconv; ++j) {
        int k = j;
        double best = std::numeric_limits<double>::infinity();
        for (int i = j; i < nconv; ++i)
            if (d[i] < best) {
                best = d[i];
                k = i;
            }
        if (k != j) {
            // The vector moves together with its value, so column j of z keeps belonging to d[j].
            std::swap_ranges(z + len * std::size_t(j), z + len * std::size_t(j + 1),
                             z + len * std::size_t(k));
            std::swap(d[j], d[k]);
        }
    }
}

} // namespace

void arpack_rs_poly(const int& n, const int& nev, const double& tol, const int& maxiter, const int& degree,
                    const int& ncv, const double& emin, const double& emax, const int& filter,
                    void* const& values, void* const& ioff, void* const& ipos, RealCallback matmul,
                    const int& verbosity, int& info, int* iparam, int* ipntr, double* fwork, double* resid,
                    double* v, double* workd, const int& lworkl, double* workl,
                    const Locked<double>& locked) {
    polyDriver<double>("arpack_rs_poly", "dsaupd", n, nev, tol, maxiter, degree, ncv, emin, emax, filter,
                       values, ioff, ipos, matmul, verbosity, info, iparam, ipntr, fwork, resid, v, workd,
                       nullptr, lworkl, workl, locked);
}

void arpack_ch_poly(const int& n, const int& nev, const double& tol, const int& maxiter, const int& degree,
                    const int& ncv, const double& emin, const double& emax, const int& filter,
                    void* const& values, void* const& ioff, void* const& ipos, ComplexCallback matmul,
                    const int& verbosity, int& info, int* iparam, int* ipntr, complex8* fwork,
                    complex8* resid, complex8* v, complex8* workd, double* rwork, const int& lworkl,
                    complex8* workl, const Locked<complex8>& locked) {
    polyDriver<complex8>("arpack_ch_poly", "znaupd", n, nev, tol, maxiter, degree, ncv, emin, emax, filter,
                         values, ioff, ipos, matmul, verbosity, info, iparam, ipntr, fwork, resid, v, workd,
                         rwork, lworkl, workl, locked);
}

void arpack_rs_inv(const int& n, const int& nev, const double& tol, const int& maxiter, const int& ncv,
                   const double& cgTolAbs, const double& cgTolRel, const int& cgMaxit, const int& side,
                   void* const& values, void* const& ioff, void* const& ipos, void* const& pvalues,
                   void* const& pioff, void* const& pipos, RealCallback matmul, RealCallback precond,
                   const int& verbosity, int& info, int* iparam, int* ipntr, double* cgwork, double* resid,
                   double* v, double* workd, const int& lworkl, double* workl, const Locked<double>& locked) {
    invDriver<double>("arpack_rs_inv", "dsaupd", " ERROR: maximum number of iterations exceeded", n, nev, tol,
                      maxiter, ncv, cgTolAbs, cgTolRel, cgMaxit, side, values, ioff, ipos, pvalues, pioff,
                      pipos, matmul, precond, verbosity, info, iparam, ipntr, cgwork, resid, v, workd,
                      nullptr, lworkl, workl, locked);
}

void arpack_ch_inv(const int& n, const int& nev, const double& tol, const int& maxiter, const int& ncv,
                   const double& cgTolAbs, const double& cgTolRel, const int& cgMaxit, const int& side,
                   void* const& values, void* const& ioff, void* const& ipos, void* const& pvalues,
                   void* const& pioff, void* const& pipos, ComplexCallback matmul, ComplexCallback precond,
                   const int& verbosity, int& info, int* iparam, int* ipntr, complex8* cgwork,
                   complex8* resid, complex8* v, complex8* workd, double* rwork, const int& lworkl,
                   complex8* workl, const Locked<complex8>& locked) {
    invDriver<complex8>("arpack_ch_inv", "znaupd", " ERROR: maximum number of iterations exceeded.", n, nev,
                        tol, maxiter, ncv, cgTolAbs, cgTolRel, cgMaxit, side, values, ioff, ipos, pvalues,
                        pioff, pipos, matmul, precond, verbosity, info, iparam, ipntr, cgwork, resid, v,
                        workd, rwork, lworkl, workl, locked);
}

void arpack_rs_vec(const int& n, const int& nev, const double& tol, const int& ncv, int& nconv, double* d,
                   double* z, void* const& values, void* const& ioff, void* const& ipos, RealCallback matmul,
                   const int& verbosity, int* iparam, int* ipntr, double* resid, double* v, double* workd,
                   const int& lworkl, double* workl, const int& side) {
    zero(std::size_t(nev), d);
    zero(std::size_t(n) * std::size_t(nev), z);
    // With howmny "A" this array is workspace for ARPACK, but it still needs ncv entries.
    std::vector<int> select(std::size_t(ncv), 0);
    const int rvec = 1;
    // Zero because the shift was subtracted from the matrix beforehand; the back-transformed
    // values are replaced in finishPairs anyway.
    const double sigma = 0.0;
    int status = 0;
    dseupd_(&rvec, "A", select.data(), d, z, &n, &sigma, "I", &n, side == 0 ? "LM" : "LA", &nev, &tol, resid,
            &ncv, v, &n, iparam, ipntr, workd, workl, &lworkl, &status, 1, 1, 2);
    // Unlike in the iteration, each nonzero status is fatal here.
    if (status != 0) {
        fatalError("arpack_rs_vec: ERROR in dseupd, info = " + std::to_string(status));
    }
    // iparam(5) in ARPACK's counting, the number of converged Ritz values.
    nconv = iparam[4];
    finishPairs("arpack_rs_vec", n, nev, nconv, d, z, values, ioff, ipos, matmul, verbosity, workd);
}

void arpack_ch_vec(const int& n, const int& nev, const double& tol, const int& ncv, int& nconv, double* d,
                   complex8* z, void* const& values, void* const& ioff, void* const& ipos,
                   ComplexCallback matmul, const int& verbosity, int* iparam, int* ipntr, complex8* resid,
                   complex8* v, complex8* workd, double* rwork, const int& lworkl, complex8* workl,
                   const int& side) {
    // d is cleared as in the real family, so that entries beyond nconv never hold stale values.
    zero(std::size_t(nev), d);
    zero(std::size_t(n) * std::size_t(nev), z);
    std::vector<int> select(std::size_t(ncv), 0);
    // zneupd needs room for nev + 1 complex values and 2 ncv of workspace. dloc is then dropped:
    // the real d is filled from the Rayleigh quotients.
    std::vector<complex8> dloc(std::size_t(nev) + 1), workev(2 * std::size_t(ncv));
    const int rvec = 1;
    const complex8 sigma(0.0, 0.0);
    int status = 0;
    // "P" asks for Schur vectors. For a hermitian matrix these are eigenvectors and come out
    // orthonormal even inside a degenerate level, which Ritz vectors from "A" need not be.
    zneupd_(&rvec, "P", select.data(), dloc.data(), z, &n, &sigma, workev.data(), "I", &n,
            side == 0 ? "LM" : "LR", &nev, &tol, resid, &ncv, v, &n, iparam, ipntr, workd, workl, &lworkl,
            rwork, &status, 1, 1, 2);
    if (status != 0) {
        fatalError("arpack_ch_vec: ERROR in zneupd, info = " + std::to_string(status));
    }
    nconv = iparam[4];
    finishPairs("arpack_ch_vec", n, nev, nconv, d, z, values, ioff, ipos, matmul, verbosity, workd);
}

} // namespace semquill
