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

} // namespace sq3::mod_norms
