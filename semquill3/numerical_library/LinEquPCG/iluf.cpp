/*
 * Factorises a sparse matrix row by row on a given fill pattern, then solves with the result by
 * one forward and one backward sweep. The halves meet only in the pattern ju and the factor u, so
 * a solve needs the same n and ju that its factorisation had. The matrix kind travels with the
 * factor in u(n+1), from which the solve picks its branch. A solve divides by every pivot, so it
 * belongs after a factorisation that ended with ierr = 0.
 */
#include "numerical_library/LinEquPCG/iluf.hpp"

#include "numerical_library/LinEquPCG/nrutil.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>

namespace sq3::mod_iluf {

using lin_equ_pcg::family;
using lin_equ_pcg::fvec;

namespace {

// Row i is built from a and then reduced by each earlier row j with an entry in column i. Rows are
// never changed once stored, so an early return leaves the rows before i complete.
template <class T, family F>
void iluf(int n, std::span<const int> ja_s, std::span<const T> a_s, std::span<const int> ju_s,
          std::vector<T>& uv, int& ierr) {
    fvec<const int> ja(ja_s), ju(ju_s);
    fvec<const T> a(a_s);
    const int iflag = lin_equ_pcg::kind_flag(a(n + 1));
    if (iflag < 0) {
        // A diagonal kind has no off-diagonal entries; place n + 1 is copied too because the solve
        // reads the kind there.
        mod_nrutil::reallocate(uv, n + 1);
        fvec<T> u{std::span<T>(uv)};
        for (int i = 1; i <= n + 1; ++i)
            u(i) = a(i);
        return;
    }
    if constexpr (F == family::h) {
        if (iflag > 0) {
            out::print({"iluf_H: matrix must be Hermitian, but mtx is", iflag});
            stop();
        }
    }
    const bool nonsym = iflag > 0;
    const int nza = ja(n + 1) - ja(1);
    const int nzu = ju(n + 1) - ju(1);
    const int lenju = ju(n + 1) - 1;
    // Upper values sit at the same index as their column in ju, so u is as long as ju; a
    // nonsymmetric factor appends nzu lower values.
    mod_nrutil::reallocate(uv, nonsym ? lenju + nzu : lenju);
    fvec<T> u{std::span<T>(uv)};
    ierr = 0;
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    std::vector<int> list_s, mark_s, index_s;
    std::vector<T> tl_s;
    const char* allocation = F == family::r ? "Error iluf_R: Allocation of list, mark, index_ and tl failed."
                             : F == family::c
                                 ? "Error iluf_C: Allocation of list, mark, index_ and tl failed."
                                 : "Error iluf_H: Allocation of list, mark, and index_ failed.";
    lin_equ_pcg::allocate_or_stop(allocation, [&] {
        list_s.assign(un, 0);
        mark_s.assign(un, 0);
        index_s.assign(un, 0);
        tl_s.assign(nonsym ? un : 0, T{});
    });
    // list has two roles: for a row not yet reached, list(c) heads the chain of earlier rows whose
    // next entry is in column c; for a finished row j it is the link to the next row in its chain.
    // index_(j) is the position of that next entry. One array suffices because a row changes role
    // only after its own chain is used up.
    fvec<int> list{std::span<int>(list_s)}, mark{std::span<int>(mark_s)}, index_{std::span<int>(index_s)};
    fvec<T> tl{std::span<T>(tl_s)};
    for (int i = 1; i <= n; ++i)
        u(i) = T{};
    u(n + 1) = nonsym ? T(static_cast<double>(nzu)) : T{};

    for (int i = 1; i <= n; ++i) {
        // Until row c is reached, u(c) is free and serves as work space for column c of the
        // current row. This assignment discards whatever earlier rows left there.
        u(i) = a(i);
        const int row_begin = ju(i), row_end = ju(i + 1);
        // The last column of row i: no later column of an earlier row can
        // meet the pattern of row i, and the columns of a row ascend.
        int last = 0;
        // Fill positions must start from zero, since a sets only the matrix's own entries and u(c)
        // may hold values of an earlier row.
        for (int k = row_begin; k < row_end; ++k) {
            const int c = ju(k);
            mark(c) = 1;
            u(c) = T{};
            if (nonsym) tl(c) = T{};
            last = std::max(last, c);
        }
        for (int k = ja(i); k < ja(i + 1); ++k) {
            u(ja(k)) = a(k);
            if (nonsym) tl(ja(k)) = a(k + nza);
        }
        // The earlier rows with an entry in column i.
        int j = list(i);
        while (j != 0) {
            // Taken before the relinking below overwrites list(j).
            const int next = list(j);
            if (next != 0) {
                // The next row's remaining entries lie anywhere in u: ask
                // for them while this row is worked on, and for the links
                // of the row after it.
                const auto un_next = static_cast<std::size_t>(next - 1);
                // Row next has not been advanced yet, so its index_ still points at its entry in
                // column i. The prefetches are hints and leave the results unchanged.
                const int pn = index_s[un_next];
                __builtin_prefetch(uv.data() + (pn - 1));
                __builtin_prefetch(ju_s.data() + (pn - 1));
                __builtin_prefetch(uv.data() + un_next);
                const int after = list_s[un_next];
                if (after != 0) {
                    __builtin_prefetch(index_s.data() + (after - 1));
                    __builtin_prefetch(list_s.data() + (after - 1));
                    __builtin_prefetch(ju_s.data() + after);
                }
            }
            // u(p) is U(j, i), and the places after p are the entries of row j right of column i.
            const int p = index_(j);
            const int e = ju(j + 1);
            if (nonsym) {
                // Stored values are undivided, so the pivot of row j enters here. With u(j) = 4,
                // U(j, i) = 2, L(i, j) = 6 and a(i) = 5, fl is 1.5 and the pivot becomes 5 - 2 *
                // 1.5 = 2. The upper row takes fl and the lower column fu, each the factor from
                // the opposite triangle.
                const T fu = u(p) / u(j);
                const T fl = u(p + nzu) / u(j);
                u(i) -= u(p) * fl;
                for (int q = p + 1; q < e; ++q) {
                    const int c = ju(q);
                    if (c > last) break;
                    if (mark(c) == 1) {
                        u(c) -= u(q) * fl;
                        tl(c) -= u(q + nzu) * fu;
                    }
                }
            } else {
                T f;
                if constexpr (F == family::h)
                    f = std::conj(u(p)) / u(j);
                else
                    f = u(p) / u(j);
                u(i) -= u(p) * f;
                for (int q = p + 1; q < e; ++q) {
                    const int c = ju(q);
                    if (c > last) break;
                    if (mark(c) == 1) u(c) -= u(q) * f;
                }
            }
            // Row j moves to the chain of its next column, which lies beyond i because columns
            // ascend. A row at its last entry joins no chain and is not visited again.
            if (p < e - 1) {
                const int c1 = ju(p + 1);
                list(j) = list(c1);
                list(c1) = j;
                index_(j) = p + 1;
            }
            j = next;
        }
        // A Hermitian pivot is real in exact arithmetic; dropping the imaginary part keeps
        // rounding from building up in it.
        if constexpr (F == family::h) u(i) = T(lin_equ_pcg::real_part(u(i)), 0.0);
        if (lin_equ_pcg::real_part(u(i)) == 0.0 && (F == family::h || u(i) == T{})) {
            // When the loop goes on, a later zero pivot overwrites this, so ierr names the last
            // one met.
            ierr = i;
            // A later row divides by this pivot when the row has entries.
            if (!nonsym || row_end > row_begin) return;
        }
        // Moves the work row to its final places beyond n + 1 and clears its marks, so the next
        // row starts with none set.
        for (int k = row_begin; k < row_end; ++k) {
            const int c = ju(k);
            u(k) = u(c);
            if (nonsym) u(k + nzu) = tl(c);
            mark(c) = 0;
        }
        if (row_end > row_begin) {
            const int c1 = ju(row_begin);
            list(i) = list(c1);
            list(c1) = i;
            index_(i) = row_begin;
        }
    }
}

} // namespace

void iluf_r(int n, std::span<const int> ja, std::span<const double> a, std::span<const int> ju,
            std::vector<double>& u, int& ierr) {
    iluf<double, family::r>(n, ja, a, ju, u, ierr);
}
void iluf_c(int n, std::span<const int> ja, std::span<const complex8> a, std::span<const int> ju,
            std::vector<complex8>& u, int& ierr) {
    iluf<complex8, family::c>(n, ja, a, ju, u, ierr);
}
void iluf_h(int n, std::span<const int> ja, std::span<const complex8> a, std::span<const int> ju,
            std::vector<complex8>& u, int& ierr) {
    iluf<complex8, family::h>(n, ja, a, ju, u, ierr);
}

} // namespace sq3::mod_iluf

namespace sq3::mod_ilus {

using lin_equ_pcg::family;
using lin_equ_pcg::fvec;

namespace {

// Forward solves (D+L) y = b, backward solves D^-1 (D+U) x = y, with L the transpose or conjugate
// transpose of U for the symmetric kinds. With pivots 4 and 4, U(1, 2) = 2 and b = (8, 8), forward
// gives (2, 1) and backward (1.5, 1).
template <class T, family F>
void ilus(int itrans, int n, std::span<const int> ju_s, std::span<const T> u_s, std::span<T> x_s,
          std::span<const T> b_s) {
    if (n <= 0) return;
    fvec<const int> ju(ju_s);
    fvec<const T> u(u_s), b(b_s);
    fvec<T> x(x_s);
    const int iflag = lin_equ_pcg::kind_flag(u(n + 1));
    if (iflag < 0) {
        // A diagonal factor (also for the Hermitian solve): x = b / D.
        for (int i = 1; i <= n; ++i)
            x(i) = b(i) / u(i);
        return;
    }
    // The plain solve needs L first and U second. The transposed one swaps them, which only takes
    // moving the offset nzu to the other sweep.
    int forward = 0, backward = 0;
    if (F != family::h && iflag > 0) {
        const int nzu = ju(n + 1) - ju(1);
        if (itrans == 0)
            forward = nzu;
        else
            backward = nzu;
    }
    // Only U is stored, so the sweep standing for its conjugate transpose conjugates on the fly;
    // for the conjugate of M that is the backward one.
    const bool conj_forward = F == family::h && itrans == 0;
    const bool conj_backward = F == family::h && itrans != 0;
    // The sweeps run once or twice per solver iteration: plain pointers
    // (the pattern and values were checked by the set-up), 0-based.
    const int* row = ju_s.data();
    // The offset of -1 lets both sweeps index values with the 1-based positions k held in ju.
    const T* w_fwd = u_s.data() - 1 + forward;
    const T* w_bwd = u_s.data() - 1 + backward;
    const T* diag = u_s.data();
    T* xp = x_s.data();
    const auto at = [&](long long i) -> long long { return static_cast<long long>(row[i - 1]); };
    // The raw pointers below bypass the checks of fvec, so a checked build touches the highest
    // places used once beforehand.
    if constexpr (bounds::checked) {
        (void)x(n);
        (void)u(at(n + 1) - 1 + std::max(forward, backward) > n + 1
                    ? at(n + 1) - 1 + std::max(forward, backward)
                    : n + 1);
    }
    std::copy(b_s.begin(), b_s.begin() + n, xp);
    // Row i of the pattern is column i of the lower factor, so each finished x(i) is subtracted
    // from the later unknowns at once.
    for (int i = 1; i <= n; ++i) {
        const T xi = xp[i - 1] / diag[i - 1];
        xp[i - 1] = xi;
        const long long end = at(i + 1);
        for (long long k = at(i); k < end; ++k) {
            const T w = conj_forward ? lin_equ_pcg::conj_of(w_fwd[k]) : w_fwd[k];
            xp[row[k - 1] - 1] -= xi * w;
        }
    }
    // Here the pattern is read as rows: the later unknowns are already final and are gathered into
    // s. Only s is divided by the pivot, as the forward sweep has already divided x(i).
    for (int i = n; i >= 1; --i) {
        T s{};
        const long long end = at(i + 1);
        for (long long k = at(i); k < end; ++k) {
            const T w = conj_backward ? lin_equ_pcg::conj_of(w_bwd[k]) : w_bwd[k];
            s += w * xp[row[k - 1] - 1];
        }
        xp[i - 1] -= s / diag[i - 1];
    }
}

} // namespace

void ilus_r(int itrans, int n, std::span<const int> ju, std::span<const double> u, std::span<double> x,
            std::span<const double> b) {
    ilus<double, family::r>(itrans, n, ju, u, x, b);
}
// For complex values itrans != 0 gives the plain transpose, without conjugation.
void ilus_c(int itrans, int n, std::span<const int> ju, std::span<const complex8> u, std::span<complex8> x,
            std::span<const complex8> b) {
    ilus<complex8, family::c>(itrans, n, ju, u, x, b);
}
void ilus_h(int itrans, int n, std::span<const int> ju, std::span<const complex8> u, std::span<complex8> x,
            std::span<const complex8> b) {
    ilus<complex8, family::h>(itrans, n, ju, u, x, b);
}

} // namespace sq3::mod_ilus
