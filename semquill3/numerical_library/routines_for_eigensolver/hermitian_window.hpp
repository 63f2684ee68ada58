// A window of eigenpairs of a dense Hermitian or real symmetric matrix
// through one reduction to tridiagonal form: Householder reduction (zhetrd,
// dsytrd), bisection for the eigenvalues of the window (dstebz), inverse
// iteration for their vectors (zstein, dstein) and the back-transformation
// with the reflectors (zunmtr, dormtr). That is the path of LAPACK's expert
// drivers for an index window; it costs the reduction (about 16/3 n^3 real
// operations for a complex matrix, 4/3 n^3 for a real one) and O(n m) per
// window of m pairs, where a driver of the whole spectrum also forms every
// eigenvector. Kept apart from the drivers so that one reduction serves
// several windows of one matrix, and so that a window can be chosen by an
// energy: count_below counts the eigenvalues below it on the tridiagonal
// matrix.
//
// Indices count from 1 at the lowest eigenvalue; matrices are column-major.
// Every call returns LAPACK's info (0 on success); a caller never takes the
// result of a failed call.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace sq3::hermitian_window {

template <class T> class reduced {
  public:
    // The n x n matrix to reduce is written into matrix() (its upper
    // triangle is read) and reduced by reduce(n); the reflectors take its
    // place. The storage is kept from one reduction to the next, so that the
    // solves of a k grid map no fresh pages.
    std::vector<T>& matrix() { return a_; }
    int reduce(int n);

    int order() const { return n_; }

    // The number of eigenvalues below x (a Sturm count on the tridiagonal
    // matrix; an eigenvalue within about u |T| of x may fall on either side).
    int count_below(double x) const;

    // Eigenpairs il .. iu (1 <= il <= iu <= n): w(1 .. iu-il+1) ascending,
    // column j of z (leading dimension ldz >= n) the eigenvector of w(j),
    // unit in the 2-norm; with z null the eigenvalues only. abstol is the
    // bisection's absolute tolerance. A positive info counts the vectors
    // whose inverse iteration did not converge.
    int pairs(int il, int iu, double abstol, std::span<double> w, T* z, int ldz);

  private:
    int n_ = 0;
    std::vector<T> a_, tau_;
    std::vector<double> d_, e_;
};

extern template class reduced<double>;
extern template class reduced<std::complex<double>>;

} // namespace sq3::hermitian_window
