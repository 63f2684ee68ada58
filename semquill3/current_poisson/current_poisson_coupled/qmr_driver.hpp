// The driver of the look-ahead quasi-minimal-residual solver
// (numerical_library/templates/qmr_ducpl.hpp) for the linear system J x = b
// of a coupled current-Poisson Newton step, J the coupled Jacobian. Each
// call sizes the solver's work arrays for the system, starts the solve with
// the right-hand side, answers every product request with J or J^T and
// hands back the solution, the steps done and the solver's result code.
//
// Files of the working directory: "qmr_res.txt" receives the residual
// history (solver channel 11) and "qmr_messages.txt" the trace (channel
// 12) of the last solve; "qmr_x.dat" the solution, one value per line
// (format E25.17).
//
// The fixed settings of the solver: tolerance 1e-4 (whatever the caller
// gives), norm estimates (1, 1), block limits 10 and 10, 22 moment slots and
// 20 vector slots per family, so DWK holds 22 x 194 reals, IDX 6 x
// (iterations + 2) and IWK 22 x 13 integers, VECS n x 103 reals.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>

namespace sq3::mod_qmr_driver {

// y := A x, or y := A^T x when `transposed`, for vectors of n values.
using product = std::function<void(bool transposed, std::span<const double> x, std::span<double> y)>;

// Solves J x = rhs for n unknowns with the products matvec_df and tmatvec_df
// of the coupled Jacobian (scalars 1 and 0). iterations: the step limit in,
// the QMR steps done out. tolerance: 1e-4 is used and returned. info:
// INFO(1) the solver's options in (the Newton step passes 11112: true
// residual at every step, history on channel 11, trace on channel 12), the
// solver's result code out, which is also printed in words; INFO(2) is set
// to 0 to start. preconditioner: only "none" is valid; any other name stops
// the run before anything is written.
void qmr_driver(int n, std::span<double> x, int& iterations, double& tolerance, std::array<int, 4>& info,
                std::span<const double> rhs, std::string_view preconditioner);

// The same solve with the products of `a` in place of the Jacobian's.
void qmr_driver(const product& a, int n, std::span<double> x, int& iterations, double& tolerance,
                std::array<int, 4>& info, std::span<const double> rhs, std::string_view preconditioner);

} // namespace sq3::mod_qmr_driver
