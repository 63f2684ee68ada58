#include "physics/newton_solver.hpp"

#include <cmath>
#include <ostream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/vector_reductions.hpp"

namespace semquill {

NewtonSolver::NewtonSolver(NewtonFunction* f) : function(f) {}

NewtonSolver::~NewtonSolver() noexcept(false) {
    releaseArrays();
}

void NewtonSolver::releaseArrays() {
    for (Array<double>* a :
         {&previousSolution, &acceptedResidual, &residualVector, &direction, &solutionVector_, &floor_})
        if (a->hasData()) a->undefine();
}

void NewtonSolver::prepareArrays() {
    if (!solutionVector_.hasData()) fatalError("NewtonSolver: solutionVector_ not initalized !!");
    if (previousSolution.hasData() && solutionVector_.size() == previousSolution.size()) return;
    for (Array<double>* a : {&previousSolution, &acceptedResidual, &residualVector, &direction, &floor_}) {
        if (a->hasData()) a->undefine();
        a->allocate(solutionVector_);
    }
}

namespace {

// The sum of |F[i]| in order. Kept out of line: inlined into the line search, the running sum went to
// memory and every addition waited for its store.
[[gnu::noinline]] double sumOfMagnitudes(const double* F, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::abs(F[i]);
    return sum;
}

} // namespace

double NewtonSolver::norm(const Array<double>& F, bool useL1Norm) const {
    const int n = F.size();
    if (!useL1Norm) return norm_r(n, F.data());
    return sumOfMagnitudes(F.data(), n);
}

namespace {

void copy(Array<double>& to, const Array<double>& from) {
    const int n = from.size();
    for (int i = 0; i < n; ++i)
        to[i] = from[i];
}

void residualLine(double r, double tolerance) {
    out::stream() << "  Achieved/Desired residual: " << r << " " << tolerance << '\n';
}

} // namespace

bool NewtonSolver::atRoundingFloor(const Array<double>& x, const Array<double>& F, double r, bool useL1Norm) {
    if (!function->roundingFloor(x, F, floor_)) return false;
    const double floor = norm(floor_, useL1Norm);
    if (!std::isfinite(floor)) {
        // A floor that overflows bounds nothing: the terms it is made of are not finite, which the
        // function may know the cause of; the solve is not converged.
        function->nonFiniteIterate(x);
        return false;
    }
    if (!(r <= floor)) return false;
    out::stream() << "  Newton residual at the rounding floor of its equations: " << r << " (floor " << floor
                  << "): the solve has converged\n";
    return true;
}

int NewtonSolver::solve(int maxIterations, int searchSteps, double tolerance, bool useL1Norm, int debugLevel,
                        bool expandSteps) {
    prepareArrays();
    Array<double>& x = solutionVector_;
    Array<double>& x0 = previousSolution;
    Array<double>& F = residualVector;
    Array<double>& Fa = acceptedResidual;
    Array<double>& dx = direction;
    const int n = x.size();
    std::ostream& os = out::stream();

    function->residual(x, F);
    copy(x0, x);
    // Fa is written by every line search before it is read.
    double r = norm(F, useL1Norm);
    for (int t = 1; t <= maxIterations; ++t) {
        if (debugLevel > 0) os << "  Newton step: " << t << '\t' << r << '\n';
        if (t > 1 && r <= tolerance) break;
        function->newtonDirection(x, F, dx);
        double best = r, factor = 1;
        // A full step taken at once leaves x and F as they are: x is x0 - 1 * dx already, F its residual.
        bool fullStep = false;
        if (searchSteps >= 0) {
            double q = 0.5;
            for (int i = 0;;) {
                const double lambda = std::pow(q, i);
                for (int k = 0; k < n; ++k)
                    x[k] = x0[k] - lambda * dx[k];
                function->residual(x, F);
                const double s = norm(F, useL1Norm);
                if (debugLevel > 1) os << "    line search step: \t" << lambda << " \t" << s << '\n';
                if (i == 0 && s <= r) {
                    if (!expandSteps) {
                        best = s;
                        fullStep = true;
                        break;
                    }
                    q = 2;
                } else if (i > 0 && s > best && best <= r) {
                    break;
                }
                best = s;
                factor = lambda;
                copy(Fa, F);
                if (++i > searchSteps) break;
            }
        } else {
            // Without a search the full step is taken as it is.
            for (int k = 0; k < n; ++k)
                x[k] = x0[k] - dx[k];
            function->residual(x, Fa);
            best = norm(Fa, useL1Norm);
        }
        // The step takes a residual that is not a number or infinite (a search that ends on trials no
        // better than x0 takes none and goes back to x0): the function is told of the iterate it leaves
        // and, below, of the one it takes, x0 - factor dx.
        const bool nonFinite = !(best > r) && !std::isfinite(best);
        if (nonFinite) function->nonFiniteIterate(x0);
        if (best > r) {
            // The iterate goes back to x0, whose norm is r; F holds the last trial's residual, which the
            // rounding floor takes as a residual near x0.
            copy(x, x0);
            os << "    WARNING. Line search FAILED to decrease residual!\n";
            residualLine(r, tolerance);
            // The first step is taken even from a start that meets the tolerance; where its search finds
            // nothing better, that start is the solution. A start whose residual lies at the rounding floor
            // of its equations has converged too.
            if (t == 1 && r <= tolerance) {
                os << "  Newton start within the tolerance: the solve has converged\n";
                return 0;
            }
            if (atRoundingFloor(x, F, r, useL1Norm)) return 0;
            return -1;
        }
        if (fullStep) {
            copy(x0, x);
        } else {
            for (int k = 0; k < n; ++k) {
                x0[k] -= factor * dx[k];
                x[k] = x0[k];
            }
            copy(F, Fa);
        }
        if (nonFinite) function->nonFiniteIterate(x);
        r = best;
    }
    if (r <= tolerance) return 0;
    os << "  WARNING: Newton-Raphson Iteration did NOT converge!!\n";
    residualLine(r, tolerance);
    if (maxIterations > 0 && atRoundingFloor(x, F, r, useL1Norm)) return 0;
    return -1;
}

} // namespace semquill
