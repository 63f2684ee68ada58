// The product of the stored Hamiltonian in dense blocks with a vector.
#include "electronic_structure/TightBinding/lacewright/stored_blocks.hpp"

#include "common/one_based.hpp"

#include <algorithm>
#include <array>
#include <type_traits>

namespace sq3::lacewright {

using cplx = std::complex<double>;

// A named namespace: with internal linkage the compiler optimises the
// wide-vector copy of the kernel markedly worse (more register spills).
namespace block_kernels {

using scalar::times;
using scalar::times_conj;

// The product with groups of N rows each (N = 0: sizes read per group).
// Row r of group g sums, in this order, what the groups before g added to
// it, its diagonal, its own group's coupling and its blocks; each block
// also adds its conjugate transpose times x(g) to the rows of its column
// group, whose sums are not yet complete. The shift enters at the end of
// each row, also of one whose diagonal element is not stored.
template <class T, int N>
[[gnu::always_inline]] inline void product_rows(const stored_blocks<T>& m, std::span<T> y,
                                                std::span<const T> x, double lambda) {
    std::fill(y.begin(), y.end(), T{});
    using local =
        std::conditional_t<(N > 0), std::array<T, static_cast<std::size_t>(N > 0 ? N : 1)>, std::vector<T>>;
    local acc{}, xg{}, xh{}, yh{};
    if constexpr (N == 0) {
        for (local* v : {&acc, &xg, &xh, &yh})
            v->assign(static_cast<std::size_t>(m.widest), T{});
    }
    const std::span<const T> pool(m.pool);
    const int groups = static_cast<int>(m.first.size()) - 1;
    for (int g = 1; g <= groups; ++g) {
        const int r0 = N > 0 ? (g - 1) * N : at1(m.first, g) - 1;
        const int ng = N > 0 ? N : at1(m.first, g + 1) - 1 - r0;
        for (int i = 1; i <= ng; ++i) {
            at1(xg, i) = at1(x, r0 + i);
            at1(acc, i) = at1(y, r0 + i) + times(at1(m.diagonal, r0 + i), at1(xg, i));
        }
        if (const std::size_t p = m.inside ? at1(m.inner, g) : 0; p != 0) {
            const std::span<const T> b = pool.subspan(p - 1, static_cast<std::size_t>(ng) * ng);
            for (int i = 1; i <= ng; ++i) {
                T s = at1(acc, i);
                for (int j = 1; j <= ng; ++j)
                    s += times(at1(b, (i - 1) * ng + j), at1(xg, j));
                at1(acc, i) = s;
            }
        }
        const int last = at1(m.block_start, g + 1);
        for (int k = at1(m.block_start, g); k < last; ++k) {
            const int h = at1(m.block_column, k);
            const int c0 = N > 0 ? (h - 1) * N : at1(m.first, h) - 1;
            const int nh = N > 0 ? N : at1(m.first, h + 1) - 1 - c0;
            const std::size_t size = static_cast<std::size_t>(ng) * nh;
            const std::span<const T> b = pool.subspan(at1(m.block_value, k) - 1, size);
            const std::span<const T> by_column = pool.subspan(at1(m.block_value, k) - 1 + size, size);
            for (int j = 1; j <= nh; ++j) {
                at1(xh, j) = at1(x, c0 + j);
                at1(yh, j) = at1(y, c0 + j);
            }
            for (int j = 1; j <= nh; ++j) {
                const T xj = at1(xh, j);
                for (int i = 1; i <= ng; ++i)
                    at1(acc, i) += times(at1(by_column, (j - 1) * ng + i), xj);
            }
            for (int i = 1; i <= ng; ++i) {
                const T xi = at1(xg, i);
                for (int j = 1; j <= nh; ++j)
                    at1(yh, j) += times_conj(at1(b, (i - 1) * nh + j), xi);
            }
            for (int j = 1; j <= nh; ++j)
                at1(y, c0 + j) = at1(yh, j);
        }
        for (int i = 1; i <= ng; ++i)
            at1(y, r0 + i) = at1(acc, i) - lambda * at1(xg, i);
    }
}

// Each group size in a function of its own (one function holding them all
// is optimised worse), compiled as it stands and, on x86-64, also for
// processors with 256-bit vector registers: the same operations in the
// same order (no fused multiply-add), so both give the same numbers to the
// last bit.
template <class T, int N>
void rows_of(const stored_blocks<T>& m, std::span<T> y, std::span<const T> x, double lambda) {
    product_rows<T, N>(m, y, x, lambda);
}
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SQ3_WIDE_VECTORS 1
template <class T, int N>
[[gnu::target("avx2")]] void wide_rows_of(const stored_blocks<T>& m, std::span<T> y, std::span<const T> x,
                                          double lambda) {
    product_rows<T, N>(m, y, x, lambda);
}
bool wide_vectors() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
#else
#define SQ3_WIDE_VECTORS 0
#endif

template <class T, int N>
void dispatch(const stored_blocks<T>& m, std::span<T> y, std::span<const T> x, double lambda) {
#if SQ3_WIDE_VECTORS
    if (wide_vectors()) return wide_rows_of<T, N>(m, y, x, lambda);
#endif
    rows_of<T, N>(m, y, x, lambda);
}

} // namespace block_kernels

using block_kernels::dispatch;

template <class T>
void blocked_product(const stored_blocks<T>& m, std::span<T> y, std::span<const T> x, double lambda) {
    switch (m.uniform) {
    case 1:
        return dispatch<T, 1>(m, y, x, lambda);
    case 5:
        return dispatch<T, 5>(m, y, x, lambda);
    case 10:
        return dispatch<T, 10>(m, y, x, lambda);
    case 20:
        return dispatch<T, 20>(m, y, x, lambda);
    default:
        return dispatch<T, 0>(m, y, x, lambda);
    }
}

template void blocked_product<double>(const stored_blocks<double>&, std::span<double>,
                                      std::span<const double>, double);
template void blocked_product<cplx>(const stored_blocks<cplx>&, std::span<cplx>, std::span<const cplx>,
                                    double);

} // namespace sq3::lacewright
