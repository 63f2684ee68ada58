// Products of a matrix in the package format with a vector, and the inner
// products and norms of the package's Krylov solvers. itrans = 0 multiplies
// with the matrix, any other value with its transpose (for a Hermitian
// matrix: its complex conjugate). One pass over the stored upper entries
// serves both triangles.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>

namespace sq3::mod_amult {

using lin_equ_pcg::complex8;

void amult_r(int itrans, int n, std::span<const int> ja, std::span<const double> a, std::span<const double> x,
             std::span<double> y);
// No conjugation anywhere.
void amult_c(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
             std::span<const complex8> x, std::span<complex8> y);
// Hermitian, one copy of every pair.
void amult_h(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
             std::span<const complex8> x, std::span<complex8> y);

// Products with mixed real and complex operands, each y complex: a
// Hermitian or a complex matrix times a real x (amult_hr, amult_cr: the
// products of amult_h and amult_c with x of imaginary part 0), and a real
// matrix times a complex x in the pattern of amult_c (amult_rc: the diagonal
// first, y(i) beyond row n untouched).
void amult_hr(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
              std::span<const double> x, std::span<complex8> y);
void amult_cr(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
              std::span<const double> x, std::span<complex8> y);
void amult_rc(int itrans, int n, std::span<const int> ja, std::span<const double> a,
              std::span<const complex8> x, std::span<complex8> y);

// The same products, returning with them the inner product of w and y
// (rl2ip, cl2ip or hl2ip of w and y, bit for bit), summed as each y(i) is
// complete: the Krylov solvers save a pass over both vectors.
double amult_ip_r(int itrans, int n, std::span<const int> ja, std::span<const double> a,
                  std::span<const double> x, std::span<double> y, std::span<const double> w);
complex8 amult_ip_c(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
                    std::span<const complex8> x, std::span<complex8> y, std::span<const complex8> w);
complex8 amult_ip_h(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
                    std::span<const complex8> x, std::span<complex8> y, std::span<const complex8> w);

} // namespace sq3::mod_amult

namespace sq3::mod_norms {

using lin_equ_pcg::complex8;

// Sum of x(i) y(i) over the entries of y, in increasing order.
double rl2ip(std::span<const double> x, std::span<const double> y);
// Sum of x(i) y(i), i = 1..n, without conjugation.
complex8 cl2ip(int n, std::span<const complex8> x, std::span<const complex8> y);
// Sum of conj(x(i)) y(i) over the entries of y.
complex8 hl2ip(std::span<const complex8> x, std::span<const complex8> y);
// Euclidean norms of x(1..n).
double rl2nrm(int n, std::span<const double> x);
double cl2nrm(int n, std::span<const complex8> x);
// The square of one component as the norms add it.
inline double square_of(double v) {
    return v * v;
}
inline double square_of(const complex8& v) {
    return v.real() * v.real() + v.imag() * v.imag();
}
// The norm of x(1..n) given s, the sum of square_of(x(i)) in increasing
// order: the result of rl2nrm or cl2nrm bit for bit, without their first
// pass over x (a kernel that writes x forms s on the way).
double rl2nrm_of_sum(int n, std::span<const double> x, double s);
double cl2nrm_of_sum(int n, std::span<const complex8> x, double s);

} // namespace sq3::mod_norms
