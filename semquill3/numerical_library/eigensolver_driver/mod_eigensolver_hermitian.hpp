// The "it_jam" eigensolver: the nev lowest eigenpairs of a Hermitian (or
// real symmetric) operator H of order n that is seen only through three
// callbacks, y = H x, z = K g (preconditioner) and r = <x, y>.
//
// One outer iteration is a sweep over the states followed by a Rayleigh-Ritz
// step. In the sweep each state j in turn takes up to itsub_max steps of
// preconditioned conjugate-gradient minimisation of its Rayleigh quotient;
// each step minimises the quotient exactly in the plane of the state and
// its search direction, which is kept orthogonal to the other states. Then
// H is projected onto the nev states, the small matrix is diagonalised
// (LAPACK zheev / dsyev, not called for nev = 1) and the states are rotated
// onto its eigenvectors. The outer iterations end when no eigenvalue moves
// by more than eps_itere relative to the previous one, or after itere_max.
//
// psi is n x nev, column k the state of ev(k), ascending. With init_flag 0
// the start vectors are random (the same on every call); otherwise the
// columns of psi are the start vectors. notconv_flag is 0 when the outer
// test was met and 1 when itere_max outer iterations did not meet it; the
// caller reports that. A vanishing norm or gradient, or a failed dense
// solve, ends the run.
#pragma once

#include "numerical_library/farray.hpp"

#include <atomic>
#include <complex>
#include <functional>
#include <span>

namespace sq3::mod_eigensolver_hermitian {

using cplx = std::complex<double>;

// (n, scalev, x, y): y = H x.
template <class T>
using matvec_callback = std::function<void(int, std::span<const double>, std::span<const T>, std::span<T>)>;
// (n, g, z): z = K g, g unchanged.
template <class T> using precond_callback = std::function<void(int, std::span<const T>, std::span<T>)>;
// (n, x, y, r): r = sum conj(x_i) y_i.
template <class T>
using inner_callback = std::function<void(int, std::span<const T>, std::span<const T>, T&)>;

// The complex solver. On return itere_max holds the outer iterations done
// (when converged), itsub_max the inner steps of the last state treated,
// eps_itere and eps_itsub the last relative change, itsub_flag 1.
void eigensolver_hermitian(int n, int nev, std::span<double> ev, farray<cplx, 2>& psi, int init_flag,
                           int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
                           int& notconv_flag, int& itsub_flag, int print_flag, std::span<const double> scalev,
                           const matvec_callback<cplx>& matvec, const precond_callback<cplx>& precond,
                           const inner_callback<cplx>& inner);

// The real twin: itsub_max is left as given, and itsub_flag tells whether
// the last inner loop used all its steps (1) or ended on eps_itsub (0).
void eigensolver_realsym(int n, int nev, std::span<double> ev, farray<double, 2>& psi, int init_flag,
                         int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
                         int& notconv_flag, int& itsub_flag, int print_flag, std::span<const double> scalev,
                         const matvec_callback<double>& matvec, const precond_callback<double>& precond,
                         const inner_callback<double>& inner);

// The lowest value of H on the complement of the nev converged states psi
// (orthonormal columns, values ev): one state of the same solver on
// P H P + c psi psi^H, c beyond `top`, a bound of H's spectrum from above
// (its Gershgorin bound), so that no locked state competes with the rest.
// It tells whether the count nev cuts a degenerate level, which the block
// of nev states cannot. The run starts from the solver's own random start
// and searches within the complement. Returns false when that solve did
// not converge (value is then its last). With `residual` given it receives
// |P H x - value x| of that state x (|x| = 1, orthogonal to psi): the
// residual of the problem on the complement.
bool lowest_beyond(int n, int nev, std::span<const double> ev, const farray<cplx, 2>& psi, int itere_max,
                   int itsub_max, double eps_itere, double eps_itsub, std::span<const double> scalev,
                   const matvec_callback<cplx>& matvec, const precond_callback<cplx>& precond,
                   const inner_callback<cplx>& inner, double top, double& value, double* residual = nullptr);
// |H x - value x| / |x| of the state x (n entries).
double residual_norm(int n, std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                     std::span<const cplx> x, double value);

// Number of dense Rayleigh-Ritz solves made since program start (the tests
// read it to see that nev = 1 needs none), on every thread.
extern std::atomic<long long> rayleigh_ritz_solves;

} // namespace sq3::mod_eigensolver_hermitian
