#include "numerical_library/linpack/linpack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace sq3::linpack;

TEST(Linpack, SingularValuesOfKnownMatrix) {
    // H diag(5, 3, 1) with the reflection H = I - 2/3 J: singular values 5, 3, 1.
    const double d[] = {5, 3, 1};
    std::vector<double> x(9);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            x[static_cast<std::size_t>(r + 3 * c)] = ((r == c ? 1.0 : 0.0) - 2.0 / 3.0) * d[c];
    std::vector<double> s(3);
    EXPECT_EQ(dsvdc(x.data(), 3, 3, 3, s.data()), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s[static_cast<std::size_t>(i)], d[i], 1e-14);

    // A value that is not a number is a failure with a positive code.
    std::vector<double> bad{1, std::numeric_limits<double>::quiet_NaN(), 0, 1};
    std::vector<double> s2(2);
    EXPECT_GT(dsvdc(bad.data(), 2, 2, 2, s2.data()), 0);
}

TEST(Linpack, LeastSquaresCoefficientsMatchNormalEquations) {
    // Overdetermined 4 x 2: fit y = b1 + b2 t at t = 0, 1, 2, 3.
    const std::vector<double> t{0, 1, 2, 3}, y{1.0, 2.9, 5.2, 6.8};
    std::vector<double> x(8);
    for (std::size_t i = 0; i < 4; ++i) {
        x[i] = 1.0;
        x[4 + i] = t[i];
    }
    // Normal equations: [4 6; 6 14] b = [sum y; sum t y].
    double sy = 0, sty = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        sy += y[i];
        sty += t[i] * y[i];
    }
    const double det = 4 * 14 - 6 * 6;
    const double b1 = (14 * sy - 6 * sty) / det, b2 = (4 * sty - 6 * sy) / det;

    std::vector<double> qraux(2), b(2, 0.0);
    ASSERT_EQ(dqrdc(x.data(), 4, 4, 2, qraux.data()), 0);
    ASSERT_EQ(dqrsl_coefficients(x.data(), 4, 4, 2, qraux.data(), y.data(), b.data()), 0);
    EXPECT_NEAR(b[0], b1, 1e-12);
    EXPECT_NEAR(b[1], b2, 1e-12);

    // Only the first column: the mean of y.
    std::vector<double> b0(1);
    ASSERT_EQ(dqrsl_coefficients(x.data(), 4, 4, 1, qraux.data(), y.data(), b0.data()), 0);
    EXPECT_NEAR(b0[0], sy / 4, 1e-12);

    // A rank-deficient matrix reports the zero diagonal of R.
    std::vector<double> z{1, 1, 0, 0};
    std::vector<double> qz(2), bz(2);
    ASSERT_EQ(dqrdc(z.data(), 2, 2, 2, qz.data()), 0);
    EXPECT_EQ(dqrsl_coefficients(z.data(), 2, 2, 2, qz.data(), y.data(), bz.data()), 2);
}

} // namespace
