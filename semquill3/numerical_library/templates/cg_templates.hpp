// Preconditioned conjugate gradient for a real symmetric positive definite
// system A x = b in reverse-communication form. The solver never sees A or
// the preconditioner M: the caller passes a product y := scalar1 A x +
// scalar2 y and a solve of M x = b. The step `cgrevcom` keeps the iteration
// state between calls and returns requests (product, preconditioner solve,
// convergence test) that the driver `cg` carries out.
//
// Result codes of cg: 0 converged; 1 iteration limit reached without
// convergence; -1 n < 0; -2 n = 0; -3 iteration limit <= 0 (these three
// return at once, nothing changed); -4 breakdown (r . z vanished while the
// residual is not zero, which an indefinite preconditioner can cause).
#pragma once

#include "numerical_library/farray.hpp"

#include <functional>
#include <span>
#include <vector>

namespace sq3::cg_templates {

// y := scalar1 A x + scalar2 y; with scalar2 = 0 the old y must not matter.
using matvec_procedure =
    std::function<void(double scalar1, std::span<const double> x, double scalar2, std::span<double> y)>;
// Solves M x = b for x.
using psolve_procedure = std::function<void(std::span<double> x, std::span<const double> b)>;

inline constexpr int info_breakdown = -4;

// Solves A x = b. iter: iteration limit in, iterations used out; resid:
// tolerance on ||r|| / ||b|| in, last relative residual out.
void cg(int n, std::vector<double>& xv, int& iter, double& resid, int& info, std::span<const double> bv,
        const matvec_procedure& matvec, const psolve_procedure& psolve);

// q := A p; returns p . q, summed over the entries in their order.
using product_dot_procedure = std::function<double(std::span<const double> p, std::span<double> q)>;

// cg with the diagonal preconditioner M = diag(d), the same iterates, counts,
// results and messages, bit for bit, in fewer passes over the vectors: the
// preconditioner's solve and its product r . z, and the norm of the
// residual, are formed while the residual is updated, and p . A p while A p
// is formed (product_dot, which must give what matvec(1, p, 0, q) and the
// sum of p_i q_i in their order give). matvec serves the residual of a
// nonzero start.
void cg_diagonal(int n, std::vector<double>& xv, int& iter, double& resid, int& info,
                 std::span<const double> bv, const matvec_procedure& matvec,
                 const product_dot_procedure& product_dot, std::span<const double> d);

// The step: ijob = 1 starts a solve, 2 resumes it. Returns the request in
// ijob (1 product of columns col1, col2; 2 preconditioner solve col1 :=
// M^-1 col2; 3 product with xv into col2; 4 convergence test on col1; -1
// finished), with the product's scalars.
void cgrevcom(std::span<const double> bv, std::span<double> xv, farray<double, 2>& workm, int& iter,
              double& resid, int& info, int& col1, int& col2, double& scalar1, double& scalar2, int& ijob);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::cg_templates
