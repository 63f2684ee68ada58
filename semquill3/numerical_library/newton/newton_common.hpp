// What the Newton solvers share: the callback types through which a problem
// hands in its residual and Newton correction, and the status a solve reports
// back, so that a caller can tell a converged solve from one that stopped at
// its iteration limit.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

namespace sq3::newton_common {

// Writes F(x) into fv.
using residual = std::function<void(std::span<const double> x, std::span<double> fv)>;
// Writes into dxv the Newton correction at x given fv = F(x): the solution d
// of J(x) d = -F(x).
using correction =
    std::function<void(std::span<double> dxv, std::span<const double> x, std::span<const double> fv)>;
// Writes into gradient the gradient J^T(x) F(x) of f = 1/2 sum F_i^2.
using gradient =
    std::function<void(std::span<const double> x, std::span<const double> fv, std::span<double> g)>;

enum class status {
    initial_root,        // the start point already passed the residual test
    converged,           // the residual test passed
    converged_on_step,   // the change of the unknowns fell below its limit
    line_search_stalled, // the line search could not decrease the merit value
    not_converged,       // the iteration limit was reached
};

inline bool converged(status s) {
    return s == status::initial_root || s == status::converged || s == status::converged_on_step;
}

// Largest |v_i|; NaN when any element is NaN, so that no residual test passes on it.
inline double max_abs(std::span<const double> v) {
    double m = 0.0;
    for (double a : v) {
        if (std::isnan(a)) return a;
        m = std::max(m, std::abs(a));
    }
    return m;
}

inline double sum_squares(std::span<const double> v) {
    double s = 0.0;
    for (double a : v)
        s += a * a;
    return s;
}

} // namespace sq3::newton_common
