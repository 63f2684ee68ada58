// The solves of the gathered coupled Jacobian on small matrices whose
// solutions are known: the band LU, the incomplete factorisation (exact once
// its level admits every fill), and the preconditioned BiCGSTAB on rows whose
// sizes differ by twenty orders of magnitude, in the units of the coupled
// system's equations.
#include "current_poisson/current_poisson_coupled/setup/jacobian_solves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace js = sq3::jacobian_solves;
using sq3::jacobian_rows::matrix;

namespace {

// A nonsymmetric matrix of `nodes` grid addresses of `group` rows each on a
// nx x ny grid numbered along x: every row couples to all rows of its own
// address and of the four neighbouring addresses, diagonally dominant by
// blocks; row r then multiplied by scale(r).
matrix grid_matrix(int nx, int ny, int group, const std::vector<double>& row_scale = {}) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.1, 1.0);
    matrix a;
    const int nodes = nx * ny;
    a.n = nodes * group;
    a.per_address = group;
    a.start.push_back(1);
    for (int node = 0; node < nodes; ++node) {
        const int ix = node % nx, iy = node / nx;
        std::vector<int> near;
        for (auto [dx, dy] :
             {std::pair{0, -1}, std::pair{-1, 0}, std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}})
            if (ix + dx >= 0 && ix + dx < nx && iy + dy >= 0 && iy + dy < ny)
                near.push_back(node + dx + dy * nx);
        for (int p = 1; p <= group; ++p) {
            const int row = node * group + p;
            const double s = row_scale.empty() ? 1.0 : row_scale[static_cast<std::size_t>(row - 1)];
            for (int m : near)
                for (int q = 1; q <= group; ++q) {
                    const int col = m * group + q;
                    a.column.push_back(col);
                    a.value.push_back(s * (col == row ? 8.0 * group : -u(rng)));
                }
            a.start.push_back(static_cast<int>(a.column.size()) + 1);
        }
    }
    return a;
}

std::vector<double> product(const matrix& a, const std::vector<double>& x) {
    std::vector<double> y(x.size());
    sq3::jacobian_rows::multiply(a, x, y);
    return y;
}

double largest_error(const std::vector<double>& x, const std::vector<double>& want) {
    double e = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        e = std::max(e, std::abs(x[i] - want[i]) / std::max(1.0, std::abs(want[i])));
    return e;
}

std::vector<double> known_solution(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = std::sin(0.37 * i) + 0.5;
    return x;
}

} // namespace

TEST(JacobianSolves, BandLuSolvesTheInterleavedBand) {
    const matrix a = grid_matrix(40, 1, 3);
    const auto want = known_solution(a.n);
    std::vector<double> x(want.size());
    EXPECT_EQ(js::band_solve(a, product(a, want), x), 0);
    EXPECT_LT(largest_error(x, want), 1e-12);
}

namespace {

// A band of order n with widths kl, ku in LAPACK's storage, its entries
// drawn from [-1, 1] with a diagonal no larger than the rest (the LU must
// pivot; a triangular band, which would be ill-conditioned so, has a
// dominant one), the first kl rows (the room for the fill) holding
// rubbish, which the factorisation must not read; `dense` gets the matrix.
sq3::jacobian_rows::band random_band(int n, int kl, int ku, std::vector<double>& dense) {
    std::mt19937 rng(static_cast<unsigned>(11 + 97 * n + 7 * kl + ku));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    sq3::jacobian_rows::band a;
    a.n = n;
    a.kl = kl;
    a.ku = ku;
    a.ldab = 2 * kl + ku + 1;
    a.ab.assign(static_cast<std::size_t>(a.ldab) * static_cast<std::size_t>(n), 0.0);
    dense.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    for (int c = 1; c <= n; ++c) {
        for (int f = 1; f <= kl; ++f)
            a.ab[static_cast<std::size_t>((c - 1) * a.ldab + f - 1)] = 7.0;
        for (int r = std::max(1, c - ku); r <= std::min(n, c + kl); ++r) {
            const double v = r != c ? u(rng) : kl > 0 && ku > 0 ? 0.1 * u(rng) : 2.0 + kl + ku + u(rng);
            a.ab[static_cast<std::size_t>((c - 1) * a.ldab + kl + ku + r - c)] = v;
            dense[static_cast<std::size_t>((r - 1) * n + c - 1)] = v;
        }
    }
    return a;
}

std::vector<double> dense_product(const std::vector<double>& a, const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<double> y(n, 0.0);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c)
            y[r] += a[r * n + c] * x[c];
    return y;
}

} // namespace

// The band LU of every width, narrow ones (fewer than 16 entries beside the
// diagonal, which the solve factors itself) and wide ones (which LAPACK
// factors), on bands that need row interchanges, against known solutions.
TEST(JacobianSolves, BandLuOfEveryWidthPivots) {
    const struct {
        int n, kl, ku;
    } shapes[] = {{1, 0, 0},  {12, 2, 3}, {40, 5, 5}, {7, 6, 1},  {30, 0, 4},
                  {30, 4, 0}, {9, 3, 12}, {60, 7, 8}, {50, 8, 8}, {24, 10, 9}};
    for (const auto& s : shapes) {
        std::vector<double> dense;
        sq3::jacobian_rows::band a = random_band(s.n, s.kl, s.ku, dense);
        const auto want = known_solution(s.n);
        const std::vector<double> b = dense_product(dense, want);
        std::vector<double> x(want.size(), -1.0);
        EXPECT_EQ(js::band_solve(std::move(a), b, x), 0) << s.n << " " << s.kl << " " << s.ku;
        EXPECT_LT(largest_error(x, want), 1e-9) << s.n << " " << s.kl << " " << s.ku;
    }
}

// A zero column gives LAPACK's info, the first zero pivot, and no solution;
// a value that is not a number in the matrix gives LAPACKE's refusal of the
// band, and one in the right-hand side a solution that is not a number
// either, never a finite one.
TEST(JacobianSolves, BandLuReportsZeroPivotsAndValuesThatAreNotNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto [n, kl, ku] : {std::array<int, 3>{20, 5, 5}, std::array<int, 3>{40, 9, 9}}) {
        const auto entry = [kl = kl, ku = ku](sq3::jacobian_rows::band& a, int r, int c) -> double& {
            return a.ab[static_cast<std::size_t>((c - 1) * a.ldab + kl + ku + r - c)];
        };
        std::vector<double> dense;
        const auto want = known_solution(n);
        {
            sq3::jacobian_rows::band a = random_band(n, kl, ku, dense);
            for (int r = std::max(1, 6 - ku); r <= std::min(n, 6 + kl); ++r)
                entry(a, r, 6) = 0.0;
            std::vector<double> x(static_cast<std::size_t>(n), -1.0);
            EXPECT_EQ(js::band_solve(std::move(a), want, x), 6) << kl;
            EXPECT_EQ(largest_error(x, std::vector<double>(x.size(), 0.0)), 0.0) << kl;
        }
        {
            sq3::jacobian_rows::band a = random_band(n, kl, ku, dense);
            entry(a, 9, 9 + ku) = nan;
            std::vector<double> x(static_cast<std::size_t>(n), -1.0);
            EXPECT_EQ(js::band_solve(std::move(a), want, x), -6) << kl;
            EXPECT_EQ(largest_error(x, std::vector<double>(x.size(), 0.0)), 0.0) << kl;
        }
        {
            sq3::jacobian_rows::band a = random_band(n, kl, ku, dense);
            std::vector<double> b = dense_product(dense, want), x(static_cast<std::size_t>(n), -1.0);
            b[3] = nan;
            js::band_solve(std::move(a), b, x);
            EXPECT_TRUE(std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) << kl;
        }
    }
}

TEST(JacobianSolves, FactorOfFullLevelIsTheLu) {
    // 6 x 5 addresses of 3 rows: every fill has a level below 90.
    const matrix a = grid_matrix(6, 5, 3);
    js::incomplete_lu f;
    js::factor(a, a.n, f);
    const auto want = known_solution(a.n);
    std::vector<double> x(want.size());
    js::apply(f, product(a, want), x);
    EXPECT_LT(largest_error(x, want), 1e-12);
    // Level 0 keeps the matrix's own pattern.
    js::factor(a, 0, f);
    EXPECT_EQ(f.column, a.column);
}

TEST(JacobianSolves, BicgstabSolvesRowsOfEverySize) {
    // Rows of a long 2D strip scaled by 1e-20 .. 1e2, as the current rows of
    // a minority carrier stand against the Poisson rows.
    const int nx = 60, ny = 4, group = 3;
    std::vector<double> scale(static_cast<std::size_t>(nx * ny * group));
    for (std::size_t r = 0; r < scale.size(); ++r)
        scale[r] = r % 3 == 0 ? 1e2 : r % 3 == 1 ? 1e-8 : 1e-20;
    const matrix a = grid_matrix(nx, ny, group, scale);
    const auto want = known_solution(a.n);
    std::vector<double> x(want.size());
    int iterations = 500;
    double residual = 1e-12;
    EXPECT_EQ(js::preconditioned_bicgstab(a, product(a, want), x, iterations, residual), 0);
    EXPECT_LT(largest_error(x, want), 1e-9);
    EXPECT_LT(iterations, 30);
}
