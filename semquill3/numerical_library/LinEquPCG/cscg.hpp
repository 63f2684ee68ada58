// Composite-step conjugate gradient (symmetric, complex symmetric and
// Hermitian matrices) and composite-step bi-conjugate gradient (nonsymmetric
// matrices) with the package's incomplete-LU preconditioner. Each iteration
// forms the next direction as well and takes a composite step along both
// when the plain step would raise the residual norm and the composite one
// would end below it.
//
// Arguments: n; maxit (step limit in, iterations made out); tol (relative
// residual wanted in, the last measure out); itrans (0 the matrix, else its
// transpose); ja, a the matrix; ju, u the factor; x the solution (started
// from 0); b the right-hand side in, the residual out; ierr 0 converged,
// otherwise the step count (at least 1) of a solve that stopped at the step
// limit above the tolerance or met a value that is not finite.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>

namespace sq3::mod_cscg {

using lin_equ_pcg::complex8;

void cscg_r(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
            std::span<const double> a, std::span<const double> u, std::span<double> x, std::span<double> b,
            int& ierr);
void cscg_c(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
            std::span<const complex8> a, std::span<const complex8> u, std::span<complex8> x,
            std::span<complex8> b, int& ierr);
void cscg_h(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
            std::span<const complex8> a, std::span<const complex8> u, std::span<complex8> x,
            std::span<complex8> b, int& ierr);
void csbcg_r(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
             std::span<const double> a, std::span<const double> u, std::span<double> x, std::span<double> b,
             int& ierr);
void csbcg_c(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
             std::span<const complex8> a, std::span<const complex8> u, std::span<complex8> x,
             std::span<complex8> b, int& ierr);

// The norm of sigma eta r - rho eta apr - sigma theta azr, without division.
double r2x2nrm(int n, double rho, double theta, double sigma, double eta, std::span<const double> r,
               std::span<const double> apr, std::span<const double> azr);
double c2x2nrm(int n, complex8 rho, complex8 theta, complex8 sigma, complex8 eta, std::span<const complex8> r,
               std::span<const complex8> apr, std::span<const complex8> azr);

} // namespace sq3::mod_cscg
