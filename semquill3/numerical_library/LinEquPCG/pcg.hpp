// Entry of the preconditioned conjugate-gradient package: solves one sparse
// system A x = b given in the program's row-indexed storage (ija, sa; sa(n+1)
// the symmetry flag, 0 symmetric or Hermitian, 1 nonsymmetric). It converts
// the storage, orders the unknowns by minimum degree, permutes the matrix,
// builds the incomplete-LU factor, runs the composite-step CG (symmetric,
// diagonal, Hermitian) or BiCG (nonsymmetric) and returns everything in the
// caller's numbering.
//
// Each branch (real, complex) keeps its set-up between calls: with
// newpattern = 0 a call on the same pattern only permutes the new values
// with the kept ordering and refactors on the kept fill, which gives the
// same factor bit for bit as a full set-up of the same values. One solve at
// a time per branch.
//
// maxit: the step limit in, the iterations made out (0 or less: no solve, x
// = 0 and b unchanged). tol: relative residual wanted in, reached out.
// ierr: 0 solved; otherwise the solver's status or the row of a zero pivot
// of the same-pattern refactorisation (then x = 0, b unchanged, and the next
// call makes a full set-up).
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>
#include <vector>

namespace sq3::mod_pcg {

using lin_equ_pcg::complex8;

void pcgija_real(int& newpattern, int n, int itrans, std::span<const int> ija, std::span<const double> sa,
                 std::span<double> x, std::span<double> b, int maxfil, int& maxit, double& tol, int& ierr);
// hermitian_l: the Hermitian routines, which need the flag 0 (a positive flag
// is reset in sa and refused by the factorisation).
void pcgija_complex(int& newpattern, int n, bool hermitian_l, int itrans, std::span<const int> ija,
                    std::span<complex8> sa, std::span<complex8> x, std::span<complex8> b, int maxfil,
                    int& maxit, double& tol, int& ierr);

// The same on a matrix already in the package format; ja and a are permuted
// during the call and restored on return.
void pcg_real(int& newpattern, int n, int itrans, std::span<int> ja, std::span<double> a, std::span<double> x,
              std::span<double> b, int maxfil, int& maxit, double& tol, int& ierr);
void pcg_complex(int& newpattern, int n, bool hermitian_l, int itrans, std::span<int> ja,
                 std::span<complex8> a, std::span<complex8> x, std::span<complex8> b, int maxfil, int& maxit,
                 double& tol, int& ierr);

// y(perm(i)) = src(i), i = 1..n.
void scater(int n, std::span<double> y, std::span<const int> perm, std::span<const double> src);
void cscater(int n, std::span<complex8> y, std::span<const int> perm, std::span<const complex8> src);

// The kept set-up of one branch.
template <class T> struct branch_state {
    std::vector<int> ja;
    std::vector<T> a;
    std::vector<int> ip, ju;
    std::vector<T> u;
    int lenju = -1; // length of ju after the last full set-up; -1 none yet
    // Identity of the last full set-up, unique over the run (reset keeps the
    // count going): a caller that keeps a set-up across calls sees from it
    // whether the branch still holds its own.
    long long setup_id = 0;
};
const branch_state<double>& real_branch();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_pcg
