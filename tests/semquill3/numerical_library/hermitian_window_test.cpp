// Windows of eigenpairs through one tridiagonal reduction: a matrix that
// splits into blocks (its eigenvalues interleaved between the blocks) gives
// its window in ascending order with each value's own vector, the Sturm
// count of eigenvalues below an energy, real and complex alike, and two
// windows of one reduction.
#include "numerical_library/routines_for_eigensolver/hermitian_window.hpp"

#include "numerical_library/parallel/mod_parallel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using cplx = std::complex<double>;
namespace hw = sq3::hermitian_window;

double conj_of(double x) {
    return x;
}
cplx conj_of(cplx x) {
    return std::conj(x);
}

// Two decoupled blocks of order n/2: block 1 holds the eigenvalues 1, 3,
// 5, ..., block 2 the eigenvalues 2, 4, 6, ..., each block a rotation of its
// diagonal (so the reduction sees full blocks). Returns the matrix
// (column-major) and, column by column, its exact eigenvectors.
template <class T> std::vector<T> two_blocks(int n, std::vector<T>& vectors) {
    const int h = n / 2;
    std::vector<T> a(static_cast<std::size_t>(n * n), T(0));
    vectors.assign(a.size(), T(0));
    // Q = I - 2 u u^H per block, u a fixed unit vector (complex phases for T complex).
    for (int blk = 0; blk < 2; ++blk) {
        std::vector<T> u(static_cast<std::size_t>(h));
        double norm = 0;
        for (int i = 0; i < h; ++i) {
            if constexpr (std::is_same_v<T, cplx>)
                u[static_cast<std::size_t>(i)] = std::polar(1.0 + i, 0.3 * i + blk);
            else
                u[static_cast<std::size_t>(i)] = 1.0 + i + blk;
            norm += std::norm(u[static_cast<std::size_t>(i)]);
        }
        for (auto& x : u)
            x /= std::sqrt(norm);
        for (int k = 0; k < h; ++k) {
            const double lambda = 2 * k + 1 + blk; // eigenvalue of column k of the block
            // q_k = e_k - 2 u conj(u_k)
            std::vector<T> q(static_cast<std::size_t>(h));
            for (int i = 0; i < h; ++i)
                q[static_cast<std::size_t>(i)] =
                    (i == k ? T(1) : T(0)) -
                    T(2) * u[static_cast<std::size_t>(i)] * conj_of(u[static_cast<std::size_t>(k)]);
            const int column = static_cast<int>(lambda) - 1; // ascending order of all eigenvalues
            for (int i = 0; i < h; ++i)
                vectors[static_cast<std::size_t>(blk * h + i + n * column)] = q[static_cast<std::size_t>(i)];
            for (int i = 0; i < h; ++i)
                for (int j = 0; j < h; ++j)
                    a[static_cast<std::size_t>(blk * h + i + n * (blk * h + j))] +=
                        lambda * q[static_cast<std::size_t>(i)] * conj_of(q[static_cast<std::size_t>(j)]);
        }
    }
    return a;
}

template <class T> void check_blocks() {
    sq3::mod_parallel::use_one_blas_thread();
    const int n = 16;
    std::vector<T> exact;
    hw::reduced<T> r;
    r.matrix() = two_blocks<T>(n, exact);
    ASSERT_EQ(r.reduce(n), 0);
    // Sturm counts between the eigenvalues 1 .. 16 and beyond them.
    for (const auto& [x, below] :
         {std::pair{0.5, 0}, std::pair{1.5, 1}, std::pair{7.5, 7}, std::pair{16.5, 16}})
        EXPECT_EQ(r.count_below(x), below) << x;
    // Two windows of the one reduction, each crossing both blocks.
    for (const auto& [il, iu] : {std::pair{3, 8}, std::pair{10, 16}}) {
        const int m = iu - il + 1;
        std::vector<double> w(static_cast<std::size_t>(m));
        std::vector<T> z(static_cast<std::size_t>(n * m));
        ASSERT_EQ(r.pairs(il, iu, 1e-300, w, z.data(), n), 0);
        for (int j = 0; j < m; ++j) {
            EXPECT_NEAR(w[static_cast<std::size_t>(j)], il + j, 1e-12) << il;
            // |<exact|z>| = 1: the eigenvector of this value, not of a neighbour of the other block.
            T overlap = 0;
            for (int i = 0; i < n; ++i)
                overlap += conj_of(exact[static_cast<std::size_t>(i + n * (il + j - 1))]) *
                           z[static_cast<std::size_t>(i + n * j)];
            EXPECT_NEAR(std::abs(overlap), 1.0, 1e-10) << il + j;
        }
    }
    // Values only.
    double low = 0;
    ASSERT_EQ(r.pairs(1, 1, 1e-300, std::span(&low, 1), nullptr, n), 0);
    EXPECT_NEAR(low, 1.0, 1e-12);
    // A window outside the spectrum's numbers is refused.
    std::vector<double> w(2);
    EXPECT_NE(r.pairs(16, 17, 1e-300, w, nullptr, n), 0);
}

TEST(HermitianWindow, SplitMatrixGivesOrderedPairsAndCounts) {
    check_blocks<double>();
    check_blocks<cplx>();
}

} // namespace
