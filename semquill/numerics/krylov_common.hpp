// Pieces the real and the complex Krylov solvers share: their report line,
// their division stop and the absolute convergence test of the
// composite-step solvers, which compares the largest change of the iterate.
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace semquill::krylov_common {

// One list-directed line: a blank, the text, then the values.
template <class... V> void line(const char* text, const V&... values) {
    std::ostream& s = out::stream();
    s << ' ' << text;
    ((s << ' ' << values), ...);
    s << '\n';
}

[[noreturn]] inline void divisionStop(const char* solver, const char* where) {
    fatalError(std::string(solver) + ": Division by zero at (" + where + ").");
}

// The largest change of x since the previous iterate, copying x into it in the same pass.
template <class T> double changeAndCopy(int n, const T* x, T* xprev) {
    double d = 0;
    for (int i = 0; i < n; ++i) {
        d = std::max(d, static_cast<double>(std::abs(x[i] - xprev[i])));
        xprev[i] = x[i];
    }
    return d;
}

// The absolute test of the composite-step solvers: true when it declares
// convergence. A negative accuracy asks for the change of the iterate instead
// of the residual; the first iteration only records the iterate.
template <class T>
bool absoluteTest(int n, double absAccuracy, double res, int iterations, const T* x, T* xprev,
                  double& lastChange, bool& changeFormed) {
    if (absAccuracy >= 0) return res <= absAccuracy;
    if (iterations == 1) {
        if (n > 0) std::copy_n(x, n, xprev);
        return false;
    }
    lastChange = changeAndCopy(n, x, xprev);
    changeFormed = true;
    return lastChange <= std::abs(absAccuracy);
}

} // namespace semquill::krylov_common
