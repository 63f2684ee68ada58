#include "numerical_library/routines_for_eigensolver/lapack.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sq3::lapack::diag_matrix;
using sq3::lapack::matrix3;

// Checks Z^T Z = I and A z_k = w_k z_k.
void expect_eigensystem(const matrix3& a, const std::array<double, 3>& w, const matrix3& z) {
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) {
            double s = 0.0;
            for (int i = 0; i < 3; ++i)
                s += z[i][k] * z[i][l];
            EXPECT_NEAR(s, k == l ? 1.0 : 0.0, 1e-14);
        }
        for (int i = 0; i < 3; ++i) {
            double az = 0.0;
            for (int j = 0; j < 3; ++j)
                az += a[std::min(i, j)][std::max(i, j)] * z[j][k];
            EXPECT_NEAR(az, w[k] * z[i][k], 1e-13);
        }
    }
}

TEST(DiagMatrix, DiagonalAndDegenerateMatrices) {
    const matrix3 diag{{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
    std::array<double, 3> w{};
    matrix3 z{};
    diag_matrix(diag, w, z);
    EXPECT_EQ(w, (std::array<double, 3>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(std::abs(z[1][0]), 1.0); // w = 1 belongs to axis 2
    EXPECT_DOUBLE_EQ(std::abs(z[2][1]), 1.0);
    EXPECT_DOUBLE_EQ(std::abs(z[0][2]), 1.0);
    expect_eigensystem(diag, w, z);

    // Eigenvalues 1, 1, 4: the matrix 2 on the diagonal, 1 elsewhere; only
    // the upper triangle counts (the lower holds rubbish).
    const matrix3 degenerate{{{2, 1, 1}, {-7, 2, 1}, {-7, -7, 2}}};
    diag_matrix(degenerate, w, z);
    EXPECT_NEAR(w[0], 1.0, 1e-14);
    EXPECT_NEAR(w[1], 1.0, 1e-14);
    EXPECT_NEAR(w[2], 4.0, 1e-14);
    expect_eigensystem(degenerate, w, z);
}

} // namespace
