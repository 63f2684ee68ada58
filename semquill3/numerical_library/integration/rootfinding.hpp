// Root of a function of a grid-point number and one real variable by
// bisection. The density code uses it for the Fermi level that reproduces a
// carrier density and for the intrinsic level at a grid point.
#pragma once

#include <cmath>
#include <optional>

namespace sq3::rootfinding {

inline constexpr int max_bisection_steps = 100;
inline constexpr double default_accuracy_factor = 1e-14;

// How a bisection ended. The report and warning lines are printed in every case;
// the status lets a caller act on a failure instead of using the fallback.
enum class bisection_status {
    converged,     // the step fell below the accuracy or f was exactly 0
    not_bracketed, // f(x1) * f(x2) >= 0: the fallback value was returned
    step_limit,    // 100 halvings did not reach the accuracy
    not_a_number   // f returned NaN at an end (the report of an unbracketed
                   // interval is printed, the fallback returned) or at a midpoint
                   // (the search stops there with its last estimate)
};

namespace detail {
double default_accuracy(double x1, double x2);
double not_bracketed(int grid_point, double x1, double x2, double f1, double f2, bool accuracy_given,
                     double x_accuracy);
void step_limit_warning();
} // namespace detail

// Root of f(grid_point, x) between x1 and x2 (either order). f is called at
// x2, then at x1, then once per bisection step. The bisection estimate always
// lies where f <= 0, never where f is NaN; an unbracketed interval returns the
// fallback its report names. When status is given it receives how the search
// ended; only converged is a root.
template <class F>
double rootbisection(F&& f, int grid_point, double x1, double x2,
                     std::optional<double> x_accuracy = std::nullopt, bisection_status* status = nullptr) {
    const double accuracy = x_accuracy ? *x_accuracy : detail::default_accuracy(x1, x2);
    double fmid = f(grid_point, x2);
    const double f1 = f(grid_point, x1);
    // A NaN at an end brackets nothing: the product is NaN, which the sign
    // test alone would let through.
    const bool nan_end = std::isnan(f1) || std::isnan(fmid);
    if (f1 * fmid >= 0.0 || nan_end) {
        if (status) *status = nan_end ? bisection_status::not_a_number : bisection_status::not_bracketed;
        return detail::not_bracketed(grid_point, x1, x2, f1, fmid, x_accuracy.has_value(), accuracy);
    }
    double root = f1 < 0.0 ? x1 : x2;
    double dx = f1 < 0.0 ? x2 - x1 : x1 - x2;
    for (int j = 1; j <= max_bisection_steps; ++j) {
        dx *= 0.5;
        const double xmid = root + dx;
        fmid = f(grid_point, xmid);
        if (std::isnan(fmid)) {
            if (status) *status = bisection_status::not_a_number;
            return root;
        }
        if (fmid <= 0.0) root = xmid;
        if (j == max_bisection_steps) detail::step_limit_warning();
        if (std::abs(dx) < accuracy || fmid == 0.0) {
            if (status) *status = bisection_status::converged;
            return root;
        }
    }
    if (status) *status = bisection_status::step_limit;
    return root;
}

} // namespace sq3::rootfinding
