#include "numerical_library/LinEquPCG/permute.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace sq3::mod_ja2ja {

using lin_equ_pcg::family;
using lin_equ_pcg::fvec;

namespace {

template <class T, family F>
void ja2ja(const char* allocation, int n, std::span<int> ja_s, std::span<const int> perm_s,
           std::span<T> a_s) {
    fvec<int> ja(ja_s);
    fvec<const int> perm(perm_s);
    fvec<T> a(a_s);
    const int end = ja(n + 1);
    const int nza = end - ja(1);
    const int flag = lin_equ_pcg::kind_flag(a(n + 1));
    // A diagonal matrix has no off-diagonal values, whatever its pattern.
    const bool values = flag >= 0;
    int d = 0;
    if constexpr (F != family::h)
        if (flag > 0) d = nza;
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    const auto unza = static_cast<std::size_t>(nza > 0 ? nza : 0);
    const int base = end - nza; // the first entry, n + 2
    // rows(e): the new row of entry e (position n + 1 + e); start(r): where
    // new row r begins among the entries; source(q): the entry that takes
    // the q-th place of the new order.
    std::vector<int> rows_v, start_v, source_v;
    std::vector<T> moved_v;
    lin_equ_pcg::allocate_or_stop(allocation, [&] {
        rows_v.resize(unza);
        start_v.assign(un + 1, 0);
        source_v.resize(unza);
        moved_v.resize(std::max(un, values ? unza : std::size_t{0}));
    });
    // Each pair to the upper triangle of the new numbering.
    for (int i = 1; i <= n; ++i) {
        const int r = perm(i);
        for (int k = ja(i); k < ja(i + 1); ++k) {
            const int c = perm(ja(k));
            int row = r, col = c;
            if (c < r) {
                if constexpr (F == family::h) {
                    if (values) a(k) = std::conj(a(k));
                } else if (d != 0)
                    std::swap(a(k), a(k + d));
                row = c;
                col = r;
            }
            ja(k) = col;
            rows_v[static_cast<std::size_t>(k - base)] = row;
            ++start_v[static_cast<std::size_t>(row)];
        }
    }
    for (std::size_t r = 1; r <= un; ++r)
        start_v[r] += start_v[r - 1];
    // By new row in the order of the entries, then by column within a row;
    // a column met twice keeps that order (the sort is stable).
    {
        std::vector<int> fill(start_v.begin(), start_v.end() - 1);
        for (std::size_t e = 0; e < unza; ++e)
            source_v[static_cast<std::size_t>(fill[static_cast<std::size_t>(rows_v[e]) - 1]++)] =
                static_cast<int>(e) + base;
    }
    for (std::size_t r = 0; r < un; ++r) {
        int* first = source_v.data() + start_v[r];
        int* last = source_v.data() + start_v[r + 1];
        for (int* q = first + 1; q < last; ++q) {
            const int e = *q;
            const int col = ja(e);
            int* at = q;
            while (at > first && ja(*(at - 1)) > col) {
                *at = *(at - 1);
                --at;
            }
            *at = e;
        }
    }
    // Every entry and value to its place through the scratch vectors.
    for (std::size_t q = 0; q < unza; ++q)
        rows_v[q] = ja(source_v[q]);
    for (std::size_t q = 0; q < unza; ++q)
        ja(base + static_cast<int>(q)) = rows_v[q];
    ja(1) = n + 2;
    for (int r = 1; r <= n; ++r)
        ja(r + 1) = base + start_v[static_cast<std::size_t>(r)];
    const auto move_values = [&](int shift) {
        for (std::size_t q = 0; q < unza; ++q)
            moved_v[q] = a(source_v[q] + shift);
        for (std::size_t q = 0; q < unza; ++q)
            a(base + static_cast<int>(q) + shift) = moved_v[q];
    };
    if (values) move_values(0);
    if (values && d != 0) move_values(d);
    for (int i = 1; i <= n; ++i)
        moved_v[static_cast<std::size_t>(perm(i) - 1)] = a(i);
    for (int i = 1; i <= n; ++i)
        a(i) = moved_v[static_cast<std::size_t>(i - 1)];
}

} // namespace

void ja2ja_r(int n, std::span<int> ja, std::span<const int> perm, std::span<double> a) {
    ja2ja<double, family::r>("Error ja2ja_R: Allocation of linkV failed.", n, ja, perm, a);
}
void ja2ja_c(int n, std::span<int> ja, std::span<const int> perm, std::span<complex8> a) {
    ja2ja<complex8, family::c>("Error ja2ja_C: Allocation of linkV failed.", n, ja, perm, a);
}
void ja2ja_h(int n, std::span<int> ja, std::span<const int> perm, std::span<complex8> a) {
    ja2ja<complex8, family::h>("Error ja2ja_H: Allocation of linkV failed.", n, ja, perm, a);
}

} // namespace sq3::mod_ja2ja
