// The single-precision, integer and mixed-kind forms of the vector reductions against sums written out in
// double precision over the same three-element data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numerics/vector_reductions.hpp"

using namespace semquill;

// One set of three-element data is held in double precision and copied to single precision, and
// each reduction is run on the kinds it takes. The expected value is summed directly from the
// double data, so a single-precision result is measured against a more precise one. All results
// are widened to a complex double, which lets real and complex reductions share one table and one
// comparison loop.
TEST(VectorReductionKinds, AgreeWithDirectSums) {
    const complex8 x[3] = {complex8(1, -2), complex8(0.5, 3), complex8(-4, 0)};
    const complex8 y[3] = {complex8(2, 1), complex8(-1, 0.25), complex8(0, -3)};
    const complex8 w[3] = {complex8(0.5, 1), complex8(2, -1), complex8(-1, 0.5)};
    const double xr[3] = {1.5, -2, 0.25}, yr[3] = {3, -0.5, 2}, wr[3] = {2, 0.5, -1};
    const int yi[3] = {2, -1, 3};
    complex4 x4[3], y4[3], w4[3];
    float xr4[3], yr4[3], wr4[3];
    for (int i = 0; i < 3; ++i) {
        // The values are multiples of 0.25 and small, so narrowing them to single precision loses
        // nothing. Any deviation comes from the reduction itself.
        x4[i] = complex4(x[i]);
        y4[i] = complex4(y[i]);
        w4[i] = complex4(w[i]);
        xr4[i] = float(xr[i]);
        yr4[i] = float(yr[i]);
        wr4[i] = float(wr[i]);
    }
    // Sum over i of f(i).
    auto sum = [](const std::function<complex8(int)>& f) {
        // Terms that are real convert to complex with a zero imaginary part, so this one helper
        // also serves the sums of moduli and the real dots.
        complex8 s(0);
        for (int i = 0; i < 3; ++i)
            s += f(i);
        return s;
    };
    struct Case {
        std::string name;
        complex8 value;
        complex8 expected;
        double tolerance; // single precision: relative 1e-6 of values of order 10
    };
    // Both bounds are applied as absolute differences, so data of much larger size would need
    // larger bounds.
    const double single = 1e-5, dbl = 1e-13;
    // The weight is the last argument and is never conjugated; the dot and wdot forms conjugate x,
    // the dotu and wdotu forms do not. The data tell them apart: dot_c4 gives 0.25 + 20.125i and
    // dotu_c4 gives 2.75 + 6.125i. For the real wdot_r4 the terms are 9, 0.5 and -0.5, in total 9.
    const std::vector<Case> cases = {
        {"asum_c4", asum_c4(3, x4), sum([&](int i) { return std::abs(x[i].real()) + std::abs(x[i].imag()); }),
         single},
        {"asum_r", asum_r(3, xr), sum([&](int i) { return std::abs(xr[i]); }), dbl},
        {"dot_c4", complex8(dot_c4(3, x4, y4)), sum([&](int i) { return std::conj(x[i]) * y[i]; }), single},
        {"dotu_c4", complex8(dotu_c4(3, x4, y4)), sum([&](int i) { return x[i] * y[i]; }), single},
        {"dist2_c4", dist2_c4(3, x4, y4), std::sqrt(sum([&](int i) { return std::norm(x[i] - y[i]); })),
         single},
        {"wdot_ci", wdot_ci(3, x, yi, w), sum([&](int i) { return std::conj(x[i]) * w[i] * double(yi[i]); }),
         dbl},
        {"wdot_c4", complex8(wdot_c4(3, x4, y4, w4)),
         sum([&](int i) { return std::conj(x[i]) * w[i] * y[i]; }), single},
        {"wdot_c4r4", complex8(wdot_c4r4(3, x4, yr4, w4)),
         sum([&](int i) { return std::conj(x[i]) * w[i] * yr[i]; }), single},
        {"wdotu_cr", wdotu_cr(3, x, yr, w), sum([&](int i) { return x[i] * w[i] * yr[i]; }), dbl},
        {"wdotu_c4", complex8(wdotu_c4(3, x4, y4, w4)), sum([&](int i) { return x[i] * w[i] * y[i]; }),
         single},
        {"wdotu_c4r4", complex8(wdotu_c4r4(3, x4, yr4, w4)), sum([&](int i) { return x[i] * w[i] * yr[i]; }),
         single},
        {"wdotu_c4i", complex8(wdotu_c4i(3, x4, yi, w4)),
         sum([&](int i) { return x[i] * w[i] * double(yi[i]); }), single},
        {"wdot_r4", double(wdot_r4(3, xr4, yr4, wr4)), sum([&](int i) { return xr[i] * wr[i] * yr[i]; }),
         single},
        {"wdot_r4c4", complex8(wdot_r4c4(3, xr4, y4, wr4)), sum([&](int i) { return xr[i] * wr[i] * y[i]; }),
         single},
    };
    for (const Case& c : cases) {
        // The modulus of the difference covers both parts at once, so a wrong sign of the
        // imaginary part fails just as a wrong real part does.
        EXPECT_NEAR(std::abs(c.value - c.expected), 0.0, c.tolerance) << c.name;
        EXPECT_GT(std::abs(c.expected), 0.1) << c.name; // the data do not cancel to nothing
    }
}
