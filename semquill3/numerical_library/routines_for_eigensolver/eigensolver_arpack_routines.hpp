// Callbacks of the ARPACK and Chebyshev-filtered Arnoldi drivers on the
// sparse store: the products with the symmetrically scaled operator D A D
// (D = diag(scalev)) of real or complex matrix id, and the shift-invert
// solves (A - sigma I) y = x by preconditioned conjugate gradients on the
// matrix the caller has shifted in place. The solves take the caller's
// sparse id (bound by the caller), so every stored matrix can be solved.
#pragma once

#include <complex>
#include <span>

namespace sq3::eigensolver_arpack_routines {

using cplx = std::complex<double>;

// y = D A D x with the real symmetric matrix id (upper triangle stored).
void matvec_sg_arpack(int ndim, std::span<const double> scalev, std::span<const double> x, int id,
                      std::span<double> y);
// y = D A D x with the complex Hermitian matrix id.
void matvec_magnsg_arpack(int ndim, std::span<const double> scalev, std::span<const cplx> x, int id,
                          std::span<cplx> y);

// (matrix id) y = x from the start vector y, at most 1000 iterations to the
// relative residual resid_lin_eq; ierr is the solver's status. Writes the
// residual reached. maxfil: fill factor of the incomplete factorisation.
void lin_equation_solver_arnoldi_r(int id, int ndim, std::span<double> y, std::span<const double> x,
                                   double resid_lin_eq, int& ierr, int maxfil);
void lin_equation_solver_arnoldi_c(int id, int ndim, std::span<cplx> y, std::span<const cplx> x,
                                   double resid_lin_eq, int& ierr, int maxfil);

} // namespace sq3::eigensolver_arpack_routines
