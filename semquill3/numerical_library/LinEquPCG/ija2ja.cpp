/*
 * Turns a row-indexed matrix whose off-diagonal entries may lie in either triangle into a strictly
 * upper pattern and a value array laid out to match. The pattern comes first, because the value
 * pass looks up off-diagonal entries in the finished ja. Index arrays keep row starts in places 1
 * to n + 1 and columns from n + 2 on, so counts, starts and moving cursors can take turns in the
 * same leading places. The transposition serves as the shortcut for purely lower input, and the
 * sort merges a pair named by both triangles.
 */
#include "numerical_library/LinEquPCG/ija2ja.hpp"

#include "common/output.hpp"

#include <algorithm>
#include <utility>

namespace sq3::mod_ija2ja {

using lin_equ_pcg::family;
using lin_equ_pcg::fvec;

// The last gap is 1 and its passes repeat until nothing moves, so the list ends sorted whatever
// the wider gaps left. For example 5 3 5 2 becomes 5 2 5 3 at gap 2 and 2 3 5 5 at gap 1, then
// shrinks to 2 3 5 with m = 3.
void jasort(int n, int& m, std::span<int> list_s) {
    fvec<int> list(list_s);
    if (n < 2) {
        m = n;
        return;
    }
    // Gap-halving exchange sort: rows are short.
    int g = n;
    for (;;) {
        g /= 2;
        if (n - g > 0) {
            bool exchanged = true;
            while (exchanged) {
                exchanged = false;
                for (int j = 1; j <= n - g; ++j) {
                    if (list(j + g) < list(j)) {
                        std::swap(list(j), list(j + g));
                        exchanged = true;
                    }
                }
            }
        }
        if (g < 2) break;
    }
    m = 1;
    for (int j = 2; j <= n; ++j) {
        if (list(j) != list(m)) {
            ++m;
            list(m) = list(j);
        }
    }
}

// A counting sort by column. With n = 3 and ja = 5 7 8 8 2 3 3 the columns hold 0, 1 and 2
// entries, so ia becomes 5 5 6 8 1 1 2. Rows are scanned upwards, which leaves each list in ia
// ascending. ia must not overlap ja, which is still read while ia is filled.
void invja(int n, std::span<const int> ja_s, std::span<int> ia_s) {
    fvec<const int> ja(ja_s);
    fvec<int> ia(ia_s);
    for (int i = 1; i <= n; ++i)
        ia(i) = 0;
    for (int k = ja(1); k < ja(n + 1); ++k)
        ++ia(ja(k));
    int s = ja(1);
    for (int i = 1; i <= n; ++i) {
        const int c = ia(i);
        ia(i) = s;
        s += c;
    }
    ia(n + 1) = ja(n + 1);
    for (int i = 1; i <= n; ++i)
        for (int k = ja(i); k < ja(i + 1); ++k)
            ia(ia(ja(k))++) = i;
    // ia(i) now points one past row i: shift the starts back by one row.
    for (int i = n; i >= 2; --i)
        ia(i) = ia(i - 1);
    ia(1) = n + 2;
}

void ija2ja(int n, std::span<const int> ija_s, std::span<int> ja_s, int& lenja) {
    fvec<const int> ija(ija_s);
    fvec<int> ja(ja_s);
    std::vector<int> tmpv;
    lin_equ_pcg::allocate_or_stop("Error ija2ja: Allocation of tmpV failed.",
                                  [&] { tmpv.resize(2 * static_cast<std::size_t>(std::max(n, 0))); });
    for (int i = 1; i <= n; ++i)
        ja(i) = 0;
    int upper = 0, lower = 0, diagonal = 0;
    for (int i = 1; i <= n; ++i) {
        for (int k = ija(i); k < ija(i + 1); ++k) {
            const int j = ija(k);
            if (j > i) {
                ++ja(i);
                ++upper;
            } else if (j < i) {
                ++ja(j);
                ++lower;
            } else {
                ++diagonal;
            }
        }
    }
    const int end = ija(n + 1);
    // A strictly upper pattern is copied as it stands, so column order and duplicates carry over
    // unsorted. A matrix without off-diagonal entries also ends here, with lenja = n + 1.
    if (lower == 0 && diagonal == 0) {
        for (int k = 1; k < end; ++k)
            ja(k) = ija(k);
        lenja = end - 1;
        return;
    }
    if (upper == 0 && diagonal == 0) {
        invja(n, ija_s, ja_s);
        lenja = end - 1;
        return;
    }
    // Both triangles: count, scatter each pair into its upper row, compact.
    int start = n + 2;
    for (int i = 1; i <= n; ++i) {
        const int c = ja(i);
        ja(i) = start;
        start += c;
    }
    ja(n + 1) = start;
    for (int i = 1; i <= n; ++i) {
        for (int k = ija(i); k < ija(i + 1); ++k) {
            const int j = ija(k);
            if (j > i)
                ja(ja(i)++) = j;
            else if (j < i)
                ja(ja(j)++) = i;
        }
    }
    // The scatter moved ja(i) on to the start of row i + 1, so the starts go back by one row.
    for (int i = n; i >= 2; --i)
        ja(i) = ja(i - 1);
    ja(1) = n + 2;
    fvec<int> tmp{std::span<int>(tmpv)};
    // Packing in place works because dropping duplicates only shortens rows: w cannot pass the
    // start of the row being read.
    int w = ja(1);
    int next_start = ja(1);
    for (int i = 1; i <= n; ++i) {
        const int first = next_start;
        const int last = ja(i + 1);
        next_start = last;
        const int count = last - first;
        // A row with many repeated entries can outgrow the 2n places. Resizing may move the
        // storage, so the view is made anew.
        if (static_cast<std::size_t>(count) > tmpv.size()) {
            tmpv.resize(static_cast<std::size_t>(count));
            tmp = fvec<int>{std::span<int>(tmpv)};
        }
        for (int q = 0; q < count; ++q)
            tmp(q + 1) = ja(first + q);
        int m = 0;
        jasort(count, m, std::span<int>(tmpv));
        ja(i) = w;
        for (int q = 1; q <= m; ++q)
            ja(w++) = tmp(q);
    }
    ja(n + 1) = w;
    lenja = w - 1;
}

namespace {

template <class T, family F>
void sa2a(const char* message, int n, std::span<const int> ija_s, std::span<const T> sa_s, T* caller_flag,
          std::span<const int> ja_s, std::vector<T>& av, int& lena, int& ierr) {
    fvec<const int> ija(ija_s);
    fvec<const T> sa(sa_s);
    fvec<const int> ja(ja_s);
    ierr = 0;
    const int nza = ja(n + 1) - ja(1);
    const int flag = lin_equ_pcg::kind_flag(sa(n + 1));
    // With flag 0 the offset stays 0: both entries of a pair share one slot and the one read last
    // remains.
    double stored = 0.0;
    int lower = 0;
    if (flag == 0) {
        lena = n + 1 + nza;
    } else if (flag < 0) {
        lena = n + 1;
        stored = -1.0;
    } else {
        stored = static_cast<double>(nza);
        if constexpr (F == family::h) {
            lena = n + 1 + nza;
            if (caller_flag != nullptr) *caller_flag = T{};
        } else {
            // With n = 3 and nza = 3 the upper values take places 5 to 7 and their lower partners
            // 8 to 10, so the partner of position p is p + 3.
            lena = n + 1 + 2 * nza;
            lower = nza;
        }
    }
    // A nonsymmetric input of one triangle needs more room than its sa.
    if (av.size() < static_cast<std::size_t>(lena)) av.resize(static_cast<std::size_t>(lena));
    fvec<T> a{std::span<T>(av)};
    // Clearing first gives a zero to the partner of an entry that is present in one triangle only.
    for (int k = 1; k <= lena; ++k)
        a(k) = T{};
    for (int i = 1; i <= n; ++i)
        a(i) = sa(i);
    a(n + 1) = T(stored);
    if (flag < 0) return;
    const auto find = [&](int row, int col) {
        for (int p = ja(row); p < ja(row + 1); ++p)
            if (ja(p) == col) return p;
        return 0;
    };
    for (int i = 1; i <= n; ++i) {
        for (int k = ija(i); k < ija(i + 1); ++k) {
            const int j = ija(k);
            if (j == i) {
                // A diagonal entry listed among the off-diagonals replaces the value taken from
                // sa(i).
                a(i) = sa(k);
                continue;
            }
            const int p = j > i ? find(i, j) : find(j, i);
            // Columns start at n + 2, so position 0 can mean "not found". Values placed before
            // this point stay in a.
            if (p == 0) {
                out::print({message, i, j, k});
                ierr = k;
                return;
            }
            if (j > i)
                a(p) = sa(k);
            else if constexpr (F == family::h)
                a(p) = lin_equ_pcg::conj_of(sa(k));
            else
                a(p + lower) = sa(k);
        }
    }
}

} // namespace

void sa2a_r(int n, std::span<const int> ija, std::span<const double> sa, std::span<const int> ja,
            std::vector<double>& a, int& lena, int& ierr) {
    sa2a<double, family::r>("SA2A_R : no edge", n, ija, sa, nullptr, ja, a, lena, ierr);
}

void sa2a_c(int n, std::span<const int> ija, std::span<const complex8> sa, std::span<const int> ja,
            std::vector<complex8>& a, int& lena, int& ierr) {
    sa2a<complex8, family::c>("SA2SA_C : no edge", n, ija, sa, nullptr, ja, a, lena, ierr);
}

void sa2a_h(int n, std::span<const int> ija, std::span<complex8> sa, std::span<const int> ja,
            std::vector<complex8>& a, int& lena, int& ierr) {
    complex8* flag = sa.size() > static_cast<std::size_t>(n) ? &sa[static_cast<std::size_t>(n)] : nullptr;
    sa2a<complex8, family::h>("SA2SA_H : no edge", n, ija, std::span<const complex8>(sa), flag, ja, a, lena,
                              ierr);
}

} // namespace sq3::mod_ija2ja
