#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/lapack_interface.hpp"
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

thread_local bool allocated_c = false, allocated_r = false;

std::size_t sz(int n) {
    return static_cast<std::size_t>(std::max(n, 0));
}

// The LU factor of A - target (its diagonal spread by up to 5 %, see
// factor_band) in LAPACK band storage (kl = ku = kd, leading
// dimension 3 kd + 1), used by `precon` in place of the diagonal whenever
// the stored matrix is narrow-banded. The matrices of 1D runs (8 or 6 bands
// per point, nearest neighbours) are: there the diagonal alone does little
// more than scale the kinetic terms of a fine grid, so the correction
// equations converged slowly and the solver needed hundreds of steps; the
// band factor costs of the order of kd matrix products to build and about
// one per application.
struct band_factor {
    int n = 0, kd = 0;
    std::vector<cplx> ab;
    std::vector<lapack_int> ipiv;
    bool active = false;
};
thread_local band_factor band;

// The widest band factored: beyond it (2D and 3D grids) the factor would
// cost more than the solve it speeds up, and the diagonal serves.
constexpr int widest_band = 64;

void clear_band() {
    band = {};
}

// Factors A - target of the complex matrix m (upper triangle stored,
// Hermitian) when its band is at most `widest_band` wide; a singular
// factor leaves the diagonal preconditioner in charge.
void factor_band(const sparse_store::record<cplx>& m, int n, cplx target) {
    clear_band();
    int kd = 0;
    for (int i = 1; i <= n; ++i)
        for (int k = at1(m.ija, i); k < at1(m.ija, i + 1); ++k)
            kd = std::max(kd, at1(m.ija, k) - i);
    if (n < 1 || kd < 1 || kd > widest_band) return;
    const int ld = 3 * kd + 1;
    band.n = n;
    band.kd = kd;
    band.ab.assign(sz(ld) * sz(n), cplx(0));
    band.ipiv.assign(sz(n), 0);
    // Element (r, c) sits at row 2 kd + 1 + r - c of column c (1-based).
    const auto put = [&](int r, int c, cplx v) { at1(band.ab, 2 * kd + 1 + r - c + (c - 1) * ld) = v; };
    for (int i = 1; i <= n; ++i) {
        // A small deterministic spread of the diagonal keeps K from being a
        // function of A: an exact (A - target)^-1 would build the search
        // space like a Krylov space, which holds one vector of each
        // degenerate eigenspace and so misses the partner states.
        const cplx d = at1(m.sa, i) - target;
        put(i, i, d * (1.0 + 0.05 * std::sin(12.9898 * i)));
        for (int k = at1(m.ija, i); k < at1(m.ija, i + 1); ++k) {
            const int c = at1(m.ija, k);
            put(i, c, at1(m.sa, k));
            put(c, i, std::conj(at1(m.sa, k)));
        }
    }
    const lapack_int info =
        LAPACKE_zgbtrf(LAPACK_COL_MAJOR, n, n, kd, kd, band.ab.data(), ld, band.ipiv.data());
    if (info != 0) {
        clear_band();
        return;
    }
    band.active = true;
}

template <class T> void scale(sparse_store::record<T>& m, std::span<const double> d) {
    sparse_store::lay_out(m);
    if (!m.allocatedl || m.ija.empty()) return;
    const int n = at1(m.ija, 1) - 2;
    if (n < 1) return;
    if (static_cast<int>(d.size()) < n) {
        out::print({"Error transform_sparse_to_ilu: the scaling vector has fewer entries than the matrix."});
        out::print({"SIZE(d) = ", static_cast<int>(d.size()), ", n = ", n});
        stop();
    }
    for (int i = 1; i <= n; ++i) {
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
    auto& m = sparse_matrix::sparsev(id);
    setup(m, target, davidson_precond_jacv);
    factor_band(m, static_cast<int>(davidson_precond_jacv.size()), target);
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
    clear_band();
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
    std::vector<double> xr(sz(n)), yr(sz(n));
    bool imaginary = false;
    for (std::size_t i = 0; i < sz(n); ++i) {
        xr[i] = x[i].real();
        imaginary = imaginary || x[i].imag() != 0;
    }
    sparse_matrix_rout_real::matvec_sparse_real(n, xr, true, id, yr);
    for (std::size_t i = 0; i < sz(n); ++i)
        y[i] = yr[i];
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

void precon(int n, cplx* x) {
    if (band.active && band.n == n) {
        const lapack_int info = LAPACKE_zgbtrs(LAPACK_COL_MAJOR, 'N', n, band.kd, band.kd, 1, band.ab.data(),
                                               3 * band.kd + 1, band.ipiv.data(), x, n);
        if (info != 0) stop("Error precon: the band solve failed, info = " + std::to_string(info));
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const cplx p = at1(davidson_precond_jacv, i), v = x[i - 1];
        x[i - 1] = {v.real() * p.real() - v.imag() * p.imag(), v.real() * p.imag() + v.imag() * p.real()};
    }
}

void precon_real(int n, cplx* x) {
    for (int i = 1; i <= n; ++i)
        x[i - 1] *= at1(davidson_precond_jacv_real, i);
}

void reset() {
    davidson_precond_jacv.clear();
    davidson_precond_jacv_real.clear();
    clear_band();
    allocated_c = allocated_r = false;
}

} // namespace sq3::mod_precond_ilu_davidson
