// Newton-Raphson for F(x) = 0 on the scaled residual norm sqrt(sum F_i^2)/n
// ("Newton-3"). Each step is chosen by a line search that expands the step
// (x2, x4, ...) while the full step keeps improving, or contracts it (x1/2,
// x1/4, ...) when the full step made things worse.
#pragma once

#include "common/system_specific_module.hpp"
#include "numerical_library/newton/newton_common.hpp"

#include <span>

namespace sq3::mod_newton3 {

using newton_common::status;

// x: start point in, final iterate out. check: true when the final norm is above
// tolf (not converged). iter: in the iteration limit; out the iteration at which
// the loop was left (limit + 1 when all iterations ran). maxls: the line search
// makes at most maxls + 1 trials; a negative value is rejected. debug: print
// every line-search trial; by default when the run's debug level is above 0.
status newton3(std::span<double> x, bool& check, int& iter, int maxls, double tolf,
               const newton_common::residual& funcV, const newton_common::correction& newton_corr,
               bool debug = system_specific_module::debuglevel > 0);

} // namespace sq3::mod_newton3
