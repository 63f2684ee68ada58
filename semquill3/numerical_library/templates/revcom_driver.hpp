// What the drivers of the reverse-communication solvers (cg, BiCGSTAB)
// share: the check of their arguments and the work array whose columns the
// matrix-vector product and the preconditioner work on directly.
#pragma once

#include "numerical_library/farray.hpp"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace sq3::revcom_driver {

// Checks n, the iteration limit and the lengths of x and b. Returns false
// with info -1 (n < 0), -2 (n = 0) or -3 (limit <= 0) when the solve does not
// start; a wrong length stops the run. On success b is cut to its first n
// values and info is 0.
bool arguments_valid(int n, const std::vector<double>& xv, int iter, int& info, std::span<const double>& bv);

// The n x columns work array, zeroed; a failed allocation stops the run.
farray<double, 2> work_array(int n, int columns);

// Column c (from 1) of a work array.
inline std::span<double> column(farray<double, 2>& w, int c) {
    const auto n = static_cast<std::size_t>(w.extent(1));
    return {w.data() + static_cast<std::size_t>(c - 1) * n, n};
}

inline double dot(std::span<const double> a, std::span<const double> b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

inline double nrm2(std::span<const double> a) {
    return std::sqrt(dot(a, a));
}

} // namespace sq3::revcom_driver
