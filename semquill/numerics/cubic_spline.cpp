/*
 * Interpolates a curve, or a table over two abscissae, with natural cubic splines, whose second
 * derivatives are zero at both ends. The kernels do the arithmetic on raw pointers, and
 * CubicSpline adds views, work tables and the choice of kernel. The calls go in order:
 * setValues(), prepare() for the second derivatives, then interpolate(). For a table, evaluate(b)
 * comes in between and reduces it to one curve at b, which interpolate(a) then reads. The arrays
 * passed to setValues() are viewed, not copied, so they must stay alive while the spline is used.
 */
#include "numerics/cubic_spline.hpp"

#include <vector>

#include "driver/fatal.hpp"

namespace semquill {

namespace {

// The kernels work on 1-based views of raw storage: p[k] for k = 1..n.

void splineKernel(const double* x, const double* y, int n, double* y2) {
    if (n < 2) ArrayDefinition(1, n - 1); // the work range 1..n-1 is empty: the definition check stops
    thread_local std::vector<double> work;
    work.resize(std::size_t(n));
    double* u = work.data() - 1;
    y2[1] = u[1] = 0;
    // Forward sweep of the tridiagonal system: y2 holds the elimination factors for now and u the
    // reduced right-hand side. Neighbouring abscissae must differ, as their distances are
    // divisors. For x = 1, 2, 3 and y = 0, 1, 0 the step i = 2 gives sig = 0.5, p = 2, y2[2] =
    // -0.25 and u[2] = -3.
    for (int i = 2; i <= n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    y2[n] = 0;
    // Back substitution turns the factors into second derivatives, from the end because each needs
    // its right neighbour. The example ends with 0, -3, 0.
    for (int k = n - 1; k >= 1; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

double splintKernel(const double* x, const double* y, const double* y2, int n, double t) {
    int klo = 1;
    int khi = n;
    // Bisection, which needs ascending x. A t outside the range ends in the first or last
    // interval, whose cubic is then continued outwards.
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (x[k] > t) {
            khi = k;
        } else {
            klo = k;
        }
    }
    const double h = x[khi] - x[klo];
    if (h == 0) fatalStop("\n\nBad xa input to routine splint\n");
    const double A = (x[khi] - t) / h;
    const double B = (t - x[klo]) / h;
    return A * y[klo] + B * y[khi] + ((A * A * A - A) * y2[klo] + (B * B * B - B) * y2[khi]) * (h * h) / 6;
}

double splintEquidistantKernel(double x1, const double* y, const double* y2, int n, double t) {
    // The abscissae are taken as x1, x1 + 1, x1 + 2 and so on, so the interval follows without a
    // search and no spacing appears in the formula. With x1 = 1 and t = 2.25, d = 1.25, k = 2, A =
    // 0.75 and B = 0.25.
    const double d = t - x1;
    int k = int(d) + 1;
    if (k >= n) k = n - 1;
    if (k <= 0) k = 1;
    const double A = k - d;
    const double B = 1 - A;
    return A * y[k] + B * y[k + 1] + ((A * A * A - A) * y2[k] + (B * B * B - B) * y2[k + 1]) / 6;
}

const double* one(const Array<double>& a) {
    return a.data() - 1;
}
double* one(Array<double>& a) {
    return a.data() - 1;
}

} // namespace

void spline(const Array<double>& x, const Array<double>& y, int n, Array<double>& y2) {
    splineKernel(one(x), one(y), n, one(y2));
}

double splint(const Array<double>& x, const Array<double>& y, const Array<double>& y2, int n, double t) {
    return splintKernel(one(x), one(y), one(y2), n, t);
}

double splintEquidistant(double x1, const Array<double>& y, const Array<double>& y2, int n, double t) {
    return splintEquidistantKernel(x1, one(y), one(y2), n, t);
}

void splineColumns(const Array<double>& x, const Array<double>& table, int n, Array<double>& y2) {
    const int columns = table.size() / table.extent(1);
    const int rows = table.extent(1);
    for (int c = 0; c < columns; ++c) {
        // Storage is column-major, so column c starts at c * rows, and the -1 gives the kernel its
        // 1-based view.
        splineKernel(one(x), table.data() + std::ptrdiff_t(c) * rows - 1, n,
                     y2.data() + std::ptrdiff_t(c) * rows - 1);
    }
}

void splintColumns(const Array<double>& x, const Array<double>& table, const Array<double>& y2, int n,
                   double t, Array<double>& result) {
    const int rows = table.extent(1);
    for (int c = 0; c < result.size(); ++c) {
        result[c] = splintKernel(one(x), table.data() + std::ptrdiff_t(c) * rows - 1,
                                 y2.data() + std::ptrdiff_t(c) * rows - 1, n, t);
    }
}

void splintColumnsEquidistant(double x1, const Array<double>& table, const Array<double>& y2, int n, double t,
                              Array<double>& result) {
    const int rows = table.extent(1);
    for (int c = 0; c < result.size(); ++c) {
        result[c] = splintEquidistantKernel(x1, table.data() + std::ptrdiff_t(c) * rows - 1,
                                            y2.data() + std::ptrdiff_t(c) * rows - 1, n, t);
    }
}

CubicSpline::~CubicSpline() {
    if (!unwindingAfterStop()) clear();
}

void CubicSpline::clear() {
    values_.undefine();
    secondDerivatives_.undefine();
    table_.undefine();
    tableSecondDerivatives_.undefine();
    firstAbscissae_.undefine();
    secondAbscissae_.undefine();
}

void CubicSpline::setValues(Array<double>& x, Array<double>& y, bool equidistant) {
    if (x.dimensions() != 1) fatalError("ERROR: Grid data must be one dimensional (CubicSpline::setValues)!");
    const int n = x.extent(1);
    if (y.size() != n) fatalError("ERROR: Grid data does not fit to input data (CubicSpline::setValues)!");
    clear();
    equidistant_ = equidistant;
    values_.pointsTo(y);
    values_.reshape(1, n);
    secondDerivatives_.allocate(values_);
    firstAbscissae_.pointsTo(x);
    firstAbscissae_.reshape(1, n);
    pointCount_ = n;
    // Zero marks the single-curve mode that prepare() and evaluate() test for.
    curveCount_ = 0;
}

void CubicSpline::setValues(Array<double>& p, Array<double>& q, Array<double>& table, bool equidistant) {
    if (p.dimensions() != 1) fatalError("ERROR: Grid data must be one dimensional (CubicSpline::setValues)!");
    const int points = p.extent(1);
    const int curves = q.size();
    if (table.size() != points * curves) {
        fatalError("ERROR: Grid data does not fit to input data (CubicSpline::setValues)!");
    }
    // Every column is interpolated over the second abscissae and the column loop runs over the first table:
    // only a square table is sound.
    if (curves != points) {
        fatalError("ERROR: Abscissa tables differ in length (CubicSpline::setValues)!");
    }
    clear();
    equidistant_ = equidistant;
    table_.pointsTo(table);
    table_.reshape(1, points, 1, curves);
    tableSecondDerivatives_.allocate(table_);
    // Unlike in the single-curve mode, values_ is storage of its own here, filled by evaluate()
    // with one number per column.
    values_.allocate(1, points);
    secondDerivatives_.allocate(1, points);
    firstAbscissae_.pointsTo(p);
    firstAbscissae_.reshape(1, points);
    secondAbscissae_.pointsTo(q);
    secondAbscissae_.reshape(1, curves);
    pointCount_ = points;
    curveCount_ = curves;
}

void CubicSpline::prepare() {
    if (curveCount_ == 0) {
        spline(firstAbscissae_, values_, pointCount_, secondDerivatives_);
    } else {
        // Each column runs over the second abscissae, so the table's first index belongs to them
        // and its second index to the first abscissae.
        splineColumns(secondAbscissae_, table_, curveCount_, tableSecondDerivatives_);
    }
}

void CubicSpline::evaluate(double b) {
    if (curveCount_ == 0) return;
    if (equidistant_) {
        splintColumnsEquidistant(secondAbscissae_(1), table_, tableSecondDerivatives_, curveCount_, b,
                                 values_);
    } else {
        splintColumns(secondAbscissae_, table_, tableSecondDerivatives_, curveCount_, b, values_);
    }
    // The reduced curve changes with b, so its second derivatives have to be computed again before
    // interpolate(a).
    spline(firstAbscissae_, values_, pointCount_, secondDerivatives_);
}

double CubicSpline::interpolate(double x) {
    if (equidistant_)
        return splintEquidistant(firstAbscissae_(1), values_, secondDerivatives_, pointCount_, x);
    return splint(firstAbscissae_, values_, secondDerivatives_, pointCount_, x);
}

double CubicSpline::interpolate(double a, double b) {
    // Repeats the whole reduction on each call; for many a at one b, a single evaluate(b) followed
    // by the one-argument form gives the same values.
    evaluate(b);
    return interpolate(a);
}

} // namespace semquill
