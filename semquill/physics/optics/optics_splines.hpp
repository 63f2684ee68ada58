// Interpolators of values on the optics k grid: a cubic spline over one k direction (OpticsSpline1D, for a
// wire's line of k points) and a spline of splines over the plane (OpticsSpline2D, for a well), behind one
// interface. Boundary kind 1 takes the end slopes from the outermost two points of each direction, which
// then only supply them: the interpolator's range is the grid without its first and last line. Any other
// kind gives natural ends over all points. Both keep the interval or cross spline of their last evaluation,
// so evaluate with x in the outer loop and y in the inner one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "numerics/array.hpp"

namespace semquill {

class OpticsInterpolator {
  public:
    virtual ~OpticsInterpolator() = default;
    virtual void setValues(const Array<double>& x, const Array<double>& y, const Array<double>& values) = 0;
    virtual void setBoundaryCondition(int kind) = 0;
    virtual void prepare() = 0;
    virtual double value(double x, double y) = 0;
    virtual void range(double& xmin, double& xmax, double& ymin, double& ymax) const = 0;
    virtual void clear() = 0;
};

class OpticsSpline1D : public OpticsInterpolator {
  public:
    // x must hold exactly one point; the spline runs over the points y.
    void setValues(const Array<double>& x, const Array<double>& y, const Array<double>& values) override;
    // The spline through (t, f) in storage order; sizes must be equal.
    void setPoints(const std::vector<double>& t, const std::vector<double>& f);
    void setBoundaryCondition(int kind) override;
    void prepare() override;
    // The spline at y (x is not used).
    double value(double x, double y) override;
    double at(double q);
    void range(double& xmin, double& xmax, double& ymin, double& ymax) const override;
    void clear() override;

  private:
    std::vector<double> t_, f_, y2_;
    int kind_ = 0;
    double yp1_ = 0, ypn_ = 0;
    int last_ = -1;
    int first_ = 0, end_ = 0;
};

class OpticsSpline2D : public OpticsInterpolator {
  public:
    // values(i, j) at (x(i), y(j)); its extents must be the sizes of x and y.
    void setValues(const Array<double>& x, const Array<double>& y, const Array<double>& values) override;
    void setBoundaryCondition(int kind) override { kind_ = kind; }
    // One spline along x per y point; the value table is dropped.
    void prepare() override;
    double value(double x, double y) override;
    void range(double& xmin, double& xmax, double& ymin, double& ymax) const override;
    void clear() override;
    // How often a cross spline along y was built (each new x builds one).
    int crossSplinesBuilt() const { return crossBuilt_; }

  private:
    std::vector<double> x_, y_;
    std::vector<std::vector<double>> columns_; // columns_[j][i] = values(i, j)
    int kind_ = 0;
    std::vector<std::unique_ptr<OpticsSpline1D>> lines_;
    std::unique_ptr<OpticsSpline1D> cross_;
    double crossX_ = 0;
    int crossBuilt_ = 0;
};

// The description of the optics k grid that the interpolation, output and dispersion targets read.
struct OpticsKGrid {
    int dimension = 1;
    int k1First = 0, k2First = 0, k1Last = 0, k2Last = 0;
    double direction1[3] = {0, 0, 0}, direction2[3] = {0, 0, 0};
    double dk1 = 0, dk2 = 0;
    int n1 = 0, n2 = 0;
    double reference[3] = {1, 0, 0};
};

// A prepared interpolator (kind 1 ends) of the values A(i, j) on the k grid, mapped through F when given:
// the 2D spline for a well, the 1D one for a wire.
std::unique_ptr<OpticsInterpolator> makeKInterpolator(const OpticsKGrid& g, const Array<double>& A,
                                                      const std::function<double(double)>& F = {});
// D (allocated 0..nx-1 by 0..ny-1 when it has no data) := nx by ny samples over the interpolator's range,
// the upper ends not sampled; with fermi the samples become Fermi occupations 1 / (exp(v) + 1).
void fillFromInterpolator(OpticsInterpolator& interpolator, Array<double>& D, int nx, int ny, bool fermi);

} // namespace semquill
