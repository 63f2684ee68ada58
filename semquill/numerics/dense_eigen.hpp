// The dense Hermitian (real symmetric) eigensolver behind Array::symDiagonalize: LAPACK's relatively robust
// representations driver (dsyevr, zheevr) or the bisection driver (dsyevx, zheevx) on the lower triangle of
// an n x n column-major matrix. Workspaces are sized by LAPACK's own size query.
#pragma once

#include <vector>

#include "numerics/scalar.hpp"

namespace semquill {

// The LAPACK range for eigenvalues lo..hi of n: 'A' for all of them, 'I' for an index interval.
char eigenRange(int n, int lo, int hi);

// Eigenvalues lo..hi (1-based, ascending) into values (room for n) and their eigenvectors into Z (n rows, at
// least hi - lo + 1 columns); A's lower triangle is destroyed. Stops on a LAPACK failure and when fewer
// eigenvalues than asked were found; returns the count found.
int lapack_diagonalize(int n, double* A, int lo, int hi, double abstol, double* values, double* Z, bool rrr);
int lapack_diagonalize(int n, complex8* A, int lo, int hi, double abstol, double* values, complex8* Z,
                       bool rrr);

// All eigenvalues (no vectors) of many small Hermitian matrices of one order, one after another, with
// LAPACK's QR driver (zheev) on workspaces sized once by its size query, so that a loop over cells allocates
// nothing.
class HermitianEigenvalues {
  public:
    explicit HermitianEigenvalues(int n);
    int order() const { return n_; }
    // A: n x n column-major, its upper triangle read and destroyed; values: n eigenvalues, ascending. Stops
    // on a LAPACK failure.
    void solve(complex8* A, double* values);

  private:
    int n_;
    std::vector<complex8> work_;
    std::vector<double> rwork_;
};

} // namespace semquill
