// Newton iteration for F(x) = 0 with a halving search over a fixed number of
// step lengths 1, 1/2, 1/4, ... that keeps the best ("Newton-2"). Its merit
// value is f = sum F_i^2; it stops only when f falls below tolf or at the
// iteration limit.
#pragma once

#include "numerical_library/newton/newton_common.hpp"

#include <span>

namespace sq3::mod_newton2 {

using newton_common::status;

// x: start point in, final iterate out. check: always false on return.
// iter: in the iteration limit (at least 1), out the iteration at which f < tolf;
// unchanged when the limit was reached (status not_converged). maxls: line-search
// trials per iteration (0 or less: every iteration takes the half step).
status newton2(std::span<double> x, bool& check, int& iter, int maxls, double stpmx, double tolf,
               const newton_common::residual& funcV, const newton_common::correction& newton_corr);

} // namespace sq3::mod_newton2
