/*
 * Solves one scalar equation per array element by interval halving and writes each root back into
 * the caller's array. solve walks the elements with a running multi-index, asks the function
 * object whether to skip each one, announces the element through startElement and then samples
 * value at the interval ends and midpoints. The base-class hooks do nothing, so a derived function
 * overrides just those it needs.
 */
#include "physics/bisection.hpp"

#include <algorithm>
#include <cmath>

#include "driver/fatal.hpp"

namespace semquill {

bool BisectionFunction::skip(const Array<int>&) {
    return false;
}

void BisectionFunction::startElement(const Array<int>&) {}

void BisectionFunction::nonFiniteRoot(double, const Array<int>&) {}

Bisection::Bisection(BisectionFunction* f, Array<double>& solution) : function(f) {
    solutionVector_.pointsTo(solution);
}

Bisection::~Bisection() noexcept(false) {
    if (solutionVector_.hasData()) solutionVector_.undefine();
}

int Bisection::solve(int maxIter, double halfWidth, double tolerance) {
    Array<double>& x = solutionVector_;
    if (!x.hasData()) fatalStop("\nBisection: solutionVector_ not initalized !!\n");
    if (maxIter < 1) return 0;
    const int d = x.dimensions();
    Array<int> index(1, d);
    for (int k = 1; k <= d; ++k)
        index(k) = x.lower(k);
    // The first index starts one below its lower bound because the loop increments before use. For
    // ranges 1..2 by 1..2 the visits are (1,1), (2,1), (1,2), (2,2), which has to match the
    // storage order behind x[e].
    index(1) -= 1;
    int failures = 0;
    const int n = x.size();
    for (int e = 0; e < n; ++e) {
        for (int k = 1; k <= d; ++k) {
            if (++index(k) <= x.upper(k)) break;
            index(k) = x.lower(k);
        }
        if (function->skip(index)) continue;
        function->startElement(index);
        double hi = x[e] + halfWidth, lo = x[e] - halfWidth;
        double fhi = function->value(hi, index);
        double flo = function->value(lo, index);
        if ((fhi < 0 && flo < 0) || (fhi > 0 && flo > 0)) {
            ++failures;
            x[e] = std::abs(fhi) > std::abs(flo) ? hi : lo;
            continue;
        }
        for (int it = 0; it < maxIter; ++it) {
            const double mid = (lo + hi) / 2;
            const double fm = function->value(mid, index);
            if ((fm <= 0 && flo > 0) || (fm > 0 && flo <= 0)) {
                hi = mid;
                fhi = fm;
            } else {
                lo = mid;
                flo = fm;
            }
            if (std::max(std::abs(flo), std::abs(fhi)) < tolerance) break;
        }
        // The secant through both ends refines the last interval: lo = 0, hi = 1, flo = -1, fhi =
        // 3 gives 0.25. Equal end values would divide by zero, so the midpoint is taken.
        x[e] = fhi != flo ? (fhi * lo - flo * hi) / (fhi - flo) : (lo + hi) / 2;
        if (!std::isfinite(x[e]) && std::isfinite(lo) && std::isfinite(hi))
            function->nonFiniteRoot(std::isfinite(flo) ? hi : lo, index);
    }
    index.undefine();
    return failures;
}

} // namespace semquill
