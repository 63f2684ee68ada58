// Natural cubic splines (second derivative 0 at both ends) over tabulated values: one curve y(x), or a square
// table of values over two abscissa tables, interpolated first along the second table and then along the
// first. All tables are indexed from 1. With equidistant set the abscissae are taken as x(1), x(1) + 1, x(1)
// + 2, ... (unit spacing; only the first abscissa is read). Points outside a table are extrapolated with its
// first or last interval.
#pragma once

#include "numerics/array.hpp"

namespace semquill {

// Second derivatives y2(1..n) of the natural spline through (x(k), y(k)), k = 1..n. Stops for n < 2.
void spline(const Array<double>& x, const Array<double>& y, int n, Array<double>& y2);
// The spline value at t; bracketing abscissae that are equal stop with "Bad xa input to routine splint".
double splint(const Array<double>& x, const Array<double>& y, const Array<double>& y2, int n, double t);
// The same for the abscissae x1, x1 + 1, ..., x1 + n - 1.
double splintEquidistant(double x1, const Array<double>& y, const Array<double>& y2, int n, double t);
// Column-wise forms over a two-dimensional table (1..n, 1..columns): spline of every column into the same
// column of y2; the value of every column at t into result(c).
void splineColumns(const Array<double>& x, const Array<double>& table, int n, Array<double>& y2);
void splintColumns(const Array<double>& x, const Array<double>& table, const Array<double>& y2, int n,
                   double t, Array<double>& result);
void splintColumnsEquidistant(double x1, const Array<double>& table, const Array<double>& y2, int n, double t,
                              Array<double>& result);

class CubicSpline {
  public:
    CubicSpline() = default;
    CubicSpline(const CubicSpline&) = delete;
    CubicSpline& operator=(const CubicSpline&) = delete;
    // Releases its arrays, so a spline may be destroyed without clear().
    ~CubicSpline();

    // A single curve through (x(k), y(k)); x one-dimensional, y of as many values in any shape. The spline
    // views both, so they stay allocated while it is used.
    void setValues(Array<double>& x, Array<double>& y, bool equidistant);
    // A square table: table element (k, c) is the value at second abscissa q(k) and first abscissa p(c). Both
    // abscissa tables must have the same length.
    void setValues(Array<double>& p, Array<double>& q, Array<double>& table, bool equidistant);
    // Second derivatives of the curve, or of every column of the table along the second abscissae.
    void prepare();
    // Square table: the table interpolated along the second abscissae at b, and its spline along the first.
    void evaluate(double b);
    double interpolate(double x);
    double interpolate(double a, double b);
    void clear();

  private:
    bool equidistant_ = false;
    Array<double> values_;
    Array<double> secondDerivatives_;
    Array<double> table_;
    Array<double> tableSecondDerivatives_;
    Array<double> firstAbscissae_;
    Array<double> secondAbscissae_;
    int pointCount_ = 0;
    int curveCount_ = 0;
};

} // namespace semquill
