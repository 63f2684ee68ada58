// The nonlinear system that the NEGF Poisson solve hands to a Newton
// method: the residual F(x) of the one-dimensional Poisson equation on the
// NEGF grid for a trial electrostatic potential x (V), and the Newton step
// from a tridiagonal approximation of its Jacobian.
//
// The electron density in the equation is the last NEGF density n_i,
// obtained at the potential phi_i = potentialv(i); a predictor extrapolates
// it to the trial potential, n_i P(u_i) with u_i = lambda e (x_i - phi_i) /
// (k_B T) (capped at 100 above 99): P = exp(u) ("Exp"), 1 / (1 + exp(-u))
// ("Fermi") or 1 ("none"). Both ends carry the boundary slope s =
// poisson_slope (V/Angstrom) through a mirror point, dphi/dz = -s on the
// left and -s eps_1/eps_nz on the right (equal displacement field).
//
// Two variants: the plain one scales every row by scalepoisson (the inverse
// permittivity of a relative permittivity of 12.93, in V Angstrom / As), the
// travelin one divides every row by its own permittivity. Residuals are in
// V/Angstrom^2. The step d solves the tridiagonal system M d = F, M the
// negative Jacobian except for the permittivity-gradient part of the two
// boundary diagonal entries; it is built and solved in O(nz) by dgtsv.
//
// All four routines use the work arrays of poissonmatrixvariables, which the
// Poisson solve allocates around them; x, f and step have nz elements.
#pragma once

#include "green/negf_array.hpp"

#include <span>

namespace sq3::poissonmatrixvariables {

// Absolute permittivity (As/(V Angstrom)), the three diagonals of the
// Newton matrix (downv(j) row j+1 column j, upv(j) row j column j+1) and the
// right-hand side.
extern negf_array<double, 1> epsilonv, diagv, downv, upv, rightv;

inline constexpr double scalepoisson = 8.73479556718702e19;

} // namespace sq3::poissonmatrixvariables

namespace sq3::poissonsolvernewton {

void calculate_function(std::span<const double> x, std::span<double> f);
void calculate_function_travelin(std::span<const double> x, std::span<double> f);
// `f` must be the residual of the same variant at `x`. A singular matrix
// writes the diagonal to "diag_poisson.dat" in the NEGF output directory
// and stops the run.
void calculate_gradient(std::span<double> step, std::span<const double> x, std::span<const double> f);
void calculate_gradient_travelin(std::span<double> step, std::span<const double> x,
                                 std::span<const double> f);

} // namespace sq3::poissonsolvernewton
