// Natural cubic splines: a curve with known second derivatives, equidistant evaluation, extrapolation, the
// square table, and the refused inputs.
#include <gtest/gtest.h>

#include "numerics/cubic_spline.hpp"
#include "stop_capture.hpp"

using semquill::Array;
using semquill::CubicSpline;

namespace {

// Allocates the array over 1..n, then fills it through operator[], which counts from 0; the first
// value therefore lands in a(1) and the last in a(n).
void fill(Array<double>& a, std::initializer_list<double> values) {
    a.allocate(1, int(values.size()));
    int k = 0;
    for (double v : values)
        a[k++] = v;
}

} // namespace

TEST(CubicSpline, ThroughThreePoints) {
    // Only y2 is given its size here, because spline() writes the second derivatives into it;
    // fill() allocates the other two.
    Array<double> x, y, y2(1, 3);
    fill(x, {0, 1, 2});
    fill(y, {0, 1, 0});
    semquill::spline(x, y, 3, y2);
    EXPECT_EQ(y2(1), 0.0);
    // With unit spacing and zero curvature at both ends, the middle equation is (2/3) y2 = (0 - 1)
    // - (1 - 0) = -2, which gives -3.
    EXPECT_DOUBLE_EQ(y2(2), -3.0);
    EXPECT_EQ(y2(3), 0.0);

    // Value at 0.5 by the general and the equidistant evaluation; outside, the end intervals extrapolate:
    // s(t) = 1.5 t - 0.5 t^3 on [0, 1], mirrored on [1, 2].
    const struct {
        // At 0.5 the formula gives 0.75 - 0.0625 = 0.6875, and at -0.5 the same cubic gives
        // -0.6875. By symmetry 2.5 corresponds to -0.5.
        double t, expected;
    } cases[] = {{0.5, 0.6875}, {1.5, 0.6875}, {1.0, 1.0}, {-0.5, -0.6875}, {2.5, -0.6875}};
    for (bool equidistant : {false, true}) {
        CubicSpline s;
        s.setValues(x, y, equidistant);
        s.prepare();
        for (const auto& c : cases)
            EXPECT_NEAR(s.interpolate(c.t), c.expected, 1e-15) << c.t << " " << equidistant;
    }

    // Two points: linear interpolation.
    Array<double> x2, v2, d2(1, 2);
    fill(x2, {1, 3});
    fill(v2, {2, 6});
    semquill::spline(x2, v2, 2, d2);
    EXPECT_EQ(d2(1), 0.0);
    EXPECT_EQ(d2(2), 0.0);
    // The line through (1, 2) and (3, 6) has slope 2, so the value at 2.5 is 2 + 2 * 1.5 = 5.
    EXPECT_DOUBLE_EQ(semquill::splint(x2, v2, d2, 2, 2.5), 5.0);
    for (auto* a : {&x, &y, &y2, &x2, &v2, &d2})
        a->undefine();
}

TEST(CubicSpline, SquareTableReproducesABilinearFunction) {
    // f(a, b) = 1 + 2a + 3b + ab is linear along each direction, so the natural spline is exact.
    const int m = 4;
    Array<double> p(1, m), q(1, m), table(1, m, 1, m);
    for (int k = 1; k <= m; ++k) {
        p(k) = k - 1;
        q(k) = k - 1;
    }
    // The first table index runs along q and the second along p, so interpolate(a, b) takes a
    // along the second index. At a = 0.7, b = 0.3 the sum is 3.51, whereas exchanged arguments
    // would give 3.91.
    for (int k = 1; k <= m; ++k) {
        for (int c = 1; c <= m; ++c)
            table(k, c) = 1 + 2 * p(c) + 3 * q(k) + p(c) * q(k);
    }
    for (bool equidistant : {false, true}) {
        CubicSpline s;
        s.setValues(p, q, table, equidistant);
        s.prepare();
        for (double a : {0.0, 0.7, 2.2}) {
            for (double b : {0.3, 1.0, 2.9}) {
                EXPECT_NEAR(s.interpolate(a, b), 1 + 2 * a + 3 * b + a * b, 1e-13) << a << " " << b;
            }
        }
    }
    for (auto* a : {&p, &q, &table})
        a->undefine();
}

TEST(CubicSpline, RefusedInputs) {
    const struct {
        const char* name;
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {"equal bracketing abscissae",
         [] {
             Array<double> x, y, y2(1, 3);
             fill(x, {0, 1, 1});
             fill(y, {0, 1, 2});
             // spline() is not called here, so the derivatives that splint() takes are set by
             // hand.
             y2[0] = y2[1] = y2[2] = 0;
             semquill::splint(x, y, y2, 3, 1.0);
         },
         "Bad xa input to routine splint"},
        {"a single point",
         [] {
             Array<double> x, y, y2(1, 1);
             fill(x, {0});
             fill(y, {1});
             semquill::spline(x, y, 1, y2);
         },
         "ArrayDefinition::init()  error: Index 1 has negative size !!"},
        {"two-dimensional abscissae",
         [] {
             // The 2 x 2 array holds four elements, as many as y, so only the number of dimensions
             // can be refused.
             Array<double> x(1, 2, 1, 2), y(1, 4);
             CubicSpline s;
             s.setValues(x, y, false);
         },
         "ERROR: Grid data must be one dimensional (CubicSpline::setValues)!"},
        {"values that do not fit",
         [] {
             Array<double> x(1, 3), y(1, 4);
             CubicSpline s;
             s.setValues(x, y, false);
         },
         "ERROR: Grid data does not fit to input data (CubicSpline::setValues)!"},
        {"abscissa tables of different length",
         [] {
             // The table has 3 * 2 = 6 elements and would match the product of the lengths; the
             // unequal lengths themselves are what is refused.
             Array<double> p(1, 3), q(1, 2), table(1, 6);
             CubicSpline s;
             s.setValues(p, q, table, false);
         },
         "ERROR: Abscissa tables differ in length (CubicSpline::setValues)!"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(contains(stopText(c.body), std::string(c.message) + "\n")) << c.name;
    }

    // Evaluating a single curve's spline along a second direction does nothing.
    Array<double> x, y;
    fill(x, {0, 1, 2});
    fill(y, {0, 1, 0});
    {
        // The inner block ends the spline's life before the views on x are counted.
        CubicSpline s;
        s.setValues(x, y, false);
        s.prepare();
        s.evaluate(7.0);
        EXPECT_NEAR(s.interpolate(0.5), 0.6875, 1e-15);
    }
    // The spline released its views when it was destroyed.
    EXPECT_EQ(x.viewCount(), 0);
    x.undefine();
    y.undefine();
}
