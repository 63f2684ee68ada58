// Reductions over vectors: empty vectors, the precision of the single-precision forms, extreme moduli and
// distances, and weighted dots against direct sums.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "numerics/vector_ops.hpp"
#include "numerics/vector_reductions.hpp"

using namespace semquill;

// Each reduction is called on short vectors whose result is either known by hand or accumulated in
// a plain loop beside the call. Empty vectors come first and fix the neutral results. The larger
// tests then reuse one data set for several reductions, in double and partly in single precision,
// with bounds that follow the precision. Nothing is shared between the tests.
TEST(VectorHelpers, EmptyAndSingleElement) {
    const complex8 z[1] = {complex8(3, 4)};
    // An empty product is 1 and an empty sum is 0, even though z holds an element that could be
    // read.
    EXPECT_EQ(prod_c(0, z), complex8(1, 0));
    EXPECT_EQ(sum_c(0, z), complex8(0, 0));
    EXPECT_EQ(prod_c4(0, nullptr), complex4(1, 0));
    EXPECT_EQ(sum_c4(0, nullptr), complex4(0, 0));
    EXPECT_DOUBLE_EQ(maxabs_c(1, z), 5.0);
    EXPECT_DOUBLE_EQ(minabs_c(1, z), 5.0);
    // No element is read for an empty vector.
    EXPECT_EQ(minabs_c(0, nullptr), 0.0);
    // The smallest modulus of no elements is defined as 0, not as infinity or a large start value,
    // so a caller cannot tell an empty vector from one that contains a zero.
    EXPECT_EQ(minabs_c4(0, nullptr), 0.0);
    EXPECT_EQ(maxabs_c(0, nullptr), 0.0);
    EXPECT_EQ(norm_r(0, nullptr), 0.0);
    EXPECT_EQ(asum_c(0, nullptr), 0.0);
    EXPECT_EQ(dist2_c(0, nullptr, nullptr), 0.0);
    EXPECT_EQ(wdot_c(0, nullptr, nullptr, nullptr), complex8(0, 0));
}

TEST(VectorHelpers, BlasWrappersAndPrecision) {
    const float xf[3] = {1.0f / 3, -2.0f, 0.1f};
    const float yf[3] = {3.0f, 0.7f, -1.0f / 7};
    // The return types are part of what is tested: dot_r4 stays float while norm_r4 widens to
    // double. A change of either breaks the build and not just the run.
    static_assert(std::is_same_v<decltype(dot_r4(3, xf, yf)), float>);
    static_assert(std::is_same_v<decltype(norm_r4(3, xf)), double>);
    float dot = 0;
    for (int i = 0; i < 3; ++i)
        dot += xf[i] * yf[i];
    EXPECT_NEAR(dot_r4(3, xf, yf), dot, 1e-6);
    const float nf = std::sqrt(xf[0] * xf[0] + xf[1] * xf[1] + xf[2] * xf[2]);
    EXPECT_NEAR(norm_r4(3, xf), double(nf), 1e-6);
    // Widened single-precision values: exactly representable as float.
    EXPECT_EQ(norm_r4(3, xf), double(float(norm_r4(3, xf))));
    // Passing through float and back changes nothing only if the double holds a float value. A sum
    // accumulated in double would normally carry extra digits and fail here.
    EXPECT_EQ(asum_r4(3, xf), double(float(asum_r4(3, xf))));
    EXPECT_NEAR(asum_r4(3, xf), double(xf[0] + 2.0f + xf[2]), 1e-6);

    const complex8 x[3] = {complex8(1, -2), complex8(0.5, 3), complex8(-4, 0)};
    const complex8 y[3] = {complex8(2, 1), complex8(-1, 0.25), complex8(0, -3)};
    // The product starts at 1, the others at 0, matching the results for empty vectors.
    complex8 c(0, 0), u(0, 0), s(0, 0), p(1, 0);
    double sq = 0, a1 = 0;
    for (int i = 0; i < 3; ++i) {
        c += std::conj(x[i]) * y[i];
        u += x[i] * y[i];
        s += x[i];
        p *= x[i];
        sq += std::norm(x[i]);
        // This sum takes |re| + |im| and not the modulus: 3 + 3.5 + 4 = 10.5 for this data.
        a1 += std::fabs(x[i].real()) + std::fabs(x[i].imag());
    }
    EXPECT_NEAR(std::abs(dot_c(3, x, y) - c), 0, 1e-14);
    EXPECT_NEAR(std::abs(dotu_c(3, x, y) - u), 0, 1e-14);
    EXPECT_NEAR(std::abs(sum_c(3, x) - s), 0, 1e-14);
    EXPECT_NEAR(std::abs(prod_c(3, x) - p), 0, 1e-13);
    EXPECT_NEAR(norm_c(3, x), std::sqrt(sq), 1e-14);
    EXPECT_NEAR(asum_c(3, x), a1, 1e-14);
    EXPECT_NEAR(maxabs_c(3, x), 4.0, 1e-15);
    // The smallest modulus belongs to 1 - 2i; the others are sqrt(9.25), about 3.04, and 4.
    EXPECT_NEAR(minabs_c(3, x), std::sqrt(5.0), 1e-15);
    // Moduli that would overflow when squared.
    const complex8 big[2] = {complex8(3e200, 4e200), complex8(1e300, 0)};
    // The modulus of 3e200 + 4e200i is 5e200, but its squares near 1e401 exceed the double range.
    // Dividing by 5e200 first makes the bound a relative one.
    EXPECT_NEAR(minabs_c(2, big) / 5e200, 1.0, 1e-15);

    // Distances of d = x - y: (-1,-3), (1.5,2.75), (-4,3).
    EXPECT_NEAR(dist1_c(3, x, y), 4 + 4.25 + 7, 1e-14);
    EXPECT_NEAR(dist2_c(3, x, y), std::sqrt(10 + 2.25 + 7.5625 + 25), 1e-14);
    // The largest distance uses the modulus: (-4, 3) gives 5, ahead of sqrt(10) and sqrt(9.8125).
    EXPECT_NEAR(distmax_c(3, x, y), 5.0, 1e-15);
    complex4 x4[3], y4[3];
    for (int i = 0; i < 3; ++i) {
        x4[i] = complex4(x[i]);
        y4[i] = complex4(y[i]);
    }
    // The same 4 + 4.25 + 7 as above, with a wider bound for the single-precision input.
    EXPECT_NEAR(dist1_c4(3, x4, y4), 15.25, 1e-6);
    EXPECT_NEAR(distmax_c4(3, x4, y4), 5.0, 1e-6);
    EXPECT_NEAR(maxabs_c4(3, x4), 4.0, 1e-6);
    EXPECT_NEAR(norm_c4(3, x4), std::sqrt(sq), 1e-5);
}

TEST(VectorHelpers, WeightedDotsWeightEachTerm) {
    const complex8 x[3] = {complex8(1, -2), complex8(0.5, 3), complex8(-4, 1)};
    const complex8 y[3] = {complex8(2, 1), complex8(-1, 0.25), complex8(0, -3)};
    // The weights are complex and differ from element to element, so a weight that is conjugated,
    // dropped or applied to the wrong term changes the sums.
    const complex8 w[3] = {complex8(2, 0), complex8(0, 1), complex8(-1, 0.5)};
    const double yr[3] = {1.5, -2, 0.25};
    const int yi[3] = {3, -1, 2};
    const double xr[3] = {1, 2, 3}, wr[3] = {0.5, -1, 2};
    complex8 c(0, 0), u(0, 0), cr(0, 0), ci(0, 0), cic(0, 0), rc(0, 0);
    double rr = 0;
    for (int i = 0; i < 3; ++i) {
        // Only x is conjugated, not the weight.
        c += std::conj(x[i]) * w[i] * y[i];
        u += x[i] * w[i] * y[i];
        cr += std::conj(x[i]) * w[i] * yr[i];
        ci += x[i] * w[i] * double(yi[i]);
        cic += std::conj(x[i]) * w[i] * double(yi[i]);
        // The arguments of wdot_rc are x, y, weight, with x and the weight real, so there is
        // nothing to conjugate and the complex part comes from y alone.
        rc += xr[i] * wr[i] * y[i];
        rr += xr[i] * wr[i] * yr[i];
    }
    EXPECT_NEAR(std::abs(wdot_c(3, x, y, w) - c), 0, 1e-13);
    EXPECT_NEAR(std::abs(wdotu_c(3, x, y, w) - u), 0, 1e-13);
    EXPECT_NEAR(std::abs(wdot_cr(3, x, yr, w) - cr), 0, 1e-13);
    EXPECT_NEAR(std::abs(wdotu_ci(3, x, yi, w) - ci), 0, 1e-13);
    EXPECT_NEAR(std::abs(wdot_rc(3, xr, y, wr) - rc), 0, 1e-13);
    EXPECT_NEAR(wdot_r(3, xr, yr, wr), rr, 1e-13);
    complex4 x4[3], w4[3];
    for (int i = 0; i < 3; ++i) {
        x4[i] = complex4(x[i]);
        w4[i] = complex4(w[i]);
    }
    // The result is widened before the subtraction so that the comparison runs in double. The
    // terms are 6 + 12i, -3 - 0.5i and 9 - 2i, in total 12 + 9.5i.
    EXPECT_NEAR(std::abs(complex8(wdot_c4i(3, x4, yi, w4)) - cic), 0, 1e-4);
}
