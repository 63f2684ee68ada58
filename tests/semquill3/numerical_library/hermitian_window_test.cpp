// Windows of eigenpairs through one tridiagonal reduction: a matrix that
// splits into blocks (its eigenvalues interleaved between the blocks) gives
// its window in ascending order with each value's own vector, the Sturm
// count of eigenvalues below an energy, real and complex alike, and two
// windows of one reduction. The band solve of a Hermitian band matrix gives
// the windows of the dense one: the same values, the same eigenspaces (a
// Kramers pair or a cluster of close values as a whole), orthonormal
// vectors with small residuals.
#include "numerical_library/routines_for_eigensolver/hermitian_window.hpp"

#include "numerical_library/parallel/mod_parallel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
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

// A 1D k.p-like operator on g nodes with 4 orbitals and two spins per node
// (order 8 g), nearest-neighbour nodes coupled: H = [[A, B], [-conj(B),
// conj(A)]] with A Hermitian and B antisymmetric is time-reversal symmetric,
// so every eigenvalue is a Kramers pair; the spins of a node interleaved
// give a band of half width 15. A well of depth `well` in the middle third,
// random on-site and hopping blocks of size `noise`; `glue` < 1 scales the
// hopping across the two middle bonds of each third's borders (weakly
// coupled copies give clusters of close pairs).
std::vector<cplx> kramers_operator(int g, double well, double noise, double glue, unsigned seed) {
    const int o = 4, n = 8 * g;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    const auto at = [n](int i, int j) { return static_cast<std::size_t>(i - 1 + n * (j - 1)); };
    // The index of orbital a (1..4), spin s (0, 1) of node p (1..g).
    const auto index = [o](int p, int a, int s) { return 8 * (p - 1) + 2 * (a - 1) + s + 1; };
    std::vector<cplx> h(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), cplx(0));
    // Sets the (p a, q b) entries of A and B and those that H's symmetries imply.
    const auto set = [&](int p, int a, int q, int b, cplx va, cplx vb) {
        const int up_i = index(p, a, 0), dn_i = index(p, a, 1), up_j = index(q, b, 0), dn_j = index(q, b, 1);
        h[at(up_i, up_j)] += va;
        h[at(dn_i, dn_j)] += std::conj(va);
        h[at(up_i, dn_j)] += vb;
        h[at(dn_i, up_j)] += -std::conj(vb);
    };
    const auto hermitian_pair = [&](int p, int a, int q, int b, cplx va, cplx vb) {
        // A(pa, qb) = va, A(qb, pa) = conj(va); B(pa, qb) = vb, B(qb, pa) = -vb.
        set(p, a, q, b, va, vb);
        if (p != q || a != b) set(q, b, p, a, std::conj(va), -vb);
    };
    for (int p = 1; p <= g; ++p) {
        const bool inside = 3 * p > g && 3 * p <= 2 * g;
        for (int a = 1; a <= o; ++a) {
            const double edge = a == 1 ? 1.5 : -0.2 * a; // a conduction-like and three valence-like orbitals
            hermitian_pair(p, a, p, a,
                           edge + 2.0 * (a == 1 ? 1 : -1) + (inside ? -well : 0.0) + noise * u(rng), 0.0);
            for (int b = a + 1; b <= o; ++b)
                hermitian_pair(p, a, p, b, noise * cplx(u(rng), u(rng)), noise * cplx(u(rng), u(rng)));
        }
        if (p == g) continue;
        const double scale = (3 * p == g || 3 * p == 2 * g) ? glue : 1.0;
        for (int a = 1; a <= o; ++a)
            for (int b = 1; b <= o; ++b) {
                const cplx kinetic = a == b ? cplx((a == 1 ? -1.0 : 1.0)) : cplx(0, 0.3 * (a - b));
                hermitian_pair(p, a, p + 1, b, scale * (kinetic + noise * cplx(u(rng), u(rng))),
                               scale * noise * cplx(u(rng), u(rng)));
            }
    }
    return h;
}

template <class T> struct band_case {
    const char* name;
    std::vector<T> matrix;
    int il, iu;
    bool pairs; // every level twofold
};

// The band solve of the case against the dense reduction's window.
template <class T> void check_band(const band_case<T>& c) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(c.matrix.size()))));
    const int m = c.iu - c.il + 1;
    const int kd = hw::half_bandwidth(n, c.matrix.data());
    EXPECT_LE(kd, 15);
    hw::banded<T> b;
    ASSERT_EQ(b.reduce_dense(n, kd, c.matrix.data()), 0);
    hw::reduced<T> d;
    d.matrix() = c.matrix;
    ASSERT_EQ(d.reduce(n), 0);
    std::vector<double> wb(static_cast<std::size_t>(m)), wd(wb.size());
    std::vector<T> zb(static_cast<std::size_t>(n * m)), zd(zb.size());
    ASSERT_EQ(b.pairs(c.il, c.iu, 1e-300, wb, zb.data(), n), 0);
    ASSERT_EQ(d.pairs(c.il, c.iu, 1e-300, wd, zd.data(), n), 0);
    // The Sturm counts at the middle of the window's widest gap, which
    // lies far from every value (the middle of the window's ends can
    // fall on a value: in the distinct-values band value 50 lies within
    // 2e-15 of it, and which side it counts on is rounding).
    int widest = 1;
    for (int j = 2; j < m; ++j)
        if (wd[static_cast<std::size_t>(j)] - wd[static_cast<std::size_t>(j - 1)] >
            wd[static_cast<std::size_t>(widest)] - wd[static_cast<std::size_t>(widest - 1)])
            widest = j;
    const double mid =
        0.5 * (wd[static_cast<std::size_t>(widest - 1)] + wd[static_cast<std::size_t>(widest)]);
    EXPECT_EQ(b.count_below(mid), c.il - 1 + widest);
    EXPECT_EQ(d.count_below(mid), c.il - 1 + widest);
    for (int j = 0; j < m; ++j) {
        const auto J = static_cast<std::size_t>(j);
        EXPECT_NEAR(wb[J], wd[J], 1e-12) << j;
        // Orthonormal within 1e-12.
        for (int k = 0; k < m; ++k) {
            T overlap = 0;
            for (int i = 0; i < n; ++i)
                overlap += conj_of(zb[static_cast<std::size_t>(i + n * k)]) *
                           zb[static_cast<std::size_t>(i + n * j)];
            EXPECT_NEAR(std::abs(overlap - T(j == k ? 1.0 : 0.0)), 0.0, 1e-12) << j << " " << k;
        }
        // The band vector lies in the dense eigenspace of its value
        // (the values within 1e-6 of it: a pair or a cluster).
        double inside = 0;
        for (int k = 0; k < m; ++k) {
            if (std::abs(wd[static_cast<std::size_t>(k)] - wd[J]) > 1e-6) continue;
            T overlap = 0;
            for (int i = 0; i < n; ++i)
                overlap += conj_of(zd[static_cast<std::size_t>(i + n * k)]) *
                           zb[static_cast<std::size_t>(i + n * j)];
            inside += std::norm(overlap);
        }
        EXPECT_NEAR(inside, 1.0, 1e-9) << j;
    }
    if (c.pairs) {
        for (int j = 0; j < m; j += 2)
            EXPECT_NEAR(wd[static_cast<std::size_t>(j)], wd[static_cast<std::size_t>(j + 1)], 1e-12) << j;
    }
}

TEST(HermitianWindow, BandSolveMatchesTheDenseWindow) {
    sq3::mod_parallel::use_one_blas_thread();
    // A diagonal-dominant band of half width 3 with distinct values, and
    // its real part.
    std::vector<cplx> plain(static_cast<std::size_t>(120 * 120), cplx(0));
    for (int j = 1; j <= 120; ++j)
        for (int i = std::max(1, j - 3); i <= j; ++i) {
            const cplx v = i == j ? cplx(0.1 * j) : cplx(0.05 / (j - i), 0.02 * (i % 5));
            plain[static_cast<std::size_t>(i - 1 + 120 * (j - 1))] = v;
            plain[static_cast<std::size_t>(j - 1 + 120 * (i - 1))] = std::conj(v);
        }
    std::vector<double> plain_real(plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k)
        plain_real[k] = plain[k].real();
    // Two copies of a real tridiagonal matrix on interleaved rows (half
    // width 2): every level twofold, as the spin copies of a real operator.
    const int g = 50;
    std::vector<double> copies(static_cast<std::size_t>(4 * g * g), 0.0);
    for (int p = 1; p <= g; ++p)
        for (int s = 0; s < 2; ++s) {
            const int i = 2 * p - 1 + s;
            copies[static_cast<std::size_t>(i - 1 + 2 * g * (i - 1))] = 0.2 * std::cos(0.7 * p) + 0.01 * p;
            if (p == g) continue;
            const int k = i + 2;
            copies[static_cast<std::size_t>(i - 1 + 2 * g * (k - 1))] = -0.5;
            copies[static_cast<std::size_t>(k - 1 + 2 * g * (i - 1))] = -0.5;
        }
    const band_case<cplx> complex_cases[] = {
        {"Kramers pairs of a well, bottom of the conduction-like states",
         kramers_operator(40, 0.4, 0.05, 1, 1), 241, 256, true},
        {"Kramers pairs, top of the valence-like states", kramers_operator(40, 0.4, 0.05, 1, 2), 225, 240,
         true},
        {"weakly glued thirds: clusters of close pairs", kramers_operator(30, 0.0, 0.0, 1e-7, 3), 109, 132,
         true},
        {"the whole spectrum", kramers_operator(6, 0.3, 0.1, 1, 4), 1, 48, true},
        {"distinct values, half width 3", plain, 40, 60, false},
    };
    for (const auto& c : complex_cases)
        check_band(c);
    const band_case<double> real_cases[] = {
        {"real, distinct values, half width 3", plain_real, 40, 60, false},
        {"real copies on interleaved rows", copies, 21, 40, true},
        {"real copies, the whole spectrum", copies, 1, 100, true},
    };
    for (const auto& c : real_cases)
        check_band(c);
}

} // namespace
