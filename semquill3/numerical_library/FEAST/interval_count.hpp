// The number of eigenvalues of a Hermitian (or real symmetric) matrix in an
// interval, without solving for them: the count that sizes the subspace of
// the contour-integral solver before it starts.
//
// The matrix is given dense (N x N, column-major, leading dimension lda; the
// upper triangle is read) but is a discretised operator with few nonzero
// entries per row. Its nodes are reordered by reverse Cuthill-McKee, which
// gives a band of width w; the band is reduced to a real tridiagonal matrix
// T by a unitary similarity (LAPACK's band reduction, N w^2 operations), and
// the number of eigenvalues below x is the number of negative pivots of the
// LDL^T factorisation of T - x (the Sturm count, Sylvester's law of
// inertia), N operations per end.
#pragma once

#include <complex>
#include <span>

namespace sq3::feast {

// The numbers of eigenvalues below Emin and up to Emax: those in
// [Emin, Emax] are the eigenvalues below + 1 .. up_to, counted from 1 at
// the lowest.
struct interval_count {
    int below = 0, up_to = 0;
    int inside() const { return up_to - below; }
};
interval_count eigenvalues_in(int N, std::span<const std::complex<double>> A, int lda, double Emin,
                              double Emax);
interval_count eigenvalues_in(int N, std::span<const double> A, int lda, double Emin, double Emax);

// The number of negative pivots of T - x for the tridiagonal T with
// diagonal d(1..n) and off-diagonal e(1..n-1): the eigenvalues of T below x.
int eigenvalues_below(std::span<const double> d, std::span<const double> e, double x);

} // namespace sq3::feast
