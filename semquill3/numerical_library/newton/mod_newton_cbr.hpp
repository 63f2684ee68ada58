// Newton iteration of the self-consistent contact-block-reduction Poisson loop.
// After an initial absolute test it iterates on the deviation of the unknowns
// from the start point; its line search evaluates trial corrections through a
// separate trial-residual callback; it stops on a relative change of the
// deviation below 1e-10 or on f = sum F_i^2 below 1e-6 of its initial value,
// and at the iteration limit it returns the best iterate of its history.
#pragma once

#include "numerical_library/newton/newton_common.hpp"

#include <functional>
#include <span>

namespace sq3::mod_newton_cbr {

using newton_common::status;

// Most line-search trials per iteration (the size of the trial tables).
inline constexpr int max_trials = 100;

// Writes F(x) into fv; resid_flag is handed through from the caller.
using residual_flagged = std::function<void(std::span<const double> x, std::span<double> fv, int resid_flag)>;
// Writes into fv the residual for the trial correction dxv_in applied to the
// deviation x of the start point xv0 (x is not changed).
using trial_residual = std::function<void(std::span<const double> x, std::span<const double> dxv_in,
                                          std::span<const double> xv0, std::span<double> fv)>;

// x: start point in; start point plus deviation out (untouched when the initial
// test passed). check: whether the last line search found a decrease; on the
// converged returns as documented by their status. iter: in the iteration limit
// (at least 1), out the converged iteration, untouched otherwise. maxls: trials
// per line search, at most max_trials (a larger value is rejected). stpmx is not
// used. init_rootl: true when the start point passed f0 < tolf.
status newton2_cbr(std::span<double> x, bool& check, int& iter, int maxls, double stpmx, double tolf,
                   const residual_flagged& funcV, const newton_common::correction& newton_corr,
                   const trial_residual& funcV_trial, bool& init_rootl, int resid_flag);

} // namespace sq3::mod_newton_cbr
