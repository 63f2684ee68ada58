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

// The same windows of a Hermitian (or real symmetric) band matrix of half
// width kd, in O(n kd^2) per pair where the dense reduction costs O(n^3):
// the band is reduced to tridiagonal form without forming the
// transformation (zhbtrd, dsbtrd), bisection gives the eigenvalues of the
// window (dstebz), and inverse iteration on the band (an LU factorisation of
// A - w I per value, zgbtrf and zgbtrs or their real twins) gives their
// vectors, each orthogonalised against the earlier vectors of the window, so
// that a degenerate level (a Kramers pair) comes as an orthonormal basis of
// its space. A pair is accepted only when its residual |A z - w z| is small
// against |A| and the vectors of the window are orthonormal within 1e-12; a
// positive info otherwise, and the caller then takes the dense path.
template <class T> class banded {
  public:
    // The band of half width kd (0 <= kd < n) in upper band storage: row
    // kd + 1 + i - j of column j holds entry (i, j), i <= j; ld >= kd + 1
    // rows per column, the band read from the last kd + 1 of them.
    int reduce(int n, int kd, const T* band, int ld);
    // The band of half width kd of the n x n column-major matrix a; its
    // upper triangle is read, nothing beyond the band.
    int reduce_dense(int n, int kd, const T* a);

    int order() const { return n_; }
    int count_below(double x) const;
    int pairs(int il, int iu, double abstol, std::span<double> w, T* z, int ldz);

    // The tridiagonal matrix of a reduction, so that a later solve of the
    // same band (bit for bit) takes it in place of reducing the band again:
    // `take` copies the band as `reduce` does and takes the kept matrix.
    struct reduction {
        int n = 0, kd = 0;
        std::vector<double> d, e;
    };
    reduction kept() const { return {n_, kd_, d_, e_}; }
    void take(const reduction& r, const T* band, int ld);

  private:
    void copy_band(int n, int kd, const T* band, int ld);

    int n_ = 0, kd_ = 0;
    std::vector<T> band_, work_; // upper band storage, (kd + 1) x n
    std::vector<T> lu_;          // band LU storage, (3 kd + 1) x n
    std::vector<double> d_, e_;
};

// The half bandwidth of the n x n column-major matrix a: the largest j - i
// of a nonzero entry (i, j) of its upper triangle.
template <class T> int half_bandwidth(int n, const T* a);

// Whether the band solve of m pairs of an order-n matrix of half width kd
// costs less than the dense reduction: the band reduction and one band
// factorisation per pair, O(n kd^2) each, against O(n^3).
bool band_is_cheaper(int n, int kd, int m);

extern template class reduced<double>;
extern template class reduced<std::complex<double>>;
extern template class banded<double>;
extern template class banded<std::complex<double>>;

} // namespace sq3::hermitian_window
