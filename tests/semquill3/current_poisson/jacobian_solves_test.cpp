// The solves of the gathered coupled Jacobian on small matrices whose
// solutions are known: the band LU, the incomplete factorisation (exact once
// its level admits every fill), and the preconditioned BiCGSTAB on rows whose
// sizes differ by twenty orders of magnitude, in the units of the coupled
// system's equations.
#include "current_poisson/current_poisson_coupled/setup/jacobian_solves.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
