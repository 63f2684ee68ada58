#include "numerical_library/routines_for_eigensolver/hermitian_window.hpp"

#include "common/one_based.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

#include <cblas.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace sq3::hermitian_window {

namespace {

using cplx = std::complex<double>;

std::size_t sz(int i) {
    return static_cast<std::size_t>(std::max(i, 0));
}

// The number of eigenvalues below x of the tridiagonal matrix of diagonal d
// and off-diagonal e (order n): the recurrence of LAPACK's bisection, pivots
// of T - x I, a pivot smaller than pivmin taken as -pivmin.
int sturm_count(const std::vector<double>& d, const std::vector<double>& e, int n, double x) {
    double largest = 1;
    for (int i = 1; i < n; ++i)
        largest = std::max(largest, at1(e, i) * at1(e, i));
    const double pivmin = LAPACKE_dlamch('S') * largest;
    int count = 0;
    double q = 1;
    for (int i = 1; i <= n; ++i) {
        const double e2 = i > 1 ? at1(e, i - 1) * at1(e, i - 1) : 0.0;
        q = at1(d, i) - x - (i > 1 ? e2 / q : 0.0);
        if (std::abs(q) < pivmin) q = -pivmin;
        if (q < 0) ++count;
    }
    return count;
}

// Eigenvalues il .. iu of the tridiagonal matrix (d, e) by bisection into
// values(1 .. m), ordered by blocks of the split matrix ('B') or ascending
// ('E'), with the blocks in iblock and isplit.
lapack_int window_values(int n, std::vector<double>& d, std::vector<double>& e, int il, int iu, double abstol,
                         char order, std::vector<double>& values, std::vector<lapack_int>& iblock,
                         std::vector<lapack_int>& isplit, lapack_int& m) {
    values.assign(sz(n), 0.0);
    iblock.assign(sz(n), 0);
    isplit.assign(sz(n), 0);
    std::vector<double> work(sz(4 * n));
    std::vector<lapack_int> iwork(sz(3 * n));
    lapack_int nsplit = 0;
    m = 0;
    return LAPACKE_dstebz_work('I', order, n, 0.0, 0.0, il, iu, abstol, d.data(), e.data(), &m, &nsplit,
                               values.data(), iblock.data(), isplit.data(), work.data(), iwork.data());
}

} // namespace

template <class T> int reduced<T>::reduce(int n) {
    n_ = n;
    d_.assign(sz(std::max(n, 1)), 0.0);
    e_.assign(sz(std::max(n - 1, 1)), 0.0);
    tau_.assign(sz(std::max(n - 1, 1)), T(0));
    if (n < 1 || a_.size() < sz(n) * sz(n)) return -2;
    // The same reflectors on any thread count of the run.
    const mod_parallel::calling_thread_only serial;
    T query = 0;
    lapack_int info = 0;
    if constexpr (std::is_same_v<T, cplx>)
        info = LAPACKE_zhetrd_work(LAPACK_COL_MAJOR, 'U', n, a_.data(), n, d_.data(), e_.data(), tau_.data(),
                                   &query, -1);
    else
        info = LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'U', n, a_.data(), n, d_.data(), e_.data(), tau_.data(),
                                   &query, -1);
    if (info != 0) return static_cast<int>(info);
    std::vector<T> work(sz(std::max(n, static_cast<int>(std::real(query)))));
    if constexpr (std::is_same_v<T, cplx>)
        info = LAPACKE_zhetrd_work(LAPACK_COL_MAJOR, 'U', n, a_.data(), n, d_.data(), e_.data(), tau_.data(),
                                   work.data(), static_cast<lapack_int>(work.size()));
    else
        info = LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'U', n, a_.data(), n, d_.data(), e_.data(), tau_.data(),
                                   work.data(), static_cast<lapack_int>(work.size()));
    return static_cast<int>(info);
}

template <class T> int reduced<T>::count_below(double x) const {
    return sturm_count(d_, e_, n_, x);
}

template <class T> int reduced<T>::pairs(int il, int iu, double abstol, std::span<double> w, T* z, int ldz) {
    const int n = n_;
    if (il < 1 || iu < il || iu > n || (z != nullptr && ldz < n)) return -1;
    const int wanted = iu - il + 1;
    if (w.size() < sz(wanted)) return -5;
    std::vector<double> values, work(sz(5 * n));
    std::vector<lapack_int> iblock, isplit, iwork(sz(3 * n));
    lapack_int m = 0;
    // Ordered by blocks of the split matrix, as inverse iteration wants them.
    lapack_int info = window_values(n, d_, e_, il, iu, abstol, 'B', values, iblock, isplit, m);
    if (info != 0) return static_cast<int>(info);
    if (m != wanted) return -100;
    if (z == nullptr) {
        std::sort(values.begin(), values.begin() + m);
        std::copy(values.begin(), values.begin() + m, w.begin());
        return 0;
    }
    std::vector<lapack_int> ifail(sz(m));
    if constexpr (std::is_same_v<T, cplx>)
        info = LAPACKE_zstein_work(LAPACK_COL_MAJOR, n, d_.data(), e_.data(), m, values.data(), iblock.data(),
                                   isplit.data(), z, ldz, work.data(), iwork.data(), ifail.data());
    else
        info = LAPACKE_dstein_work(LAPACK_COL_MAJOR, n, d_.data(), e_.data(), m, values.data(), iblock.data(),
                                   isplit.data(), z, ldz, work.data(), iwork.data(), ifail.data());
    if (info != 0) return static_cast<int>(info);
    // The vectors of the tridiagonal matrix back to those of the matrix,
    // the same on any thread count of the run.
    const mod_parallel::calling_thread_only serial;
    T query = 0;
    if constexpr (std::is_same_v<T, cplx>)
        info = LAPACKE_zunmtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, m, a_.data(), n, tau_.data(), z, ldz,
                                   &query, -1);
    else
        info = LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, m, a_.data(), n, tau_.data(), z, ldz,
                                   &query, -1);
    if (info != 0) return static_cast<int>(info);
    std::vector<T> mwork(sz(std::max(static_cast<int>(m), static_cast<int>(std::real(query)))));
    if constexpr (std::is_same_v<T, cplx>)
        info = LAPACKE_zunmtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, m, a_.data(), n, tau_.data(), z, ldz,
                                   mwork.data(), static_cast<lapack_int>(mwork.size()));
    else
        info = LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, m, a_.data(), n, tau_.data(), z, ldz,
                                   mwork.data(), static_cast<lapack_int>(mwork.size()));
    if (info != 0) return static_cast<int>(info);
    // Blocks of a split matrix leave the values unsorted: ascending order,
    // the vectors moved along (selection sort, as the expert drivers do).
    for (int j = 1; j < m; ++j) {
        int smallest = j;
        for (int k = j + 1; k <= m; ++k)
            if (at1(values, k) < at1(values, smallest)) smallest = k;
        if (smallest == j) continue;
        std::swap(at1(values, j), at1(values, smallest));
        std::swap_ranges(z + sz(ldz) * sz(j - 1), z + sz(ldz) * sz(j - 1) + sz(n),
                         z + sz(ldz) * sz(smallest - 1));
    }
    std::copy(values.begin(), values.begin() + m, w.begin());
    return 0;
}

namespace {

// The real and complex twins of the band routines.
lapack_int band_tridiagonal(int n, int kd, double* ab, int ldab, double* d, double* e) {
    std::vector<double> q(1), work(sz(n));
    return LAPACKE_dsbtrd_work(LAPACK_COL_MAJOR, 'N', 'U', n, kd, ab, ldab, d, e, q.data(), 1, work.data());
}
lapack_int band_tridiagonal(int n, int kd, cplx* ab, int ldab, double* d, double* e) {
    std::vector<cplx> q(1), work(sz(n));
    return LAPACKE_zhbtrd_work(LAPACK_COL_MAJOR, 'N', 'U', n, kd, ab, ldab, d, e, q.data(), 1, work.data());
}
lapack_int band_factor(int n, int kd, double* lu, int ld, lapack_int* ipiv) {
    return LAPACKE_dgbtrf_work(LAPACK_COL_MAJOR, n, n, kd, kd, lu, ld, ipiv);
}
lapack_int band_factor(int n, int kd, cplx* lu, int ld, lapack_int* ipiv) {
    return LAPACKE_zgbtrf_work(LAPACK_COL_MAJOR, n, n, kd, kd, lu, ld, ipiv);
}
lapack_int band_solve(int n, int kd, const double* lu, int ld, const lapack_int* ipiv, double* x) {
    return LAPACKE_dgbtrs_work(LAPACK_COL_MAJOR, 'N', n, kd, kd, 1, lu, ld, ipiv, x, n);
}
lapack_int band_solve(int n, int kd, const cplx* lu, int ld, const lapack_int* ipiv, cplx* x) {
    return LAPACKE_zgbtrs_work(LAPACK_COL_MAJOR, 'N', n, kd, kd, 1, lu, ld, ipiv, x, n);
}
void random_vector(lapack_int* seed, int n, double* x) {
    LAPACKE_dlarnv_work(2, seed, n, x);
}
void random_vector(lapack_int* seed, int n, cplx* x) {
    LAPACKE_zlarnv_work(2, seed, n, x);
}
double norm2(int n, const double* x) {
    return cblas_dnrm2(n, x, 1);
}
double norm2(int n, const cplx* x) {
    return cblas_dznrm2(n, x, 1);
}
// u^H v.
double inner(int n, const double* u, const double* v) {
    return cblas_ddot(n, u, 1, v, 1);
}
cplx inner(int n, const cplx* u, const cplx* v) {
    cplx s = 0;
    cblas_zdotc_sub(n, u, 1, v, 1, &s);
    return s;
}
// y := A x - value y for the band A (upper band storage), y = x on entry.
void band_residual(int n, int kd, const double* band, int ld, const double* x, double value, double* y) {
    cblas_dsbmv(CblasColMajor, CblasUpper, n, kd, 1.0, band, ld, x, 1, -value, y, 1);
}
void band_residual(int n, int kd, const cplx* band, int ld, const cplx* x, double value, cplx* y) {
    const cplx one = 1, minus_value = -value;
    cblas_zhbmv(CblasColMajor, CblasUpper, n, kd, &one, band, ld, x, 1, &minus_value, y, 1);
}
double conj_of(double x) {
    return x;
}
cplx conj_of(cplx x) {
    return std::conj(x);
}

} // namespace

template <class T> void banded<T>::copy_band(int n, int kd, const T* band, int ld) {
    const int ldab = kd + 1;
    band_.assign(sz(ldab) * sz(n), T(0));
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - kd); i <= j; ++i)
            at1(band_, ldab + i - j + ldab * (j - 1)) = band[sz(ld - 1 + i - j) + sz(ld) * sz(j - 1)];
}

template <class T> void banded<T>::take(const reduction& r, const T* band, int ld) {
    n_ = r.n;
    kd_ = r.kd;
    d_ = r.d;
    e_ = r.e;
    copy_band(r.n, r.kd, band, ld);
}

template <class T> int banded<T>::reduce(int n, int kd, const T* band, int ld) {
    n_ = n;
    kd_ = kd;
    d_.assign(sz(std::max(n, 1)), 0.0);
    e_.assign(sz(std::max(n - 1, 1)), 0.0);
    if (n < 1 || kd < 0 || kd >= std::max(n, 1) || ld < kd + 1) return -2;
    const int ldab = kd + 1;
    copy_band(n, kd, band, ld);
    // The reduction overwrites its copy; the band itself serves the inverse
    // iteration and the residuals.
    work_ = band_;
    // The same tridiagonal matrix on any thread count of the run.
    const mod_parallel::calling_thread_only serial;
    return static_cast<int>(band_tridiagonal(n, kd, work_.data(), ldab, d_.data(), e_.data()));
}

template <class T> int banded<T>::reduce_dense(int n, int kd, const T* a) {
    if (n < 1 || kd < 0 || kd >= n) return reduce(n, kd, a, std::max(kd + 1, 1));
    std::vector<T> band(sz(kd + 1) * sz(n), T(0));
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - kd); i <= j; ++i)
            at1(band, kd + 1 + i - j + (kd + 1) * (j - 1)) = a[sz(i - 1) + sz(n) * sz(j - 1)];
    return reduce(n, kd, band.data(), kd + 1);
}

template <class T> int banded<T>::count_below(double x) const {
    return sturm_count(d_, e_, n_, x);
}

template <class T> int banded<T>::pairs(int il, int iu, double abstol, std::span<double> w, T* z, int ldz) {
    const int n = n_, kd = kd_, ldab = kd + 1;
    if (il < 1 || iu < il || iu > n || (z != nullptr && ldz < n)) return -1;
    const int wanted = iu - il + 1;
    if (w.size() < sz(wanted)) return -5;
    std::vector<double> values;
    std::vector<lapack_int> iblock, isplit;
    lapack_int m = 0;
    lapack_int info = window_values(n, d_, e_, il, iu, abstol, 'E', values, iblock, isplit, m);
    if (info != 0) return static_cast<int>(info);
    if (m != wanted) return -100;
    std::copy(values.begin(), values.begin() + m, w.begin());
    if (z == nullptr) return 0;
    // The same vectors on any thread count of the run.
    const mod_parallel::calling_thread_only serial;

    // The 1-norm of the matrix (= its infinity norm), the scale of the
    // residuals.
    std::vector<double> column(sz(n), 0.0);
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - kd); i <= j; ++i) {
            const double v = std::abs(at1(band_, ldab + i - j + ldab * (j - 1)));
            at1(column, j) += v;
            if (i < j) at1(column, i) += v;
        }
    const double norm = std::max(*std::max_element(column.begin(), column.end()), 1e-300);
    const double eps = LAPACKE_dlamch('P');
    // The residual inverse iteration accepts (the bound of LAPACK's
    // tridiagonal inverse iteration), and the shift between equal values.
    const double tol = 3.0 * n * std::sqrt(static_cast<double>(n)) * eps * norm;
    const double pertol = 10.0 * eps * norm;
    constexpr int max_iterations = 5, extra_iterations = 2;

    // LU storage of the whole band of A - shift I: A(i, j) in row
    // 2 kd + 1 + i - j of column j, kd rows above for the fill-in.
    const int ldlu = 3 * kd + 1;
    lu_.resize(sz(ldlu) * sz(n));
    std::vector<lapack_int> ipiv(sz(n));
    std::vector<T> residual(sz(n));
    // The same start vectors on every call and thread count.
    std::array<lapack_int, 4> seed{1, 3, 5, 7};
    double shift = 0;
    for (int j = 1; j <= m; ++j) {
        const double value = at1(values, j);
        const double previous = shift;
        shift = value;
        if (j > 1 && shift - previous < pertol) shift = previous + pertol;
        std::fill(lu_.begin(), lu_.end(), T(0));
        for (int c = 1; c <= n; ++c)
            for (int i = std::max(1, c - kd); i <= c; ++i) {
                const T v = at1(band_, ldab + i - c + ldab * (c - 1));
                at1(lu_, 2 * kd + 1 + i - c + ldlu * (c - 1)) = i == c ? v - shift : v;
                if (i < c) at1(lu_, 2 * kd + 1 + c - i + ldlu * (i - 1)) = conj_of(v);
            }
        info = band_factor(n, kd, lu_.data(), ldlu, ipiv.data());
        if (info < 0) return static_cast<int>(info);
        // An exactly singular pivot (the shift an eigenvalue to the last
        // bit) taken as the smallest the shift's accuracy allows.
        for (int c = 1; c <= n; ++c)
            if (at1(lu_, 2 * kd + 1 + ldlu * (c - 1)) == T(0))
                at1(lu_, 2 * kd + 1 + ldlu * (c - 1)) = eps * norm;

        T* v = z + sz(ldz) * sz(j - 1);
        random_vector(seed.data(), n, v);
        double length = norm2(n, v);
        for (int i = 0; i < n; ++i)
            v[i] /= length;
        int converged = 0;
        for (int it = 1; it <= max_iterations + extra_iterations; ++it) {
            info = band_solve(n, kd, lu_.data(), ldlu, ipiv.data(), v);
            if (info != 0) return static_cast<int>(info);
            // Against every earlier vector of the window, twice (O(n m) per
            // pass): orthogonal to working precision in a cluster of close
            // or equal values, where inverse iteration alone does not
            // separate the vectors.
            for (int pass = 1; pass <= 2; ++pass)
                for (int k = 1; k < j; ++k) {
                    const T* u = z + sz(ldz) * sz(k - 1);
                    const T overlap = inner(n, u, v);
                    for (int i = 0; i < n; ++i)
                        v[i] -= overlap * u[i];
                }
            length = norm2(n, v);
            if (!(length > 0) || !std::isfinite(length)) return j;
            for (int i = 0; i < n; ++i)
                v[i] /= length;
            // The start vector had unit length: the growth bounds the
            // residual of the normalised vector by 1 / length.
            if (converged == 0 && 1.0 / length <= tol) converged = it;
            if (converged > 0 && it >= converged + extra_iterations) break;
            if (converged == 0 && it == max_iterations) return j;
        }
        // The residual |A v - value v| of the accepted vector.
        std::copy(v, v + n, residual.begin());
        band_residual(n, kd, band_.data(), ldab, v, value, residual.data());
        if (!(norm2(n, residual.data()) <= 10 * tol)) return j;
    }
    // Orthonormal within 1e-12, or the window is declined.
    for (int j = 1; j <= m; ++j)
        for (int k = 1; k <= j; ++k) {
            const T overlap = inner(n, z + sz(ldz) * sz(k - 1), z + sz(ldz) * sz(j - 1));
            if (!(std::abs(overlap - T(j == k ? 1.0 : 0.0)) <= 1e-12)) return j;
        }
    return 0;
}

template <class T> int half_bandwidth(int n, const T* a) {
    int kd = 0;
    for (int j = 2; j <= n; ++j)
        for (int i = 1; i < j - kd; ++i)
            if (a[sz(i - 1) + sz(n) * sz(j - 1)] != T(0)) {
                kd = j - i;
                break;
            }
    return kd;
}

bool band_is_cheaper(int n, int kd, int m) {
    const double N = n, K = kd;
    return N * K * K * (6.0 + 4.0 * std::max(m, 1)) < 4.0 / 3.0 * N * N * N;
}

template class reduced<double>;
template class reduced<cplx>;
template class banded<double>;
template class banded<cplx>;
template int half_bandwidth<double>(int, const double*);
template int half_bandwidth<cplx>(int, const cplx*);

} // namespace sq3::hermitian_window
