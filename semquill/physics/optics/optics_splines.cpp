/*
 * Interpolates functions of k with cubic splines, along a line or over a plane. The plane version
 * keeps one spline along x per y value and, for a requested x, threads a further spline through
 * their results. Points are set first, then the boundary condition, then prepare(), and only then
 * can values be read. makeKInterpolator goes through these steps for a k grid, and
 * fillFromInterpolator samples the finished interpolator on a finer grid.
 */
#include "physics/optics/optics_splines.hpp"

#include <algorithm>
#include <cmath>

#include "driver/fatal.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

// The single x point is not stored, because value() ignores its first argument as well.
void OpticsSpline1D::setValues(const Array<double>& x, const Array<double>& y, const Array<double>& values) {
    if (x.size() != 1) fatalMessage("x.size must be 1 for 1d interpolation.");
    if (y.size() != values.size()) fatalMessage("number of function values and points must be equal.");
    setPoints(std::vector<double>(y.data(), y.data() + y.size()),
              std::vector<double>(values.data(), values.data() + values.size()));
}

// The points must increase strictly, since prepare() and at() divide by their differences and at()
// bisects them.
void OpticsSpline1D::setPoints(const std::vector<double>& t, const std::vector<double>& f) {
    clear();
    if (t.size() != f.size()) fatalMessage("number of function values and points must be equal.");
    t_ = t;
    f_ = f;
    y2_.assign(f.size(), 0.0);
    last_ = -1;
}

// For kind 1 the slopes of the two outermost intervals are used as end slopes at the second and
// the last but one point. The points must be set already, as the slopes are computed from them.
void OpticsSpline1D::setBoundaryCondition(int kind) {
    kind_ = kind;
    if (kind != 1) return;
    // With three points the end slopes would leave a single inner point and no interval to evaluate.
    const int n = int(t_.size());
    if (n < 4) fatalMessage("too few points for 1st derivative bc.");
    yp1_ = (f_[0] - f_[1]) / (t_[0] - t_[1]);
    ypn_ = (f_[n - 2] - f_[n - 1]) / (t_[n - 2] - t_[n - 1]);
}

// Solves the tridiagonal system for the second derivatives. The forward sweep keeps its factors in
// y2_ and the right-hand side in u, then the backward sweep turns y2_ into the solution. For kind
// 1 only the points 1 to n - 2 take part: with 4 points that is the single interval from 1 to 2,
// and the inner loop does not run.
void OpticsSpline1D::prepare() {
    const int n = int(y2_.size());
    const bool slopes = kind_ == 1;
    const int s = slopes ? 1 : 0, e = slopes ? n - 2 : n - 1;
    first_ = s;
    end_ = e;
    const std::vector<double>& t = t_;
    const std::vector<double>& f = f_;
    std::vector<double> u(std::size_t(n), 0.0);
    if (slopes) {
        y2_[s] = -0.5;
        u[s] = (3 / (t[s + 1] - t[s])) * ((f[s + 1] - f[s]) / (t[s + 1] - t[s]) - yp1_);
    } else {
        y2_[s] = 0;
        u[s] = 0;
    }
    for (int i = s + 1; i <= e - 1; ++i) {
        const double sig = (t[i] - t[i - 1]) / (t[i + 1] - t[i - 1]);
        const double p = sig * y2_[i - 1] + 2;
        y2_[i] = (sig - 1) / p;
        u[i] = (f[i + 1] - f[i]) / (t[i + 1] - t[i]) - (f[i] - f[i - 1]) / (t[i] - t[i - 1]);
        u[i] = (6 * u[i] / (t[i + 1] - t[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0, un = 0;
    if (slopes) {
        qn = 0.5;
        un = (3 / (t[e] - t[e - 1])) * (ypn_ - (f[e] - f[e - 1]) / (t[e] - t[e - 1]));
    }
    y2_[e] = (un - qn * u[e - 1]) / (qn * y2_[e - 1] + 1);
    for (int k = e - 1; k >= s; --k)
        y2_[k] = y2_[k] * y2_[k + 1] + u[k];
    if (slopes) {
        y2_[0] = 0;
        y2_[n - 1] = 0;
    }
}

double OpticsSpline1D::value(double, double y) {
    return at(y);
}

// Remembers the last interval, which saves the bisection when neighbouring points are asked for in
// sequence. A q outside the range falls into the nearest end interval and is extrapolated with its
// cubic. Since last_ changes, one spline must not be evaluated from several threads at once.
double OpticsSpline1D::at(double q) {
    int klo, khi;
    if (last_ > 0 && t_[last_ - 1] <= q && q <= t_[last_]) {
        klo = last_ - 1;
        khi = last_;
    } else {
        klo = first_;
        khi = end_;
        while (khi - klo > 1) {
            const int k = (khi + klo) / 2;
            if (t_[k] > q)
                khi = k;
            else
                klo = k;
        }
        last_ = khi;
    }
    const double h = t_[khi] - t_[klo];
    const double a = (t_[khi] - q) / h, b = (q - t_[klo]) / h;
    // At a point one of a and b is 1 and the other 0, so f is met exactly. Midway, a^3 - a =
    // -0.375, and the mean of the two values is reduced by h^2 / 16 times the sum of the second
    // derivatives.
    return a * f_[klo] + b * f_[khi] + ((a * a * a - a) * y2_[klo] + (b * b * b - b) * y2_[khi]) * h * h / 6;
}

// The outermost points served only for the end slopes of kind 1, so they lie outside the usable
// range.
void OpticsSpline1D::range(double& xmin, double& xmax, double& ymin, double& ymax) const {
    xmin = xmax = 0;
    const int n = int(t_.size());
    ymin = kind_ == 1 ? t_[1] : t_[0];
    ymax = kind_ == 1 ? t_[n - 2] : t_[n - 1];
}

void OpticsSpline1D::clear() {
    t_.clear();
    f_.clear();
    y2_.clear();
    last_ = -1;
}

void OpticsSpline2D::setValues(const Array<double>& x, const Array<double>& y, const Array<double>& values) {
    clear();
    if (values.dimensions() != 2 || values.extent(1) != x.size() || values.extent(2) != y.size())
        fatalMessage("number of function values and points must be equal.");
    x_.assign(x.data(), x.data() + x.size());
    y_.assign(y.data(), y.data() + y.size());
    columns_.assign(y_.size(), std::vector<double>(x_.size()));
    for (int j = 0; j < int(y_.size()); ++j)
        for (int i = 0; i < int(x_.size()); ++i)
            columns_[std::size_t(j)][std::size_t(i)] = values(values.lower(1) + i, values.lower(2) + j);
}

void OpticsSpline2D::prepare() {
    for (const std::vector<double>& column : columns_) {
        auto line = std::make_unique<OpticsSpline1D>();
        line->setPoints(x_, column);
        line->setBoundaryCondition(kind_);
        line->prepare();
        lines_.push_back(std::move(line));
    }
    // The lines now hold the data, and a repeated prepare() finds no columns to add twice.
    columns_.clear();
    cross_.reset();
}

// Evaluates every line at x and splines the results along y. This cross spline is kept and rebuilt
// only when x changes, so callers should run through y at fixed x.
double OpticsSpline2D::value(double x, double y) {
    if (!cross_ || std::fabs(x - crossX_) >= 1e-32) {
        cross_ = std::make_unique<OpticsSpline1D>();
        std::vector<double> c(lines_.size());
        for (std::size_t j = 0; j < lines_.size(); ++j)
            c[j] = lines_[j]->at(x);
        crossX_ = x;
        cross_->setPoints(y_, c);
        cross_->setBoundaryCondition(kind_);
        cross_->prepare();
        ++crossBuilt_;
    }
    return cross_->at(y);
}

void OpticsSpline2D::range(double& xmin, double& xmax, double& ymin, double& ymax) const {
    const std::size_t nx = x_.size(), ny = y_.size();
    const bool inner = kind_ == 1;
    xmin = inner ? x_[1] : x_[0];
    xmax = inner ? x_[nx - 2] : x_[nx - 1];
    ymin = inner ? y_[1] : y_[0];
    ymax = inner ? y_[ny - 2] : y_[ny - 1];
}

void OpticsSpline2D::clear() {
    x_.clear();
    y_.clear();
    columns_.clear();
    lines_.clear();
    cross_.reset();
}

// The spline dimension is complementary to that of the structure: a well has a k plane, a wire a k
// line along k2 with a single k1 point. F, if given, is applied to the grid values before the
// spline is laid, so the interpolator returns values of F.
std::unique_ptr<OpticsInterpolator> makeKInterpolator(const OpticsKGrid& g, const Array<double>& A,
                                                      const std::function<double(double)>& F) {
    std::unique_ptr<OpticsInterpolator> interpolator;
    if (g.dimension == 1)
        interpolator = std::make_unique<OpticsSpline2D>();
    else if (g.dimension == 2)
        interpolator = std::make_unique<OpticsSpline1D>();
    else
        fatalMessage("cannot interpolation in 3d calculation.");
    Array<double> x(0, g.k1Last - g.k1First), y(0, g.k2Last - g.k2First);
    Array<double> values(0, g.k1Last - g.k1First, 0, g.k2Last - g.k2First);
    for (int i = g.k1First; i <= g.k1Last; ++i)
        x(i - g.k1First) = i * g.dk1;
    for (int j = g.k2First; j <= g.k2Last; ++j)
        y(j - g.k2First) = j * g.dk2;
    for (int j = g.k2First; j <= g.k2Last; ++j)
        for (int i = g.k1First; i <= g.k1Last; ++i)
            values(i - g.k1First, j - g.k2First) = F ? F(A(i, j)) : A(i, j);
    interpolator->setValues(x, y, values);
    // This costs one grid step at each end: k2 points from -10 to 10 with dk2 = 0.1 leave a range
    // of -0.9 to 0.9. It also requires at least 4 points per splined direction.
    interpolator->setBoundaryCondition(1);
    interpolator->prepare();
    for (Array<double>* a : {&x, &y, &values})
        a->undefine();
    return interpolator;
}

// An empty D is allocated with zero-based indices, while an existing one must be nx by ny and
// keeps its own lower bounds. Set fermi only if the interpolator was built from inverse Fermi
// arguments.
void fillFromInterpolator(OpticsInterpolator& interpolator, Array<double>& D, int nx, int ny, bool fermi) {
    if (!D.hasData())
        D.allocate(0, nx - 1, 0, ny - 1);
    else if (D.dimensions() != 2 || D.extent(1) != nx || D.extent(2) != ny)
        fatalMessage("Cannot fill array: Invalid format.");
    double xmin, xmax, ymin, ymax;
    interpolator.range(xmin, xmax, ymin, ymax);
    const double dx = (xmax - xmin) / nx, dy = (ymax - ymin) / ny;
    // y runs in the inner loop so that the two-dimensional spline builds its cross spline once per
    // i, 101 times for a 101 x 101 grid. With the loops swapped it would be rebuilt at nearly
    // every point.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            double v = interpolator.value(xmin + i * dx, ymin + j * dy);
            if (fermi) v = fermiFunction(v);
            D(D.lower(1) + i, D.lower(2) + j) = v;
        }
}

} // namespace semquill
