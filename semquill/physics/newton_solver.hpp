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
    // first Newton step is always taken. A negative searchSteps takes every full step without a search.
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
};

} // namespace semquill
