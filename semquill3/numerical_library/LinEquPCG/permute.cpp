#include "numerical_library/LinEquPCG/permute.hpp"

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
    // linkv: heads of the new rows in 1..n, links (later targets) of the
    // entries at their positions, and finally the moves of the diagonal.
    std::vector<int> linkv_store;
    lin_equ_pcg::allocate_or_stop(allocation,
                                  [&] { linkv_store.assign(static_cast<std::size_t>(end - 1), 0); });
    fvec<int> linkv{std::span<int>(linkv_store)};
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
            // Sorted insertion; an equal column goes behind the existing one.
            int slot = row;
            int q = linkv(slot);
            while (q != 0 && col >= ja(q)) {
                slot = q;
                q = linkv(q);
            }
            linkv(k) = q;
            linkv(slot) = k;
        }
    }
    int p = n + 2;
    ja(1) = n + 2;
    for (int r = 1; r <= n; ++r) {
        int q = linkv(r);
        while (q != 0) {
            const int next = linkv(q);
            linkv(q) = p++;
            q = next;
        }
        ja(r + 1) = p;
        linkv(r) = perm(r);
    }
    // Every entry and diagonal value to its place by following the cycles.
    for (int i = n + 2; i < p; ++i) {
        while (linkv(i) != i) {
            const int t = linkv(i);
            linkv(i) = linkv(t);
            linkv(t) = t;
            std::swap(ja(i), ja(t));
            if (values) std::swap(a(i), a(t));
            if (d != 0) std::swap(a(i + d), a(t + d));
        }
    }
    for (int j = 1; j <= n; ++j) {
        while (linkv(j) != j) {
            const int t = linkv(j);
            linkv(j) = linkv(t);
            linkv(t) = t;
            std::swap(a(j), a(t));
        }
    }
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
