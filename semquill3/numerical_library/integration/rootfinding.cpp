/*
 * Supplies the parts of the bisection that do not depend on the type of the function: the default
 * accuracy, the report and fallback value for an interval without a sign change, and the warning
 * at the last step. The template rootbisection calls them; not_bracketed takes the place of the
 * search, so its return value becomes the result.
 */
#include "numerical_library/integration/rootfinding.hpp"

#include "common/output.hpp"

namespace sq3::rootfinding::detail {

// Relative to the midpoint of the interval; absolute only when the midpoint
// lies within 1e-14 of zero.
double default_accuracy(double x1, double x2) {
    // For 1 and 3 the midpoint is 2 and the accuracy 2e-14; for -1 and 1 the midpoint is 0, and a
    // relative accuracy of 0 could not be reached, so 1e-14 is returned.
    const double m = std::abs(x1 + x2) * 0.5;
    if (m > default_accuracy_factor) return std::abs(x1 + x2) * default_accuracy_factor * 0.5;
    return default_accuracy_factor;
}

double not_bracketed(int grid_point, double x1, double x2, double f1, double f2, bool accuracy_given,
                     double x_accuracy) {
    const double product = f1 * f2;
    out::print({"grid_point = ", grid_point});
    out::print({"x1 < x2    = ", x1, " < ", x2});
    out::print({"   f(x1)   = ", f1});
    out::print({"   f(x2)   = ", f2, " [ = fmid(x2) ]"});
    out::print({"   f(x1) * f(x2) = f * fmid  must be negative because either"});
    out::print({"         o f(x2) = fmid is positive and f(x1) = f is negative or"});
    out::print({"         o f(x2) = fmid is negative and f(x1) = f is positive."});
    out::print({"   f(x1) * f(x2) = f * fmid = ", product, " >= 0 but it must be <= 0"});
    // Two tiny values such as 1e-200 multiply to 0 by underflow; then neither end is named below.
    if (product == 0.0) {
        out::print({"   f(x1) * f(x2) = f * fmid = ", product, " is actually zero."});
        if (f1 == 0.0)
            out::print({"   f(x1)         =            ", f1, " is actually zero."});
        else if (f2 == 0.0)
            out::print({"           f(x2) =            ", f2, " is actually zero."});
    }
    out::print({"Error RootBisection: Root must be bracketed in RootBisection."});
    out::print({" ==> A root is 'bracketed' in the interval [x1,x2]"});
    out::print({"     if f(x1) and f(x2) have opposite signs."});
    out::print({accuracy_given ? " x_accuracy was input to this function."
                               : " x_accuracy has been calculated automatically."});
    out::print({" x_accuracy = ", x_accuracy});

    if (f1 == 0.0 && f2 < x_accuracy) {
        out::print({"Setting root_bisection to: ", x1});
        out::print({"Note sure if this makes sense."});
        return x1;
    }
    if (f2 == 0.0 && f1 < x_accuracy) {
        out::print({"Setting root_bisection to: ", x2});
        out::print({"Note sure if this makes sense."});
        return x2;
    }
    // Also the result when an end is NaN, since each condition above is then false. With ends 1
    // and 3 it is 2, whatever f is there.
    const double mid = (x1 + x2) * 0.5;
    out::print({"****************** WARNING!!! ******************"});
    out::print({"Setting root_bisection to: ", mid});
    out::print({"Note sure if this makes sense."});
    out::print({"WARNING!!!"});
    out::print({"****************** WARNING!!! ******************"});
    return mid;
}

// rootbisection calls this in step 100 before it tests that step, so the line can precede a
// converged status.
void step_limit_warning() {
    out::print(
        {"Warning RootBisection: Maximum number of ", max_bisection_steps, " bisection steps reached."});
}

} // namespace sq3::rootfinding::detail
