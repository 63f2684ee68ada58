// The axpy updates y = y + a x over every mix of kinds, the swaps and the real fill, against the update
// written out in double precision.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kind_cast.hpp"
#include "numerics/vector_ops.hpp"

using namespace semquill;

namespace {

const complex8 xs[3] = {complex8(1, -2), complex8(0.5, 3), complex8(-4, 0.25)};
const complex8 ys[3] = {complex8(2, 1), complex8(-1, 0.25), complex8(0, -3)};
const complex8 ac(0.75, -1.5);
const double ar = -1.25;

// Runs an update on copies of the data of kinds X and Y and returns y widened.
template <class A, class X, class Y>
std::vector<complex8> update(void (*f)(const int&, const A&, const X*, Y*), A a) {
    std::vector<X> x = kind_test::asKinds<X>(xs, 3);
    std::vector<Y> y = kind_test::asKinds<Y>(ys, 3);
    f(3, a, x.data(), y.data());
    return kind_test::widened(y);
}

} // namespace

TEST(VectorUpdateKinds, AxpyOverEveryKind) {
    struct Case {
        std::string name;
        std::vector<complex8> y;
        bool realA, realX;
        double tolerance;
    };
    const double single = 1e-5, dbl = 1e-14;
    const std::vector<Case> cases = {
        {"vaxpy_c8_c8c8", update(vaxpy_c8_c8c8, ac), false, false, dbl},
        {"vaxpy_c8_c8r8", update(vaxpy_c8_c8r8, ac), false, true, dbl},
        {"vaxpy_c8_r8c8", update(vaxpy_c8_r8c8, ar), true, false, dbl},
        {"vaxpy_c4_c4c4", update(vaxpy_c4_c4c4, complex4(ac)), false, false, single},
        {"vaxpy_c4_c4r4", update(vaxpy_c4_c4r4, complex4(ac)), false, true, single},
        {"vaxpy_c4_r4c4", update(vaxpy_c4_r4c4, float(ar)), true, false, single},
        {"vaxpy_c4_r4r4", update(vaxpy_c4_r4r4, float(ar)), true, true, single},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i) {
            const complex8 a = c.realA ? complex8(ar) : ac;
            const complex8 x = c.realX ? complex8(xs[i].real()) : xs[i];
            EXPECT_NEAR(std::abs(c.y[i] - (ys[i] + a * x)), 0.0, c.tolerance) << c.name << " " << i;
        }
    // The real single-precision update keeps only the real parts.
    float xr[3] = {1.5f, -2.0f, 0.25f}, yr[3] = {3.0f, -0.5f, 2.0f};
    vaxpy_r4_r4r4(3, float(ar), xr, yr);
    const double expected[3] = {3 + ar * 1.5, -0.5 + ar * -2, 2 + ar * 0.25};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(yr[i], expected[i], 1e-6);
}

TEST(VectorUpdateKinds, SwapsAndFill) {
    complex8 x8[3], y8[3];
    complex4 x4[3], y4[3];
    float xr[3], yr[3];
    for (int i = 0; i < 3; ++i) {
        x8[i] = xs[i];
        y8[i] = ys[i];
        x4[i] = complex4(xs[i]);
        y4[i] = complex4(ys[i]);
        xr[i] = float(xs[i].real());
        yr[i] = float(ys[i].real());
    }
    // Two elements swapped: the third stays where it was.
    vswap_c8(2, x8, y8);
    vswap_c4(2, x4, y4);
    vswap_r4(2, xr, yr);
    for (int i = 0; i < 3; ++i) {
        const complex8 ex = i < 2 ? ys[i] : xs[i], ey = i < 2 ? xs[i] : ys[i];
        EXPECT_EQ(x8[i], ex);
        EXPECT_EQ(y8[i], ey);
        EXPECT_EQ(x4[i], complex4(ex));
        EXPECT_EQ(y4[i], complex4(ey));
        EXPECT_EQ(xr[i], float(ex.real()));
        EXPECT_EQ(yr[i], float(ey.real()));
    }
    double v[4] = {1, 2, 3, 4};
    fill_r(3, -0.5, v);
    EXPECT_EQ(v[0], -0.5);
    EXPECT_EQ(v[2], -0.5);
    EXPECT_EQ(v[3], 4.0); // past n: untouched
}
