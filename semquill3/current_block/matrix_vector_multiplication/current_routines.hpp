// Products with the current matrices for the iterative solvers: the
// current-block matrix of module current (coordinate list plus diagonal,
// each stored element applied in both directions) and its diagonal
// preconditioner. Calling form of the solvers: y := alpha A x + beta y (y
// not read when beta is exactly 0); x := M^-1 b.
//
// Not part of this build: a call ends the run.
#pragma once

#include <span>

namespace sq3::current_routines {

[[noreturn]] void current_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y);
[[noreturn]] void psolve_jac_current(std::span<double> x, std::span<const double> b);

} // namespace sq3::current_routines
