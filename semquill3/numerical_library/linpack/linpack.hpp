// The three factorisations the look-ahead QMR solver takes from the classic
// linear-algebra subroutine set that has no package here: singular values,
// a QR factorisation without pivoting and its least-squares solve. They are
// written on LAPACK. Matrices are column-major with a leading dimension, as
// in Fortran.
//
// The QR factors are LAPACK's (R on and above the diagonal, the Householder
// vectors below it, their scalar factors in qraux): dqrdc and dqrsl work as a
// pair and the layout is not meant to be read by anything else.
#pragma once

namespace sq3::linpack {

// Singular values of the n x p matrix x (overwritten), in decreasing order,
// into s (min(n, p) entries); no singular vectors. Returns 0 on success,
// otherwise a positive code (the number of superdiagonals that did not
// converge, or min(n, p) + 1 for a failure of another kind, e.g. a value in x
// that is not a number or no workspace); then s is not reliable.
int dsvdc(double* x, int ldx, int n, int p, double* s);

// QR factorisation of the n x p matrix x (n >= p >= 1) without pivoting;
// qraux receives p entries. Returns 0, or a positive code when the
// arguments are invalid or workspace could not be had.
int dqrdc(double* x, int ldx, int n, int p, double* qraux);

// With the factors of dqrdc and the first k (<= p) columns: the
// least-squares coefficients b (k entries) of min ||y - X b||, y of n
// entries, not changed. Returns 0, or the index (1-based) of the first zero
// diagonal entry of R, or k + 1 when the solve failed otherwise.
int dqrsl_coefficients(const double* x, int ldx, int n, int k, const double* qraux, const double* y,
                       double* b);

} // namespace sq3::linpack
