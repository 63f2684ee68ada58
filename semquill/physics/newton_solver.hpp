// Newton-Raphson iteration with a backtracking line search on the residual norm, for a nonlinear system
// F(x) = 0 whose residual and Newton direction a NewtonFunction supplies.
#pragma once

#include "numerics/array.hpp"

namespace semquill {

class NewtonFunction {
  public:
    // F = F(x), with the index ranges of x.
    virtual void residual(const Array<double>& x, Array<double>& F) = 0;
    // dx with J(x) dx = F(x); the solver subtracts multiples of dx from x.
    virtual void newtonDirection(const Array<double>& x, const Array<double>& F, Array<double>& dx) = 0;
    // Per element of the residual at x, the most that the rounding of its terms and of x alone can leave in
    // it; F is the residual the solve evaluated last, at x or a trial point near it. False (floor untouched)
    // when the function cannot say, and then no residual counts as its rounding floor.
    virtual bool roundingFloor(const Array<double>& x, const Array<double>& F, Array<double>& floor) {
        (void)x, (void)F, (void)floor;
        return false;
    }
    // Called before the solve takes an iterate whose residual norm is not finite, first with the iterate the
    // step leaves (its own residual or its Newton direction may be what is not finite), then with the one it
    // takes. A function that can tell why stops the run there; otherwise the solve goes on.
    virtual void nonFiniteIterate(const Array<double>& x) { (void)x; }
    virtual ~NewtonFunction() noexcept(false) = default;
};

class NewtonSolver {
  public:
    explicit NewtonSolver(NewtonFunction* function);
    virtual ~NewtonSolver() noexcept(false);
    NewtonSolver(const NewtonSolver&) = delete;
    NewtonSolver& operator=(const NewtonSolver&) = delete;

    // 0 when the residual norm ends at or below tolerance, -1 when the iteration did not converge or a line
    // search failed to decrease the norm (the solution is then the iterate from before that step). The
    // first Newton step is always taken; when it cannot decrease the norm of a start already within
    // tolerance, the start is kept and the solve has converged. A solve that stalls (a failed line search or
    // the iteration limit) with a norm at most the norm of the function's rounding floor has converged as
    // far as the equations' rounding allows: it says so and returns 0. A negative searchSteps takes every
    // full step without a search.
    int solve(int maxIterations, int searchSteps, double tolerance, bool useL1Norm, int debugLevel,
              bool expandSteps);
    // Stops when solutionVector_ holds no data; sizes the work arrays from it.
    void prepareArrays();
    void releaseArrays();

    Array<double> previousSolution;
    Array<double> acceptedResidual;
    Array<double> residualVector;
    Array<double> direction;
    Array<double> solutionVector_;
    NewtonFunction* function;

  private:
    double norm(const Array<double>& F, bool useL1Norm) const;
    // Whether the norm r of F = F(x) is at most the norm of the function's rounding floor at x; prints the
    // note that says so.
    bool atRoundingFloor(const Array<double>& x, const Array<double>& F, double r, bool useL1Norm);
    Array<double> floor_;
};

} // namespace semquill
