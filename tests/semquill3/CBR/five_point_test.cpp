// The five-diagonal store that holds both the CBR device Hamiltonian and the
// double-gate Poisson operator: its product against the dense matrix of the
// same couplings on a 3 x 2 grid, and the run reset that releases both.
#include "CBR/common_arrays.hpp"
#include "CBR/five_point.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using sq3::five_point::diagonals;

TEST(FivePoint, ProductMatchesTheDenseMatrixAndLeavesOutColumnsOffTheGrid) {
    const int n_x = 3, n = 6;
    diagonals m;
    m.side_dist = n_x;
    for (auto* a : {&m.diag, &m.r1_diag, &m.l1_diag, &m.r2_diag, &m.l2_diag})
        a->allocate({n});
    for (int k = 1; k <= n; ++k) {
        m.diag(k) = 4.0 + k;
        m.r1_diag(k) = -1.0 - 0.1 * k;
        m.l1_diag(k) = -1.0 + 0.1 * k;
        m.r2_diag(k) = -2.0 - 0.01 * k;
        m.l2_diag(k) = -2.0 + 0.01 * k;
    }
    // Dense A(k, j), 1-based, with only the couplings whose column is on the grid.
    std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1, 0.0));
    for (int k = 1; k <= n; ++k) {
        a[k][k] = m.diag(k);
        if (k + 1 <= n) a[k][k + 1] = m.r1_diag(k);
        if (k - 1 >= 1) a[k][k - 1] = m.l1_diag(k);
        if (k + n_x <= n) a[k][k + n_x] = m.r2_diag(k);
        if (k - n_x >= 1) a[k][k - n_x] = m.l2_diag(k);
    }
    const std::vector<double> x = {1.0, -2.0, 0.5, 3.0, -1.5, 2.5};
    std::vector<double> y(n);
    m.product(n, m.diag.flat(), x, y);
    for (int k = 1; k <= n; ++k) {
        double expect = 0;
        for (int j = 1; j <= n; ++j)
            expect += a[k][j] * x[j - 1];
        EXPECT_NEAR(y[k - 1], expect, 1e-12 * (1 + std::abs(expect))) << k;
    }
    // Another main diagonal stands in for the stored one.
    const std::vector<double> d(n, 0.0);
    m.product(n, d, x, y);
    EXPECT_NEAR(y[0], m.r1_diag(1) * x[1] + m.r2_diag(1) * x[3], 1e-12);
}

TEST(FivePoint, RunResetReleasesBothOperators) {
    for (diagonals* m : {&sq3::hamiltoncbr::matrix, &sq3::poisson_matrix::matrix}) {
        m->side_dist = 4;
        m->diag.allocate({8});
        m->l2_diag.allocate({8});
    }
    sq3::run_state::reset_all();
    for (const diagonals* m : {&sq3::hamiltoncbr::matrix, &sq3::poisson_matrix::matrix}) {
        EXPECT_EQ(m->side_dist, 0);
        EXPECT_FALSE(m->diag.allocated());
        EXPECT_FALSE(m->l2_diag.allocated());
    }
}

} // namespace
