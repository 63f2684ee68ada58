#include "numerical_library/templates/qmr_kernels.hpp"

#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace sq3;
using namespace sq3::qmr_kernels;

TEST(QmrKernels, DaxpbyEveryShortcut) {
    const std::vector<double> x{1.5, -2.0, 3.0}, y{0.5, 4.0, -1.0};
    for (double a : {0.0, 1.0, -1.0, 2.5})
        for (double b : {0.0, 1.0, -1.0, -0.75}) {
            std::vector<double> z(3, 99.0);
            daxpby(3, z.data(), a, x.data(), b, y.data());
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(z[i], a * x[i] + b * y[i]) << "a " << a << " b " << b << " i " << i;
            // In place, over either operand.
            std::vector<double> zx = x;
            daxpby(3, zx.data(), a, zx.data(), b, y.data());
            std::vector<double> zy = y;
            daxpby(3, zy.data(), a, x.data(), b, zy.data());
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(zx[i], z[i]);
                EXPECT_EQ(zy[i], z[i]);
            }
        }
}

TEST(QmrKernels, DaxpbyZeroCoefficientsAndLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> bad{nan, nan}, good{1.0, 2.0};
    std::vector<double> z(2, 5.0);
    daxpby(2, z.data(), 0.0, bad.data(), 0.0, bad.data());
    EXPECT_EQ(z, (std::vector<double>{0.0, 0.0}));
    daxpby(2, z.data(), 0.0, bad.data(), 3.0, good.data());
    EXPECT_EQ(z, (std::vector<double>{3.0, 6.0}));
    daxpby(2, z.data(), -1.0, good.data(), 0.0, bad.data());
    EXPECT_EQ(z, (std::vector<double>{-1.0, -2.0}));
    // A NaN coefficient is an ordinary one.
    daxpby(2, z.data(), nan, good.data(), 0.0, bad.data());
    EXPECT_TRUE(std::isnan(z[0]) && std::isnan(z[1]));
    for (int n : {0, -3}) {
        std::vector<double> w{7.0, 8.0};
        daxpby(n, w.data(), 1.0, good.data(), 1.0, good.data());
        EXPECT_EQ(w, (std::vector<double>{7.0, 8.0}));
    }
}

TEST(QmrKernels, DrandnSequence) {
    run_state::reset_all();
    const double dmax = 2147483647.0;
    std::vector<double> x(5);
    drandn(5, x.data(), 1);
    EXPECT_EQ(x[0], 1.0 / dmax);
    EXPECT_EQ(x[1], (536870912.0 + 5.0) / dmax);
    EXPECT_NEAR(x[2], 0.5, 1e-6);
    EXPECT_NEAR(x[3], 0.75, 1e-6);
    EXPECT_NEAR(x[4], 0.9999997, 1e-6);
    for (double v : x)
        EXPECT_TRUE(v > 0.0 && v < 1.0);

    // The sequence continues from call to call; seed 0 or negative continues too.
    std::vector<double> longer(12), a(7), b(5);
    drandn(12, longer.data(), 1);
    drandn(7, a.data(), 1);
    drandn(5, b.data(), -4);
    EXPECT_EQ(std::vector<double>(longer.begin(), longer.begin() + 7), a);
    EXPECT_EQ(std::vector<double>(longer.begin() + 7, longer.end()), b);

    // Seed 2 is made odd: the sequence of seed 3.
    std::vector<double> s2(6), s3(6);
    drandn(6, s2.data(), 2);
    drandn(6, s3.data(), 3);
    EXPECT_EQ(s2, s3);
    EXPECT_EQ(s3[0], 3.0 / dmax);
}

TEST(QmrKernels, DrandnSetsUpWithoutWriting) {
    // The first call of the run writes nothing for n <= 0 but sets the
    // generator up: without a seed it starts from the set-up state.
    run_state::reset_all();
    double untouched = 42.0;
    drandn(0, &untouched, 0);
    EXPECT_EQ(untouched, 42.0);
    double first = 0.0;
    drandn(1, &first, 0);
    EXPECT_EQ(first, 1610763271.0 / 2147483647.0);
    // A positive seed with n <= 0 still restarts the generator.
    drandn(-1, &untouched, 5);
    EXPECT_EQ(untouched, 42.0);
    drandn(1, &first, 0);
    EXPECT_EQ(first, 5.0 / 2147483647.0);
}

} // namespace
