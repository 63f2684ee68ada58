/*
 * Counts eigenvalues relative to two shifts without computing any of them. A template shared by
 * the real and the complex entry first collects the pattern of nonzeros, renumbers the nodes to
 * narrow the band, fills band storage and lets LAPACK reduce it to a real tridiagonal matrix. This
 * costly part runs once; the cheap pivot count then runs on the same d and e for either end of the
 * interval. A failed reduction stops the program.
 */
#include "numerical_library/FEAST/interval_count.hpp"

#include "common/one_based.hpp"
#include "common/stop.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/templates/cuthill_mckee.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

namespace sq3::feast {

namespace {

// Widening before the multiplication keeps offsets such as lda (c - 1) from overflowing int; the
// argument must not be negative.
std::size_t sz(int i) {
    return static_cast<std::size_t>(i);
}

template <class T> double conj_of(double v) {
    return v;
}
template <class T> std::complex<double> conj_of(std::complex<double> v) {
    return std::conj(v);
}

// The diagonal d and off-diagonal e of the tridiagonal matrix similar to A.
template <class T>
void tridiagonal_of(int N, std::span<const T> A, int lda, std::vector<double>& d, std::vector<double>& e) {
    const auto a = [&](int r, int c) { return A[sz(r - 1) + sz(lda) * sz(c - 1)]; };
    // The pattern of the upper triangle, both triangles by rows.
    std::vector<int> first(sz(N) + 1, 0);
    // Entries are counted, the counts become starts, and the same loops run again to place the
    // entries. With N = 3 and nonzeros at (1,2) and (2,3) the counts 1, 2, 1 become first = 1, 2,
    // 4, 5, and next holds four entries.
    for (int c = 1; c <= N; ++c)
        for (int r = 1; r < c; ++r)
            if (a(r, c) != T(0)) {
                ++at1(first, r);
                ++at1(first, c);
            }
    int total = 1;
    for (int i = 1; i <= N; ++i) {
        const int count = at1(first, i);
        at1(first, i) = total;
        total += count;
    }
    at1(first, N + 1) = total;
    // fill is a copy of the starts that moves on as entries are placed, so first stays intact.
    std::vector<int> next(sz(total - 1)), fill(first.begin(), first.end() - 1);
    for (int c = 1; c <= N; ++c)
        for (int r = 1; r < c; ++r)
            if (a(r, c) != T(0)) {
                at1(next, at1(fill, r)++) = c;
                at1(next, at1(fill, c)++) = r;
            }
    const std::vector<int> order = reverse_cuthill_mckee(N, first, next);
    std::vector<int> position(sz(N));
    // Inverts the order: order(k) is the old node at new place k, position(i) the new place of old
    // node i.
    for (int k = 1; k <= N; ++k)
        at1(position, at1(order, k)) = k;
    int w = 0;
    for (int i = 1; i <= N; ++i)
        for (int p = at1(first, i); p < at1(first, i + 1); ++p)
            w = std::max(w, std::abs(at1(position, i) - at1(position, at1(next, p))));
    // Upper band storage of the reordered matrix: AB(w + 1 + r - c, c) = B(r, c), r <= c.
    std::vector<T> ab(sz(w + 1) * sz(N), T(0));
    // With w = 2, B(3,4) lies at offset 1 + 3 * 3 = 10. The caller must keep c - r within 0..w.
    const auto band = [&](int r, int c) -> T& { return ab[sz(w + r - c) + sz(w + 1) * sz(c - 1)]; };
    for (int c = 1; c <= N; ++c) {
        band(at1(position, c), at1(position, c)) = a(c, c);
        for (int r = 1; r < c; ++r) {
            const T v = a(r, c);
            if (v == T(0)) continue;
            const int pr = at1(position, r), pc = at1(position, c);
            // Renumbering can carry an upper entry below the diagonal; its mirror image above is
            // stored then, conjugated because the matrix is Hermitian.
            if (pr < pc)
                band(pr, pc) = v;
            else
                band(pc, pr) = conj_of<T>(v);
        }
    }
    d.assign(sz(N), 0.0);
    // At least one element, so that N = 1 still passes a usable pointer.
    e.assign(sz(std::max(N - 1, 1)), 0.0);
    std::vector<T> work(sz(N));
    // With 'N' LAPACK forms no transformation matrix and does not reference q, but its leading
    // dimension must still be at least 1.
    T q{};
    lapack_int info = 0;
    if constexpr (std::is_same_v<T, double>)
        info = LAPACKE_dsbtrd_work(LAPACK_COL_MAJOR, 'N', 'U', N, w, ab.data(), w + 1, d.data(), e.data(), &q,
                                   1, work.data());
    else
        info = LAPACKE_zhbtrd_work(LAPACK_COL_MAJOR, 'N', 'U', N, w, ab.data(), w + 1, d.data(), e.data(), &q,
                                   1, work.data());
    if (info != 0) stop("Error FEAST: the band reduction of the count of states failed.");
}

template <class T> interval_count count_in(int N, std::span<const T> A, int lda, double Emin, double Emax) {
    if (N <= 0) return {};
    std::vector<double> d, e;
    tridiagonal_of<T>(N, A, lda, d, e);
    const std::span<const double> off(e.data(), sz(N - 1));
    // The upper shift is the next double above Emax, so that an eigenvalue equal to Emax lies
    // below it.
    return {eigenvalues_below(d, off, Emin),
            eigenvalues_below(d, off, std::nextafter(Emax, std::numeric_limits<double>::infinity()))};
}

} // namespace

// Each pivot needs only the one before it: p(i) = d(i) - x - e(i-1)^2 / p(i-1). For d = (2, 2), e
// = (1) and x = 2.5 the pivots are -0.5 and -0.5 + 2 = 1.5; the one negative pivot matches the
// eigenvalues 1 and 3.
int eigenvalues_below(std::span<const double> d, std::span<const double> e, double x) {
    const int n = static_cast<int>(d.size());
    // A zero pivot is moved off zero by a relative amount that does not
    // change the count of any value not within rounding of an eigenvalue.
    double scale = std::abs(x);
    for (int i = 1; i <= n; ++i)
        scale = std::max(scale, std::abs(at1(d, i)));
    // The floor of 1 keeps this positive even when x and the diagonal are all zero.
    const double tiny = std::numeric_limits<double>::epsilon() * std::max(scale, 1.0);
    int negative = 0;
    double pivot = 1.0;
    for (int i = 1; i <= n; ++i) {
        const double off = i > 1 ? at1(e, i - 1) : 0.0;
        pivot = at1(d, i) - x - (i > 1 ? off * off / pivot : 0.0);
        // The next row divides by this pivot, so it must not stay zero.
        if (pivot == 0.0) pivot = -tiny;
        if (pivot < 0) ++negative;
    }
    return negative;
}

interval_count eigenvalues_in(int N, std::span<const std::complex<double>> A, int lda, double Emin,
                              double Emax) {
    return count_in<std::complex<double>>(N, A, lda, Emin, Emax);
}

interval_count eigenvalues_in(int N, std::span<const double> A, int lda, double Emin, double Emax) {
    return count_in<double>(N, A, lda, Emin, Emax);
}

} // namespace sq3::feast
