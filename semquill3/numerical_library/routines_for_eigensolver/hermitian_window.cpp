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

template class reduced<double>;
template class reduced<cplx>;

} // namespace sq3::hermitian_window
