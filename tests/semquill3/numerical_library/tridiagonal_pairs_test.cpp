// Selected eigenpairs of symmetric tridiagonal matrices by Sturm sequences
// and twisted factorisations: the discrete Laplacian against its closed
// form at both ends and inside the spectrum, a well with mass steps against
// LAPACK's driver, and the spectra and arguments the solve declines.
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/tridiagonal_pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace tp = sq3::tridiagonal_pairs;

struct matrix {
    std::vector<double> d, e; // e(n) is not part of the matrix
    int n() const { return static_cast<int>(d.size()); }
};

matrix laplacian(int n) {
    return {std::vector<double>(static_cast<std::size_t>(n), 2.0),
            std::vector<double>(static_cast<std::size_t>(n), -1.0)};
}

// -(1/m psi')' + V psi on a uniform grid of 1 A spacing (units of hbar^2/2m0
// = 1), masses stepping between layers and a rough potential: no symmetry,
// so no two eigenvalues come close.
matrix well(int n) {
    matrix t;
    const auto mass = [n](int link) { return link < n / 3 ? 0.067 : link < 2 * n / 3 ? 0.092 : 0.075; };
    for (int i = 1; i <= n; ++i) {
        const double left = 1 / mass(std::max(i - 1, 1)), right = 1 / mass(std::min(i, n - 1));
        const double V = (i > n / 3 && i < 2 * n / 3 ? 0.0 : 0.3) + 0.01 * std::sin(0.37 * i);
        t.d.push_back(left + right + V);
        t.e.push_back(-right);
    }
    return t;
}

struct pairs {
    bool solved = false;
    std::vector<double> w, z;
};

pairs solve(const matrix& t, int il, int iu) {
    pairs p;
    const int m = std::max(iu - il + 1, 1);
    p.w.assign(static_cast<std::size_t>(m), 0.0);
    p.z.assign(static_cast<std::size_t>(t.n()) * static_cast<std::size_t>(m), 0.0);
    tp::workspace ws;
    p.solved = tp::solve(t.d, std::span<const double>(t.e.data(), t.e.size() - 1), il, iu, p.w, p.z.data(),
                         t.n(), ws);
    return p;
}

double entry(const pairs& p, int n, int i, int j) {
    return p
        .z[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i - 1)];
}

double dot(const pairs& a, int j, const pairs& b, int k, int n) {
    double s = 0;
    for (int i = 1; i <= n; ++i)
        s += entry(a, n, i, j) * entry(b, n, i, k);
    return s;
}

TEST(TridiagonalPairs, LaplacianPairsAgainstTheClosedForm) {
    // lambda(k) = 2 - 2 cos(k pi / (n + 1)), v(i) = sin(i k pi / (n + 1)).
    struct range {
        int n, il, iu;
    };
    for (const range r : {range{2, 1, 1}, range{2, 2, 2}, range{3, 1, 3}, range{50, 1, 5}, range{50, 46, 50},
                          range{50, 20, 24}, range{2001, 1, 10}, range{2001, 1992, 2001}}) {
        const pairs p = solve(laplacian(r.n), r.il, r.iu);
        ASSERT_TRUE(p.solved) << r.n << " " << r.il;
        for (int j = 1; j <= r.iu - r.il + 1; ++j) {
            const int k = r.il + j - 1;
            const double a = k * std::numbers::pi / (r.n + 1);
            EXPECT_NEAR(p.w[static_cast<std::size_t>(j - 1)], 2 - 2 * std::cos(a), 1e-14) << r.n << " " << k;
            double norm = 0, overlap = 0, largest = 0;
            int where = 0;
            for (int i = 1; i <= r.n; ++i) {
                const double v = std::sin(i * a), x = entry(p, r.n, i, j);
                norm += v * v;
                overlap += v * x;
                if (std::abs(x) > largest) largest = std::abs(x), where = i;
            }
            EXPECT_NEAR(std::abs(overlap) / std::sqrt(norm), 1.0, 1e-12) << r.n << " " << k;
            EXPECT_GT(entry(p, r.n, where, j), 0.0);
            // Vectors are orthogonal to the accuracy u |T| / gap of each
            // (|T| = 4 here), without re-orthogonalisation.
            for (int l = 1; l < j; ++l) {
                const double gap =
                    p.w[static_cast<std::size_t>(j - 1)] - p.w[static_cast<std::size_t>(l - 1)];
                EXPECT_LT(std::abs(dot(p, j, p, l, r.n)), 4 * DBL_EPSILON * 4 / gap)
                    << r.n << " " << k << " " << l;
            }
        }
    }
}

TEST(TridiagonalPairs, PairsAtTheNormSettleAsFastAsThoseNearZero) {
    // The Laplacian's spectrum is symmetric about 2, so its highest pairs
    // (eigenvalues next to |T| = 4, whose Newton iterates round onto the end
    // of the bracket in the last steps) mirror its lowest (next to 0) and
    // take about as many sweeps; falling back to bisection from the far end
    // of the bracket took three times as many.
    const int n = 50001;
    const matrix t = laplacian(n);
    for (const int m : {1, 10}) {
        int sweeps[2] = {0, 0};
        for (const bool top : {false, true}) {
            pairs p;
            p.w.assign(static_cast<std::size_t>(m), 0.0);
            p.z.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(m), 0.0);
            tp::workspace ws;
            ASSERT_TRUE(tp::solve(t.d, std::span<const double>(t.e.data(), t.e.size() - 1),
                                  top ? n - m + 1 : 1, top ? n : m, p.w, p.z.data(), n, ws))
                << top;
            sweeps[top] = ws.sweeps;
        }
        EXPECT_GT(sweeps[0], 0);
        EXPECT_LE(sweeps[1], sweeps[0] + 2)
            << m << " pairs: " << sweeps[0] << " sweeps for the lowest, " << sweeps[1] << " for the highest";
    }
}

TEST(TridiagonalPairs, WellWithMassStepsAgreesWithTheDriver) {
    // The lowest and the highest pairs (the highest are the states of holes,
    // whose masses the caller negates) against dstevr.
    const int n = 3000, m = 8;
    const matrix t = well(n);
    for (const bool lowest : {true, false}) {
        const int il = lowest ? 1 : n - m + 1, iu = lowest ? m : n;
        const pairs p = solve(t, il, iu);
        ASSERT_TRUE(p.solved);
        pairs ref;
        ref.w.assign(static_cast<std::size_t>(n), 0.0);
        ref.z.assign(static_cast<std::size_t>(n) * m, 0.0);
        std::vector<double> d = t.d, e = t.e;
        std::vector<lapack_int> support(2 * m);
        lapack_int found = 0;
        ASSERT_EQ(LAPACKE_dstevr(LAPACK_COL_MAJOR, 'V', 'I', n, d.data(), e.data(), 0, 0, il, iu, 0.0, &found,
                                 ref.w.data(), ref.z.data(), n, support.data()),
                  0);
        ASSERT_EQ(found, m);
        double norm = 0; // the Gershgorin bound of |T|
        for (int i = 1; i <= n; ++i)
            norm = std::max(norm, std::abs(t.d[static_cast<std::size_t>(i - 1)]) +
                                      std::abs(t.e[static_cast<std::size_t>(i - 1)]) +
                                      (i > 1 ? std::abs(t.e[static_cast<std::size_t>(i - 2)]) : 0.0));
        for (int j = 1; j <= m; ++j) {
            EXPECT_NEAR(p.w[static_cast<std::size_t>(j - 1)], ref.w[static_cast<std::size_t>(j - 1)],
                        8 * DBL_EPSILON * norm)
                << lowest << j;
            const double s = dot(p, j, ref, j, n) < 0 ? -1 : 1;
            double diff = 0;
            for (int i = 1; i <= n; ++i)
                diff = std::max(diff, std::abs(entry(p, n, i, j) - s * entry(ref, n, i, j)));
            EXPECT_LT(diff, 1e-10) << lowest << j;
            for (int l = 1; l < j; ++l) {
                const double gap =
                    p.w[static_cast<std::size_t>(j - 1)] - p.w[static_cast<std::size_t>(l - 1)];
                EXPECT_LT(std::abs(dot(p, j, p, l, n)), 4 * DBL_EPSILON * norm / gap)
                    << lowest << j << " " << l;
            }
        }
    }
}

TEST(TridiagonalPairs, ExtremeScalesAndExactZeroPivotsAgainstLongDoubleBisection) {
    // Matrices at the ends of the range the solve takes (squares of the
    // entries near the smallest and the largest normal doubles), eigenvalues
    // equal to the diagonal entries (pivots at or next to zero, which the
    // factorisations replace by the pivot minimum), and the separated pairs
    // of W21+ (diagonal |11 - i|): eigenvalues within 2 u |T| of a Sturm
    // bisection in long double, residuals |T v - w v| within 100 u |T|.
    const auto scaled = [](matrix t, double factor) {
        for (double& x : t.d)
            x *= factor;
        for (double& x : t.e)
            x *= factor;
        return t;
    };
    matrix wilkinson;
    for (int i = 1; i <= 21; ++i) {
        wilkinson.d.push_back(std::abs(11 - i));
        wilkinson.e.push_back(1.0);
    }
    matrix zero_diagonal = laplacian(101);
    for (double& x : zero_diagonal.d)
        x = 0;
    struct case_ {
        std::string what;
        matrix t;
        int il, iu;
    };
    const std::vector<case_> cases{{"Laplacian times 1e-150", scaled(laplacian(200), 1e-150), 1, 5},
                                   {"Laplacian times 1e150", scaled(laplacian(200), 1e150), 196, 200},
                                   {"well times 1e-150", scaled(well(500), 1e-150), 1, 4},
                                   {"well times 1e150, negated", scaled(well(500), -1e150), 497, 500},
                                   {"Laplacian, the eigenvalue 2 = d(i)", laplacian(101), 50, 52},
                                   {"zero diagonal, the eigenvalue 0 = d(i)", zero_diagonal, 50, 52},
                                   {"W21+ separated pairs", wilkinson, 1, 17}};
    for (const case_& c : cases) {
        const int n = c.t.n(), m = c.iu - c.il + 1;
        const pairs p = solve(c.t, c.il, c.iu);
        ASSERT_TRUE(p.solved) << c.what;
        double norm = 0;
        for (int i = 1; i <= n; ++i)
            norm = std::max(norm, std::abs(c.t.d[static_cast<std::size_t>(i - 1)]) +
                                      std::abs(c.t.e[static_cast<std::size_t>(i - 1)]) +
                                      (i > 1 ? std::abs(c.t.e[static_cast<std::size_t>(i - 2)]) : 0.0));
        const auto below = [&c, n](long double s) {
            int count = 0;
            long double q = 0;
            for (int i = 1; i <= n; ++i) {
                const long double b =
                    i > 1 ? static_cast<long double>(c.t.e[static_cast<std::size_t>(i - 2)]) : 0.0L;
                q = (c.t.d[static_cast<std::size_t>(i - 1)] - s) - (i > 1 ? b * b / q : 0.0L);
                if (q == 0) q = -std::numeric_limits<long double>::min();
                count += q < 0;
            }
            return count;
        };
        for (int j = 1; j <= m; ++j) {
            long double lo = -norm, hi = norm;
            for (int step = 1; step <= 200; ++step) {
                const long double mid = (lo + hi) / 2;
                (below(mid) >= c.il + j - 1 ? hi : lo) = mid;
            }
            const double w = p.w[static_cast<std::size_t>(j - 1)];
            EXPECT_LE(std::abs(w - static_cast<double>(lo)), 2 * DBL_EPSILON * norm) << c.what << " " << j;
            double residual = 0;
            for (int i = 1; i <= n; ++i) {
                const std::size_t k = static_cast<std::size_t>(i - 1);
                const double r = (c.t.d[k] - w) * entry(p, n, i, j) +
                                 (i > 1 ? c.t.e[k - 1] * entry(p, n, i - 1, j) : 0.0) +
                                 (i < n ? c.t.e[k] * entry(p, n, i + 1, j) : 0.0);
                residual += r * r;
            }
            EXPECT_LE(std::sqrt(residual), 100 * DBL_EPSILON * norm) << c.what << " " << j;
        }
    }
}

TEST(TridiagonalPairs, DeclinesWhatItCannotVouchFor) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Two equal wells (60 nodes) behind a barrier of `thickness` nodes
    // (1 eV, |T| about 228 eV, so 1e6 u |T| is about 5e-8 eV): 200 nodes
    // put the ground states about 9e-13 eV apart, 120 nodes 2.1e-8 eV,
    // 100 nodes 2.6e-7 eV.
    const auto twins = [](int thickness) {
        matrix t;
        const double c = 3.8099821 / 0.067;
        for (int i = 1; i <= 160 + thickness; ++i) {
            const bool barrier = i <= 20 || (i > 80 && i <= 80 + thickness) || i > 140 + thickness;
            t.d.push_back(2 * c + (barrier ? 1.0 : 0.0));
            t.e.push_back(-c);
        }
        return t;
    };
    struct case_ {
        std::string what;
        matrix t;
        int il, iu;
    };
    std::vector<case_> cases{{"pair 9e-13 apart", twins(200), 1, 2}, {"pair 2e-8 apart", twins(120), 1, 2}};
    matrix split = laplacian(20);
    split.e[9] = 0; // two blocks with the same spectrum
    cases.push_back({"split", split, 1, 3});
    matrix not_finite = laplacian(20);
    not_finite.d[4] = nan;
    cases.push_back({"NaN diagonal", not_finite, 1, 3});
    not_finite = laplacian(20);
    not_finite.e[4] = inf;
    cases.push_back({"infinite off-diagonal", not_finite, 1, 3});
    cases.push_back({"il 0", laplacian(20), 0, 3});
    cases.push_back({"iu beyond n", laplacian(20), 18, 21});
    cases.push_back({"il above iu", laplacian(20), 4, 3});
    cases.push_back({"one node", laplacian(1), 1, 1});
    for (const case_& c : cases)
        EXPECT_FALSE(solve(c.t, c.il, c.iu).solved) << c.what;
    // A pair 2.6e-7 eV apart is vouched for, its vectors orthogonal to
    // u |T| / gap.
    const matrix near = twins(100);
    const pairs apart = solve(near, 1, 2);
    ASSERT_TRUE(apart.solved);
    EXPECT_GT(apart.w[1] - apart.w[0], 2e-7);
    EXPECT_LT(std::abs(dot(apart, 1, apart, 2, near.n())), DBL_EPSILON * 228 / 2e-7);
    // The leading dimension must hold a column.
    tp::workspace ws;
    std::vector<double> w(1), z(20);
    const matrix t = laplacian(20);
    EXPECT_FALSE(tp::solve(t.d, std::span<const double>(t.e.data(), 19), 1, 1, w, z.data(), 19, ws));
}

} // namespace
