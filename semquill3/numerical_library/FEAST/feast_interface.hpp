// The program's contour-integral eigensolver for the eigenpairs of a real
// symmetric or complex Hermitian matrix A (right-hand matrix B, the identity
// in the dense drivers) whose eigenvalues lie in a search interval
// [Emin, Emax] [eV].
//
// Method: the spectral projector onto the interval is the contour integral
// (1/2 pi i) ∮ (z B - A)^-1 B dz over the circle with the interval as its
// diameter. It is approximated by Gauss-Legendre quadrature with fpm(2) nodes
// on the upper half circle; the lower half follows by conjugation (a real
// problem takes the real part, a Hermitian one solves with the conjugate
// transpose at each node). Applied to a subspace of M0 vectors it gives a
// filtered basis Q; the Rayleigh-Ritz step on (Q^H A Q, Q^H B Q) yields the
// Ritz pairs, which start the next pass. The passes stop when the sum of the
// Ritz values inside the interval (the trace) changes by less than
// 10^-fpm(3) relative to max(|Emin|, |Emax|), or after fpm(4) refinement
// loops.
//
// The engine never sees A: it asks its caller by reverse communication, ijob
// on return telling what to do before the next call:
//    10  factorise Ze B - A            11  solve (Ze B - A) Y = workc in place
//    20  factorise (Ze B - A)^H        21  solve (Ze B - A)^H Y = workc in place
//    30  work = A X (all M0 columns)   40  work = B X (all M0 columns)
//     0  finished: info, M, E, X, res and epsout hold the result.
// The caller starts with ijob = -1. Requests 20 and 21 come only from the
// Hermitian engine. The engine keeps its position between calls in the
// reserved entries fpm(101..110), so concurrent solves with their own fpm do
// not meet.
//
// Arrays are column-major with N rows: work and workc N x M0, X N x M0,
// Aq and Sq M0 x M0 (scratch of the Rayleigh-Ritz step), E and res M0.
// On return the M eigenpairs inside the interval come first, ascending.
//
// info: 0 success; 1 no eigenvalue in the interval; 2 no convergence within
// fpm(4) loops; 3 the subspace is too small (M0 < M), told after the first
// pass whose M0 Ritz values all lie inside; 200 Emin >= Emax; 201
// M0 <= 0 or M0 > N; 202 N <= 0; 100 + i a parameter fpm(i) out of range;
// -1 a workspace too small; -2 the inner linear solve failed; -3 the reduced
// eigenproblem failed (B not positive definite on the subspace).
#pragma once

#include <array>
#include <complex>
#include <span>

namespace sq3::feast {

using cplx = std::complex<double>;

// The 128 integer parameters of a run: fpm(i) is fpm[i - 1].
using fpm_array = std::array<int, 128>;

// Default parameters: fpm(1) = 0 (no run-time comments), fpm(2) = 8
// contour points, fpm(3) = 12 (trace tolerance 1e-12), fpm(4) = 20
// refinement loops; every other entry 0.
void feastinit(fpm_array& fpm);

// One step of the real symmetric engine (work real, workc complex).
void dfeast_rci(int& ijob, int N, cplx& Ze, std::span<double> work, std::span<cplx> workc,
                std::span<double> Aq, std::span<double> Sq, fpm_array& fpm, double& epsout, int& loop,
                double Emin, double Emax, int M0, std::span<double> E, std::span<double> X, int& M,
                std::span<double> res, int& info);

// Dense drivers: A is N x N with leading dimension LDA, of which the
// triangle UPLO ('U' or 'L') is read; B is the identity. They serve the
// requests of the engine with LU factorisations of the shifted matrix (one
// per contour point, kept over the refinement loops).
void dfeast_dst(char UPLO, int N, std::span<const double> A, int LDA, fpm_array& fpm, double& epsout,
                int& loop, double Emin, double Emax, int M0, std::span<double> E, std::span<double> X, int& M,
                std::span<double> res, int& info);
void zfeast_dst(char UPLO, int N, std::span<const cplx> A, int LDA, fpm_array& fpm, double& epsout, int& loop,
                double Emin, double Emax, int M0, std::span<double> E, std::span<cplx> X, int& M,
                std::span<double> res, int& info);

} // namespace sq3::feast
