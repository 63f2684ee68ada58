// Preconditioned BiCGSTAB for a real, in general nonsymmetric system A x = b
// in reverse-communication form. As with the conjugate gradient of
// cg_templates, the solver never sees A or the preconditioner M: the caller
// passes a product y := scalar1 A x + scalar2 y and a solve of M x = b. The
// step `bicgstabrevcom` keeps the iteration state between calls and returns
// requests that the driver `bicgstab_modified` carries out. Every solve that
// passes the argument checks ends with the line
// "BICGSTAB_modified: Number of matrix-vector products = " and the count.
//
// Result codes: 0 converged; 1 iteration limit reached; -1 n < 0; -2 n = 0;
// -3 iteration limit <= 0 (these three return at once, nothing changed);
// -10 breakdown |rtld . r| < 2^-104; -11 breakdown |omega| < 2^-104 or
// t . t = 0 (A M^-1 s vanished while s did not).
//
// All tests of the residual are relative to ||b|| (taken as 1 when below
// 2^-52), so a small right-hand side never ends a solve with a relative
// residual above the tolerance.
//
// One solve at a time: the step's record is shared by all calls, so a solve
// must not be started from inside matvec or psolve.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/templates/cg_templates.hpp"

#include <span>
#include <vector>

namespace sq3::bicg_templates {

using cg_templates::matvec_procedure;
using cg_templates::psolve_procedure;

inline constexpr int info_rho_breakdown = -10;
inline constexpr int info_omega_breakdown = -11;

// Solves A x = b. iter: iteration limit in, the iteration that ended the
// solve out; resid: tolerance in, last relative residual out.
void bicgstab_modified(int n, std::vector<double>& xv, int& iter, double& resid, int& info,
                       std::span<const double> bv, const matvec_procedure& matvec,
                       const psolve_procedure& psolve);

// The step: ijob = 1 starts a solve, 2 resumes it. Returns the request in
// ijob (1 product of columns col1, col2; 2 preconditioner solve col1 :=
// M^-1 col2; 3 product with xv into col2; 4 convergence test on col1; -1
// finished), with the product's scalars. workm holds n rows by 7 columns.
void bicgstabrevcom(std::span<const double> bv, std::span<double> xv, farray<double, 2>& workm, int& iter,
                    double& resid, int& info, int& col1, int& col2, double& scalar1, double& scalar2,
                    int& ijob);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::bicg_templates
