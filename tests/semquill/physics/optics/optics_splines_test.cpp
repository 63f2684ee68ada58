// The optics interpolators: exactness on straight lines and planes for both boundary kinds, smooth
// functions within the accuracy of a cubic spline, the ranges, the reuse of the cross spline, the sampling
// on a regular grid with and without Fermi occupations, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/optics/optics_splines.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

namespace {

std::vector<double> points(int n, double h) {
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        t[std::size_t(i)] = -1.0 + i * h + 0.01 * i * i; // not uniform
    return t;
}

} // namespace

TEST(OpticsSpline1D, StraightLineIsExactForBothBoundaryKinds) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const std::vector<double> t = points(7, 0.3);
        std::vector<double> f;
        for (double q : t)
            f.push_back(2.5 * q - 0.75);
        OpticsSpline1D s;
        s.setPoints(t, f);
        s.setBoundaryCondition(kind);
        s.prepare();
        double xmin, xmax, ymin, ymax;
        s.range(xmin, xmax, ymin, ymax);
        EXPECT_EQ(ymin, kind == 1 ? t[1] : t[0]);
        EXPECT_EQ(ymax, kind == 1 ? t[5] : t[6]);
        for (double q = ymin; q <= ymax; q += 0.037)
            EXPECT_NEAR(s.value(0, q), 2.5 * q - 0.75, 1e-13) << q;
        // Decreasing arguments after increasing ones bisect again.
        EXPECT_NEAR(s.value(0, ymin + 0.01), 2.5 * (ymin + 0.01) - 0.75, 1e-13);
    }
}

TEST(OpticsSpline1D, SmoothFunctionToCubicAccuracy) {
    // sin over 41 natural-spline points: the error of a cubic spline, O(h^4), well below 1e-5 inside.
    std::vector<double> t, f;
    for (int i = 0; i <= 40; ++i) {
        t.push_back(i * 0.1);
        f.push_back(std::sin(t.back()));
    }
    OpticsSpline1D s;
    s.setPoints(t, f);
    s.setBoundaryCondition(1);
    s.prepare();
    for (double q = 0.5; q <= 3.5; q += 0.013)
        EXPECT_NEAR(s.value(0, q), std::sin(q), 2e-5) << q;
}

TEST(OpticsSpline2D, PlaneIsExactAndTheCrossSplineIsReused) {
    Array<double> x(0, 5), y(0, 6), v(0, 5, 0, 6);
    for (int i = 0; i <= 5; ++i)
        x(i) = 0.2 * i;
    for (int j = 0; j <= 6; ++j)
        y(j) = -0.3 + 0.1 * j;
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 6; ++j)
            v(i, j) = 1 + 2 * x(i) - 3 * y(j);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        OpticsSpline2D s;
        s.setValues(x, y, v);
        s.setBoundaryCondition(kind);
        s.prepare();
        double xmin, xmax, ymin, ymax;
        s.range(xmin, xmax, ymin, ymax);
        EXPECT_EQ(xmin, kind == 1 ? x(1) : x(0));
        EXPECT_EQ(ymax, kind == 1 ? y(5) : y(6));
        const int before = s.crossSplinesBuilt();
        EXPECT_NEAR(s.value(0.5, -0.2), 1 + 1.0 + 0.6, 1e-13);
        EXPECT_NEAR(s.value(0.5, 0.15), 1 + 1.0 - 0.45, 1e-13);
        EXPECT_EQ(s.crossSplinesBuilt(), before + 1);
        EXPECT_NEAR(s.value(0.7, 0.0), 1 + 1.4, 1e-13);
        EXPECT_EQ(s.crossSplinesBuilt(), before + 2);
        s.clear();
    }
    for (Array<double>* a : {&x, &y, &v})
        a->undefine();
}

TEST(OpticsInterpolator, KGridInterpolatorAndSampling) {
    // A well's grid -3..3 x -3..3 with steps 0.1 and 0.2, values 1 + k1 + k2 (exact for the spline).
    OpticsKGrid g;
    g.dimension = 1;
    g.k1First = g.k2First = -3;
    g.k1Last = g.k2Last = 3;
    g.dk1 = 0.1;
    g.dk2 = 0.2;
    Array<double> A(-3, 3, -3, 3), D, occupations;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            A(i, j) = 1 + i * 0.1 + j * 0.2;
    auto plane = makeKInterpolator(g, A);
    fillFromInterpolator(*plane, D, 4, 2, false);
    // The range is the grid without its outer lines, -0.2 .. 0.2 and -0.4 .. 0.4, upper ends not sampled.
    ASSERT_EQ(D.extent(1), 4);
    EXPECT_NEAR(D(0, 0), 1 - 0.2 - 0.4, 1e-13);
    EXPECT_NEAR(D(3, 1), 1 + 0.1 + 0.0, 1e-13);
    // Values mapped through F and sampled as Fermi occupations: at the lowest corner F gives
    // 40 (-0.6) - 37 <= -37, an occupation of exactly 1; a constant 1000 is cut at 650.
    auto mapped = makeKInterpolator(g, A, [](double a) { return 40 * (a - 1) - 37; });
    fillFromInterpolator(*mapped, occupations, 1, 1, true);
    EXPECT_EQ(occupations(0, 0), 1.0);
    auto high = makeKInterpolator(g, A, [](double) { return 1000.0; });
    fillFromInterpolator(*high, occupations, 1, 1, true);
    EXPECT_DOUBLE_EQ(occupations(0, 0), 1 / (std::exp(650.0) + 1));
    const auto bad = run_stopping([&] { fillFromInterpolator(*plane, occupations, 2, 2, false); });
    EXPECT_EQ(bad.text, "\nCannot fill array: Invalid format.\n");

    // A wire's line 0..0 x -3..3.
    g.dimension = 2;
    g.k1First = g.k1Last = 0;
    Array<double> line(0, 0, -3, 3), L;
    for (int j = -3; j <= 3; ++j)
        line(0, j) = 2 - j * 0.2;
    auto wire = makeKInterpolator(g, line);
    fillFromInterpolator(*wire, L, 1, 4, false);
    EXPECT_NEAR(L(0, 0), 2 + 0.4, 1e-13);
    EXPECT_NEAR(L(0, 3), 2 - 0.2, 1e-13);
    g.dimension = 3;
    EXPECT_EQ(run_stopping([&] { makeKInterpolator(g, line); }).text,
              "\ncannot interpolation in 3d calculation.\n");
    for (Array<double>* a : {&A, &D, &occupations, &line, &L})
        if (a->hasData()) a->undefine();
}

TEST(OpticsInterpolator, Errors) {
    Array<double> two(0, 1), t(0, 3), f(0, 3);
    for (int i = 0; i <= 3; ++i)
        t(i) = f(i) = i;
    OpticsSpline1D s;
    EXPECT_EQ(run_stopping([&] { s.setValues(two, t, f); }).text,
              "\nx.size must be 1 for 1d interpolation.\n");
    EXPECT_EQ(run_stopping([&] {
                  s.setPoints({0, 1, 2}, {0, 1});
              }).text,
              "\nnumber of function values and points must be equal.\n");
    EXPECT_EQ(run_stopping([&] {
                  s.setPoints({0, 1, 2}, {0, 1, 4});
                  s.setBoundaryCondition(1);
              }).text,
              "\ntoo few points for 1st derivative bc.\n");
    OpticsSpline2D p;
    EXPECT_EQ(run_stopping([&] { p.setValues(two, t, f); }).text,
              "\nnumber of function values and points must be equal.\n");
    for (Array<double>* a : {&two, &t, &f})
        a->undefine();
}
