// The engine's run-wide state and its tolerant comparisons.
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::lacewright {

// Holds the one state object shared by the engine and decides when two numbers count as equal.
// Resetting assigns a newly built state over the old one, which also releases the neighbour list,
// so pointers into it become invalid. The comparisons read emach and fuzzy from this state, so
// both must be set first.
parameter_state parameter;

void reset() {
    parameter = parameter_state{};
}

namespace {
const run_state::registrar registered{reset};

// Largest difference at which two values count as equal in absolute mode.
constexpr double absolute_tolerance = 0.001;
} // namespace

bool equiv_val(double accuracy, double x, double y) {
    const double emach = parameter.emach;
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax <= emach && ay <= emach) return true;
    if (!parameter.fuzzy) return std::fabs(x - y) <= absolute_tolerance;
    // With accuracy 1 the limit is 0.01: 2.00 and 2.01 differ by 0.005 of the smaller and are
    // equal, 2.00 and 2.03 by 0.015 and are not.
    const double t = accuracy / 100.0;
    if (ax <= emach) return ay < t;
    if (ay <= emach) return ax < t;
    return std::fabs(x - y) / std::min(ax, ay) < t;
}

bool equiv_element(double accuracy, double v, double y) {
    if (!parameter.fuzzy) return std::fabs(v - y) <= absolute_tolerance;
    const double emach = parameter.emach;
    const double av = std::fabs(v);
    const double ay = std::fabs(y);
    double r;
    if (av <= emach)
        r = ay;
    else if (ay <= emach)
        r = av;
    else
        r = std::fabs(v - y) / std::min(av, ay);
    return r < accuracy / 100.0;
}

std::vector<bool> equiv_vec(double accuracy, std::span<const double> v, double y) {
    std::vector<bool> result(v.size(), false);
    const int n = static_cast<int>(v.size());
    for (int i = 1; i <= n; ++i)
        at1(result, i) = equiv_element(accuracy, at1(v, i), y);
    return result;
}

} // namespace sq3::lacewright
