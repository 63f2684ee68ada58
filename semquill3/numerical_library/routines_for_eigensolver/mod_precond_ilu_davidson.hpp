// The problem side of the Jacobi-Davidson eigensolver: the standard problem
// A x = lambda x for the sparse matrix of a given id (complex Hermitian or
// real symmetric, upper triangle stored, see the sparse store), scaled in
// place to D A D, with the Jacobi preconditioner 1 / (a_ii - target), and
// the operator callbacks the solver calls by name.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace sq3::mod_precond_ilu_davidson {

using cplx = std::complex<double>;

// 1 / (a_ii - target) for i = 1..n, of the last set-up. The preconditioner
// (these vectors and the set-up marks) exists once per
// thread: solves on different matrix ids may run on different threads at
// the same time, each setting up, applying and freeing its own.
extern thread_local std::vector<cplx> davidson_precond_jacv;
extern thread_local std::vector<double> davidson_precond_jacv_real;

// Scales matrix id of the complex (real) table in place to D A D, D = diag(d).
void transform_sparse_to_ilu(std::span<const double> d, int id);
void transform_sparse_to_ilu_real(std::span<const double> d, int id);

// (Re)fills the preconditioner from the stored diagonal of matrix id. A
// diagonal entry equal to the target gives the entry 1 (no scaling of that
// component) instead of a division by zero. `precon` and `precon_real`
// scale each entry by this diagonal on every matrix, whatever its band.
void setup_david_precond_jac_c(cplx target, int id);
void setup_david_precond_jac_r(double target, int id);

// Frees the preconditioner; freeing one that is not set up stops the run.
void dealloc_david_precond_jac();
void dealloc_david_precond_jac_real();

// The operator callbacks: y = A x (amul_real with the real matrix), y = x,
// and x := K^-1 x with the preconditioner above.
void amul(int id, int n, const cplx* x, cplx* y);
void amul_real(int id, int n, const cplx* x, cplx* y);
void bmul(int n, const cplx* x, cplx* y);
void bmul_real(int n, const cplx* x, cplx* y);
void precon(int n, cplx* x);
void precon_real(int n, cplx* x);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_precond_ilu_davidson
