/*
 * Prepares a sparse matrix for the eigensolver and supplies the operators it applies, with complex
 * and real variants sharing the two templates below. Scaling rewrites the stored matrix, and
 * set-up then copies the inverted, shifted diagonal into per-thread vectors that precon and
 * precon_real read. Scaling therefore has to come before set-up: a later change to the matrix does
 * not reach vectors already filled.
 */
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace sq3::mod_precond_ilu_davidson {

thread_local std::vector<cplx> davidson_precond_jacv;
thread_local std::vector<double> davidson_precond_jacv_real;

namespace {

// Kept apart from the vectors' sizes because setting up an empty matrix leaves an empty vector
// that still counts as set up and may be freed.
thread_local bool allocated_c = false, allocated_r = false;

// A negative n becomes 0 instead of wrapping to a huge unsigned size.
std::size_t sz(int n) {
    return static_cast<std::size_t>(std::max(n, 0));
}

template <class T> void scale(sparse_store::record<T>& m, std::span<const double> d) {
    sparse_store::lay_out(m);
    if (!m.allocatedl || m.ija.empty()) return;
    // The first index entry is n + 2, so the diagonal fills sa(1..n) and row i's off-diagonal
    // entries run from ija(i) to ija(i + 1) - 1, with ija(k) the column of sa(k).
    const int n = at1(m.ija, 1) - 2;
    if (n < 1) return;
    // Checked before the first write, so a short d leaves the matrix unscaled; surplus entries of
    // d are ignored.
    if (static_cast<int>(d.size()) < n) {
        out::print({"Error transform_sparse_to_ilu: the scaling vector has fewer entries than the matrix."});
        out::print({"SIZE(d) = ", static_cast<int>(d.size()), ", n = ", n});
        stop();
    }
    for (int i = 1; i <= n; ++i) {
        // With d = (2, 3), a11 is multiplied by 4, a22 by 9 and a stored a12 by 6. A second call
        // would scale the matrix again.
        at1(m.sa, i) *= at1(d, i) * at1(d, i);
        for (int k = at1(m.ija, i); k < at1(m.ija, i + 1); ++k)
            at1(m.sa, k) *= at1(d, i) * at1(d, at1(m.ija, k));
    }
}

template <class T, class V> void setup(sparse_store::record<T>& m, T target, V& v) {
    sparse_store::lay_out(m);
    const int n = m.allocatedl && !m.ija.empty() ? at1(m.ija, 1) - 2 : 0;
    v.assign(sz(n), {});
    for (int i = 1; i <= n; ++i) {
        const T shifted = at1(m.sa, i) - target;
        // With target 3, a diagonal entry 5 gives 0.5 and an entry 3 gives 1. Only exact equality
        // is caught, so an entry very near the target gives a very large factor.
        at1(v, i) = shifted == T{} ? T{1} : T{1} / shifted;
    }
}

const run_state::registrar registered{reset};

} // namespace

void transform_sparse_to_ilu(std::span<const double> d, int id) {
    scale(sparse_matrix::sparsev(id), d);
}

void transform_sparse_to_ilu_real(std::span<const double> d, int id) {
    scale(sparse_matrix_real::sparsev(id), d);
}

void setup_david_precond_jac_c(cplx target, int id) {
    setup(sparse_matrix::sparsev(id), target, davidson_precond_jacv);
    allocated_c = true;
}

void setup_david_precond_jac_r(double target, int id) {
    setup(sparse_matrix_real::sparsev(id), target, davidson_precond_jacv_real);
    allocated_r = true;
}

void dealloc_david_precond_jac() {
    if (!allocated_c) stop("Error dealloc_david_precond_jac: the preconditioner is not allocated.");
    davidson_precond_jacv.clear();
    davidson_precond_jacv.shrink_to_fit();
    allocated_c = false;
}

void dealloc_david_precond_jac_real() {
    if (!allocated_r) stop("Error dealloc_david_precond_jac_real: the preconditioner is not allocated.");
    davidson_precond_jacv_real.clear();
    davidson_precond_jacv_real.shrink_to_fit();
    allocated_r = false;
}

void amul(int id, int n, const cplx* x, cplx* y) {
    sparse_matrix_rout::matvec_sparse(n, std::span<const cplx>(x, sz(n)), id, std::span<cplx>(y, sz(n)));
}

// The real matrix applied to a complex vector: its real and imaginary
// parts each through the real product. The search vectors of the solver are
// complex (the Schur vectors of a real projected pencil may be), so dropping
// the imaginary parts would make the operator nonlinear.
void amul_real(int id, int n, const cplx* x, cplx* y) {
    // x and y must not overlap: y is written before the imaginary parts of x are read.
    std::vector<double> xr(sz(n)), yr(sz(n));
    bool imaginary = false;
    for (std::size_t i = 0; i < sz(n); ++i) {
        xr[i] = x[i].real();
        imaginary = imaginary || x[i].imag() != 0;
    }
    sparse_matrix_rout_real::matvec_sparse_real(n, xr, true, id, yr);
    for (std::size_t i = 0; i < sz(n); ++i)
        y[i] = yr[i];
    // A purely real x needs just one matrix product; y already has zero imaginary parts.
    if (!imaginary) return;
    for (std::size_t i = 0; i < sz(n); ++i)
        xr[i] = x[i].imag();
    sparse_matrix_rout_real::matvec_sparse_real(n, xr, true, id, yr);
    for (std::size_t i = 0; i < sz(n); ++i)
        y[i] += cplx(0, yr[i]);
}

void bmul(int n, const cplx* x, cplx* y) {
    std::copy(x, x + sz(n), y);
}

void bmul_real(int n, const cplx* x, cplx* y) {
    std::copy(x, x + sz(n), y);
}

// Needs a complex set-up on this same thread for a matrix of at least n rows; the allocated mark
// is not consulted here.
void precon(int n, cplx* x) {
    for (int i = 1; i <= n; ++i) {
        const cplx p = at1(davidson_precond_jacv, i), v = x[i - 1];
        x[i - 1] = {v.real() * p.real() - v.imag() * p.imag(), v.real() * p.imag() + v.imag() * p.real()};
    }
}

void precon_real(int n, cplx* x) {
    for (int i = 1; i <= n; ++i)
        x[i - 1] *= at1(davidson_precond_jacv_real, i);
}

// Clears the calling thread's copies only, and unlike the dealloc routines accepts a
// preconditioner that was never set up.
void reset() {
    davidson_precond_jacv.clear();
    davidson_precond_jacv_real.clear();
    allocated_c = allocated_r = false;
}

} // namespace sq3::mod_precond_ilu_davidson
