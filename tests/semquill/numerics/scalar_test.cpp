// The finite-value test of both scalar types: an infinity or a NaN in either part of a complex value makes
// it unusable, as it does a double.
#include <gtest/gtest.h>

#include <limits>

#include "numerics/scalar.hpp"

using semquill::complex8;
using semquill::Scalar;

TEST(Scalar, FiniteValuesOfBothTypes) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        double re, im;
        bool finite;
    } cases[] = {
        {0, 0, true},     {-1.5, 2, true},  {big, -big, true}, {tiny, 0, true},
        {inf, 0, false},  {-inf, 0, false}, {nan, 0, false},   {0, inf, false},
        {0, -inf, false}, {0, nan, false},  {1, nan, false},   {nan, nan, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scalar<complex8>::isFinite(complex8(c.re, c.im)), c.finite) << c.re << " " << c.im;
        if (c.im == 0) {
            EXPECT_EQ(Scalar<double>::isFinite(c.re), c.finite) << c.re;
        }
    }
}
