// The dense Hermitian (real symmetric) eigensolver behind Array::symDiagonalize: LAPACK's relatively robust
// representations driver (dsyevr, zheevr) or the bisection driver (dsyevx, zheevx) on the lower triangle of
// an n x n column-major matrix. Workspaces are sized by LAPACK's own size query.
#pragma once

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

} // namespace semquill
