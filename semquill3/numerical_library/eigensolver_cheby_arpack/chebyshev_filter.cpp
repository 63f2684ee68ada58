/*
 * Applies a Chebyshev polynomial of a matrix operator to a vector and computes Gerschgorin limits
 * for a scaled sparse matrix. The complex and real entry points are thin wrappers that pass their
 * own name, for the error texts, to shared templates. A filter call of positive degree needs the
 * matching allocate call first, on the same thread, and the work array stays in place across
 * filter calls until the deallocate call. The limits use no work array and read the matrix store
 * directly.
 */
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"

#include "common/one_based.hpp"
#include "common/stop.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_record.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace sq3 {

namespace {

// One array per element type and per thread: complex and real filters do not disturb each other,
// and an allocation made on one thread is not seen by another.
template <class T> farray<T, 2>& vtchm() {
    thread_local farray<T, 2> work;
    return work;
}

template <class T> void allocate(int n, const char* name) {
    auto& w = vtchm<T>();
    if (w.allocated()) stop(std::string("Error ") + name + ": vtchm is allocated already.");
    try {
        w.allocate({n, 3}, T(0));
    } catch (const std::bad_alloc&) {
        stop(std::string("Error ") + name + ": Allocation failed.");
    }
}

template <class T> void deallocate(const char* name) {
    auto& w = vtchm<T>();
    if (!w.allocated()) stop(std::string("Error ") + name + ": vtchm is not allocated.");
    w.deallocate();
}

template <class T>
void cheby_mul(int n, std::span<const T> x, std::span<T> y, int m, double a, double b,
               std::span<const double> d, int id, const mod_ctcheby::cheby_operator<T>& op,
               const char* name) {
    // This return comes before the work array check, so the identity case needs no allocation.
    if (m <= 0) {
        std::copy_n(x.begin(), n, y.begin());
        return;
    }
    auto& w = vtchm<T>();
    if (!w.allocated() || w.extent(1) < n)
        stop(std::string("Error ") + name + ": vtchm not allocated for n.");
    // Three slots are enough because T_k needs only T_(k-1) and T_(k-2): T_4 goes to slot 0 over
    // T_1, while T_3 and T_2 stay in slots 2 and 1. The stride is the allocated row count, which
    // may exceed n.
    const auto column = [&](int k) {
        return std::span<T>(w.data() +
                                static_cast<std::size_t>((k - 1) % 3) * static_cast<std::size_t>(w.extent(1)),
                            static_cast<std::size_t>(n));
    };
    // The limits may come in either order but must differ. For a = 2, b = 6: e = 0.5 and c = 2, so
    // an eigenvalue 2 maps to -1, 6 to 1 and 8 to 2.
    const double e = 2 / std::abs(b - a), c = e * (a + b) / 2;
    auto t1 = column(1);
    op(n, d, x, id, t1);
    for (int i = 1; i <= n; ++i)
        at1(t1, i) = e * at1(t1, i) - c * at1(x, i);
    if (m >= 2) {
        // The recurrence T_k = 2 L T_(k-1) - T_(k-2) doubles both factors. With the numbers above
        // e2 = 1 and c2 = 4, and at eigenvalue 8 T_2 = 8 * 2 - 4 * 2 - 1 = 7.
        const double e2 = 4 / std::abs(b - a), c2 = e2 * (a + b) / 2;
        for (int k = 2; k <= m; ++k) {
            auto tk = column(k), tk1 = column(k - 1);
            // T_0 is x itself and has no slot; column(0) would point before the array.
            const std::span<const T> tk2 = k == 2 ? x : std::span<const T>(column(k - 2));
            op(n, d, tk1, id, tk);
            for (int i = 1; i <= n; ++i)
                at1(tk, i) = e2 * at1(tk, i) - c2 * at1(tk1, i) - at1(tk2, i);
        }
    }
    auto tm = column(m);
    std::copy_n(tm.begin(), n, y.begin());
}

// The bounds over the stored rows; `mirror` counts each off-diagonal entry
// for its mirror row as well.
template <class Matrix>
void eiglimits(const Matrix& A, bool mirror, bool diagonal_lower_bound, std::span<const double> d,
               double& ev_low, double& ev_high, const char* name) {
    // In the row-indexed store ija(1) is n + 2, the position of the first off-diagonal entry;
    // sa(1..n) holds the diagonal.
    const int n = A.ija.empty() ? 0 : at1(A.ija, 1) - 2;
    ev_low = std::numeric_limits<double>::max();
    ev_high = -std::numeric_limits<double>::max();
    std::vector<double> rV;
    try {
        rV.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    } catch (const std::bad_alloc&) {
        stop(std::string("Error ") + name + ": Allocation of rV failed.");
    }
    for (int i = 1; i <= n; ++i)
        for (int k = at1(A.ija, i); k < at1(A.ija, i + 1); ++k) {
            const int j = at1(A.ija, k);
            const double t = std::abs(at1(d, i) * at1(A.sa, k) * at1(d, j));
            at1(rV, i) += t;
            // The mirror entry is the conjugate, with the same modulus, so t serves both rows.
            // Diagonal 4 and 1 with one stored entry 2 and d = 1 give radii 2 and 2, hence limits
            // -1 and 6.
            if (mirror) at1(rV, j) += t;
        }
    for (int i = 1; i <= n; ++i) {
        const double diag = at1(d, i) * at1(d, i) * std::real(at1(A.sa, i));
        ev_low = std::min(ev_low, diagonal_lower_bound ? diag : diag - at1(rV, i));
        ev_high = std::max(ev_high, diag + at1(rV, i));
    }
}

} // namespace

namespace mod_ctcheby {

void ctcheby_allocate(int n) {
    allocate<cplx>(n, "ctcheby_allocate");
}
void ctcheby_deallocate() {
    deallocate<cplx>("ctcheby_deallocate");
}
void ctcheby_mul(int n, std::span<const cplx> x, std::span<cplx> y, int m, double a, double b,
                 std::span<const double> d, int id, const cheby_operator<cplx>& op) {
    cheby_mul<cplx>(n, x, y, m, a, b, d, id, op, "ctcheby_mul");
}

} // namespace mod_ctcheby

namespace mod_rtcheby {

void rtcheby_allocate(int n) {
    allocate<double>(n, "rtcheby_allocate");
}
void rtcheby_deallocate() {
    deallocate<double>("rtcheby_deallocate");
}
void rtcheby_mul(int n, std::span<const double> x, std::span<double> y, int m, double a, double b,
                 std::span<const double> d, int id, const mod_ctcheby::cheby_operator<double>& op) {
    cheby_mul<double>(n, x, y, m, a, b, d, id, op, "rtcheby_mul");
}

} // namespace mod_rtcheby

namespace gerschgorin {

void matvec_sparse_eiglimits_herm(int id, std::span<const double> d, double& ev_low, double& ev_high) {
    sparse_store::lay_out(sparse_matrix::sparsev(id));
    eiglimits(sparse_matrix::sparsev(id), true, false, d, ev_low, ev_high, "matvec_sparse_eiglimits_herm");
}

void matvec_sparse_eiglimits(int id, bool symmetric, bool diagonal_lower_bound, std::span<const double> d,
                             double& ev_low, double& ev_high) {
    sparse_store::lay_out(sparse_matrix_real::sparsev(id));
    // Without symmetric the diagonal_lower_bound flag has no effect.
    eiglimits(sparse_matrix_real::sparsev(id), symmetric, symmetric && diagonal_lower_bound, d, ev_low,
              ev_high, "matvec_sparse_eiglimits");
}

} // namespace gerschgorin

} // namespace sq3
