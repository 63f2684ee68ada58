// Selected eigenpairs of symmetric tridiagonal matrices by Sturm sequences
// and twisted factorisations: the discrete Laplacian against its closed
// form at both ends and inside the spectrum, a well with mass steps against
// LAPACK's driver, adversarial spectra against bisection in long double,
// and the spectra and arguments the solve declines.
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

// In long double, so that the sum's rounding stays far below the
// inner products that the tests bound.
double dot(const pairs& a, int j, const pairs& b, int k, int n) {
    long double s = 0;
    for (int i = 1; i <= n; ++i)
        s += static_cast<long double>(entry(a, n, i, j)) * entry(b, n, i, k);
    return static_cast<double>(s);
}

TEST(TridiagonalPairs, LaplacianPairsAgainstTheClosedForm) {
    // lambda(k) = 2 - 2 cos(k pi / (n + 1)), v(i) = sin(i k pi / (n + 1)).
    struct range {
        int n, il, iu;
    };
    for (const range r :
         {range{2, 1, 1}, range{2, 2, 2}, range{3, 1, 3}, range{50, 1, 5}, range{50, 46, 50},
          range{50, 20, 24}, range{2001, 1, 10}, range{2001, 1992, 2001}, range{100000, 1, 10}}) {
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
            // The vectors are accurate to about u |T| / gap (|T| = 4 here;
            // 3e-7 at n = 1e5), but orthogonal to each other far better.
            for (int l = 1; l < j; ++l)
                EXPECT_LT(std::abs(dot(p, j, p, l, r.n)), 1e-12) << r.n << " " << k << " " << l;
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

// W(2h+1)+: diagonal |h + 1 - i|, off-diagonal 1. Its pairs come in close
// couples, the more so the larger h.
matrix wilkinson(int h) {
    matrix t;
    for (int i = 1; i <= 2 * h + 1; ++i) {
        t.d.push_back(std::abs(h + 1 - i));
        t.e.push_back(1.0);
    }
    return t;
}

// `copies` copies of W(2h+1)+ in a row, joined by off-diagonals `glue`: each
// eigenvalue of W(2h+1)+ becomes a cluster of `copies` eigenvalues.
matrix glued_wilkinson(int h, int copies, double glue) {
    matrix t;
    const matrix w = wilkinson(h);
    for (int c = 1; c <= copies; ++c) {
        t.d.insert(t.d.end(), w.d.begin(), w.d.end());
        t.e.insert(t.e.end(), w.e.begin(), w.e.end());
        t.e.back() = glue;
    }
    return t;
}

matrix scaled(matrix t, double factor) {
    for (double& x : t.d)
        x *= factor;
    for (double& x : t.e)
        x *= factor;
    return t;
}

TEST(TridiagonalPairs, AdversarialSpectraAgainstLongDoubleBisection) {
    // Each case is either declined or solved with eigenvalues within 2 u |T|
    // of a Sturm bisection in long double, residuals |T v - w v| within
    // 100 u |T|, unit vectors whose entry of largest magnitude is positive,
    // and inner products of every two vectors below 1e-12 (in long double).
    // Cases marked `solve` must be solved: matrices scaled to the ends of
    // the double range (squares of the entries far outside it), eigenvalues
    // equal to diagonal entries (pivots at or next to zero, which the
    // factorisations replace by the pivot minimum), and spectra whose
    // closest wanted pairs lie 1.1e6 to 2e7 u |T| apart (vectors accurate to
    // only about 1e-7 before they are made orthogonal).
    matrix zero_diagonal = laplacian(101);
    for (double& x : zero_diagonal.d)
        x = 0;
    // Two equal wells (60 nodes) behind a barrier of 112 nodes (1 eV, |T|
    // about 228 eV): the ground states lie 1.1e6 u |T| apart.
    matrix twins;
    const double c = 3.8099821 / 0.067;
    for (int i = 1; i <= 272; ++i) {
        const bool barrier = i <= 20 || (i > 80 && i <= 192) || i > 252;
        twins.d.push_back(2 * c + (barrier ? 1.0 : 0.0));
        twins.e.push_back(-c);
    }
    matrix graded; // d(i) = 2^-i, e(i) = 2^-(i+1/2)
    for (int i = 1; i <= 60; ++i) {
        graded.d.push_back(std::ldexp(1.0, -i));
        graded.e.push_back(std::ldexp(std::sqrt(0.5), -i));
    }
    struct case_ {
        std::string what;
        matrix t;
        int il, iu;
        bool solve;
    };
    const std::vector<case_> cases{
        {"Laplacian times 1e-150", scaled(laplacian(200), 1e-150), 1, 5, true},
        {"Laplacian times 1e150", scaled(laplacian(200), 1e150), 196, 200, true},
        {"Laplacian times 1e-300", scaled(laplacian(200), 1e-300), 1, 5, true},
        {"Laplacian times 1e300", scaled(laplacian(200), 1e300), 196, 200, true},
        {"Laplacian times 1e-310 (subnormal entries)", scaled(laplacian(200), 1e-310), 1, 5, true},
        {"well times 1e-150", scaled(well(500), 1e-150), 1, 4, true},
        {"well times 1e150, negated", scaled(well(500), -1e150), 497, 500, true},
        {"well times 1e300, negated", scaled(well(500), -1e300), 497, 500, true},
        {"well times 1e-300", scaled(well(500), 1e-300), 1, 4, true},
        {"Laplacian, the eigenvalue 2 = d(i)", laplacian(101), 50, 52, true},
        {"zero diagonal, the eigenvalue 0 = d(i)", zero_diagonal, 50, 52, true},
        {"W21+ separated pairs, the closest 2.6e6 u |T| apart", wilkinson(10), 1, 17, true},
        {"W21+ all pairs", wilkinson(10), 1, 21, false},
        {"W101+ lowest 60", wilkinson(50), 1, 60, false},
        {"4 glued W13+ (0.1), clusters 2e6 u |T| wide", glued_wilkinson(6, 4, 0.1), 1, 8, true},
        {"4 glued W11+ (1e-3), clusters 1.2e6 u |T| wide", glued_wilkinson(5, 4, 1e-3), 1, 8, true},
        {"2 glued W13+ (1), clusters 3.7e7 u |T| wide", glued_wilkinson(6, 2, 1.0), 1, 6, true},
        {"5 glued W21+ (1e-4)", glued_wilkinson(10, 5, 1e-4), 1, 40, false},
        {"twin wells, ground states 1.1e6 u |T| apart", twins, 1, 4, true},
        {"graded, the largest", graded, 51, 60, true},
        {"graded, the smallest", graded, 1, 20, false},
        {"graded times 1e300, the largest", scaled(graded, 1e300), 51, 60, true}};
    for (const case_& c : cases) {
        const int n = c.t.n(), m = c.iu - c.il + 1;
        const pairs p = solve(c.t, c.il, c.iu);
        if (c.solve) {
            ASSERT_TRUE(p.solved) << c.what;
        } else if (!p.solved) {
            continue;
        }
        const auto t = [&c](const std::vector<double>& v, int i) {
            return static_cast<long double>(v[static_cast<std::size_t>(i - 1)]);
        };
        long double norm = 0;
        for (int i = 1; i <= n; ++i)
            norm = std::max(norm, std::abs(t(c.t.d, i)) + std::abs(t(c.t.e, i)) +
                                      (i > 1 ? std::abs(t(c.t.e, i - 1)) : 0.0L));
        const auto below = [&](long double s) {
            int count = 0;
            long double q = 0;
            for (int i = 1; i <= n; ++i) {
                q = (t(c.t.d, i) - s) - (i > 1 ? t(c.t.e, i - 1) * t(c.t.e, i - 1) / q : 0.0L);
                if (q == 0) q = -std::numeric_limits<long double>::min();
                count += q < 0;
            }
            return count;
        };
        const long double u = DBL_EPSILON;
        for (int j = 1; j <= m; ++j) {
            long double lo = -norm, hi = norm;
            for (int step = 1; step <= 80; ++step) {
                const long double mid = (lo + hi) / 2;
                (below(mid) >= c.il + j - 1 ? hi : lo) = mid;
            }
            const long double w = p.w[static_cast<std::size_t>(j - 1)];
            // (Eigenvalues below the normal range hold fewer digits.)
            EXPECT_LE(std::abs(w - lo), 2 * u * norm + std::numeric_limits<double>::denorm_min())
                << c.what << " " << j;
            long double residual = 0, length = 0, largest = 0, sign = 0;
            for (int i = 1; i <= n; ++i) {
                const long double x = entry(p, n, i, j);
                const long double r = (t(c.t.d, i) - w) * x +
                                      (i > 1 ? t(c.t.e, i - 1) * entry(p, n, i - 1, j) : 0.0L) +
                                      (i < n ? t(c.t.e, i) * entry(p, n, i + 1, j) : 0.0L);
                residual += (r / norm) * (r / norm);
                length += x * x;
                if (std::abs(x) > largest) largest = std::abs(x), sign = x;
            }
            EXPECT_LE(std::sqrt(residual), 100 * u) << c.what << " " << j;
            EXPECT_NEAR(static_cast<double>(std::sqrt(length)), 1.0, 1e-14) << c.what << " " << j;
            EXPECT_GT(sign, 0) << c.what << " " << j;
            for (int k = 1; k < j; ++k) {
                long double overlap = 0;
                for (int i = 1; i <= n; ++i)
                    overlap += static_cast<long double>(entry(p, n, i, j)) * entry(p, n, i, k);
                EXPECT_LT(std::abs(overlap), 1e-12L) << c.what << " " << j << " " << k;
            }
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
