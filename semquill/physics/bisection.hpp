// Element-wise root finding: for every element of an array one scalar equation f(x) = 0 is solved by
// halving an interval around the element's start value, with a closing secant step through both ends.
#pragma once

#include "numerics/array.hpp"

namespace semquill {

class BisectionFunction {
  public:
    // f at x for the element whose indices (in its array's own ranges) index holds, index over 1..d.
    virtual double value(double x, const Array<int>& index) = 0;
    // True for an element that keeps its value.
    virtual bool skip(const Array<int>& index);
    // Called once for an element that is solved, before the values asked for it.
    virtual void startElement(const Array<int>& index);
    // Called when the closing secant step of an element gives a root that is not finite, with the end of
    // its interval at which f is not finite; a function that can tell why stops the run there.
    virtual void nonFiniteRoot(double x, const Array<int>& index);
    virtual ~BisectionFunction() noexcept(false) = default;
};

class Bisection {
  public:
    // solution is viewed: it holds the start values on entry and the roots on return.
    Bisection(BisectionFunction* function, Array<double>& solution);
    virtual ~Bisection() noexcept(false);
    Bisection(const Bisection&) = delete;
    Bisection& operator=(const Bisection&) = delete;

    // Solves every element in [x0 - halfWidth, x0 + halfWidth] until |f| at both ends of the interval is
    // below tolerance or maxIter halvings are done. Returns the number of elements whose interval did not
    // bracket a root; such an element takes the end with the larger |f|.
    int solve(int maxIter, double halfWidth, double tolerance);

    BisectionFunction* function;
    Array<double> solutionVector_;
};

} // namespace semquill
