// Newton iteration for F(x) = 0, made globally convergent by a backtracking
// line search on f = 1/2 sum F_i^2 (the "Newton-1" solver).
#pragma once

#include "numerical_library/newton/newton_common.hpp"

#include <span>

namespace sq3::mod_newton {

using newton_common::status;

// x: start point in, final iterate out. check: true only when the line search
// ended on its minimum step and the scaled gradient is below tolmin (a local
// minimum of f, not a root). iter: in the iteration limit (at least 1), out the
// iterations made (0 when the start point passed the test; unchanged when the
// limit was reached). tolf: tolerance on max |F_i|. stpmx: step-bound factor.
// alf: sufficient-decrease constant. debug: also print f after each
// iteration. floorv: empty, or per element of F the rounding floor of its
// last evaluation (funcV keeps it up to date). A line search that stalls
// (check) at a point where every |F_i| is below the larger of tolf and
// floorv_i has converged, since no step can bring F below its rounding
// noise; a stall above the floor stays line_search_stalled. ends, which
// every caller chooses: with stall_or_stagnation an iterate also passes that
// floor test once max |F| no longer halves per step; with stall only the
// stalled search ends at the floor.
enum class floor_end { stall, stall_or_stagnation };
status newton(std::span<double> x, bool& check, int& iter, double tolf, double tolmin, double stpmx,
              double alf, const newton_common::residual& funcV, const newton_common::correction& newton_corr,
              const newton_common::gradient& calc_grad, bool debug, std::span<const double> floorv,
              floor_end ends);

} // namespace sq3::mod_newton
