// Reductions over one or two contiguous vectors (stride 1) of the four floating kinds: the BLAS level-1
// norms, absolute sums and dot products, sums and products, extreme moduli, distances and weighted dots.
// Suffixes: _r double, _r4 float, _c complex8, _c4 complex4; a second suffix names the kind of the second
// vector (i: 32-bit int). The results are returned; n <= 0 gives the empty reduction (0, or 1 for products).
// dot_r and dot_c live in numerics/vector_ops.hpp.
#pragma once

#include "numerics/blas_types.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

// Sum of |Re x(i)| + |Im x(i)|, or of |x(i)|; the single-precision results are widened.
double asum_c(const int& n, const complex8* x);
double asum_c4(const int& n, const complex4* x);
double asum_r(const int& n, const double* x);
double asum_r4(const int& n, const float* x);

// Euclidean norms; the single-precision results are widened.
double norm_c(const int& n, const complex8* x);
double norm_c4(const int& n, const complex4* x);
double norm_r(const int& n, const double* x);
double norm_r4(const int& n, const float* x);

// Dot products: the conjugating (sum conj(x) y) and the plain (sum x y) forms; dot_r4 stays in single
// precision.
complex4 dot_c4(const int& n, const complex4* x, const complex4* y);
complex8 dotu_c(const int& n, const complex8* x, const complex8* y);
complex4 dotu_c4(const int& n, const complex4* x, const complex4* y);
float dot_r4(const int& n, const float* x, const float* y);

// Sum (0 when empty) and product (1 when empty) of the elements.
complex8 sum_c(const int& n, const complex8* x);
complex4 sum_c4(const int& n, const complex4* x);
complex8 prod_c(const int& n, const complex8* x);
complex4 prod_c4(const int& n, const complex4* x);

// Smallest and largest modulus; both are 0 for an empty vector. The single-precision forms round each
// modulus to single precision and widen the extremum.
double minabs_c(const int& n, const complex8* x);
double minabs_c4(const int& n, const complex4* x);
double maxabs_c(const int& n, const complex8* x);
double maxabs_c4(const int& n, const complex4* x);

// Distances between x and y: sum of |Re d| + |Im d|, Euclidean, and largest |d| with d = x(i) - y(i).
double dist1_c(const int& n, const complex8* x, const complex8* y);
double dist1_c4(const int& n, const complex4* x, const complex4* y);
double dist2_c(const int& n, const complex8* x, const complex8* y);
double dist2_c4(const int& n, const complex4* x, const complex4* y);
double distmax_c(const int& n, const complex8* x, const complex8* y);
double distmax_c4(const int& n, const complex4* x, const complex4* y);

// Weighted dot products: sum over i of conj(x(i)) w(i) y(i) (wdot) or x(i) w(i) y(i) (wdotu); w has the kind
// of x, an int y is converted to the real kind of x.
complex8 wdot_c(const int& n, const complex8* x, const complex8* y, const complex8* w);
complex8 wdot_cr(const int& n, const complex8* x, const double* y, const complex8* w);
complex8 wdot_ci(const int& n, const complex8* x, const int* y, const complex8* w);
complex4 wdot_c4(const int& n, const complex4* x, const complex4* y, const complex4* w);
complex4 wdot_c4r4(const int& n, const complex4* x, const float* y, const complex4* w);
complex4 wdot_c4i(const int& n, const complex4* x, const int* y, const complex4* w);
complex8 wdotu_c(const int& n, const complex8* x, const complex8* y, const complex8* w);
complex8 wdotu_cr(const int& n, const complex8* x, const double* y, const complex8* w);
complex8 wdotu_ci(const int& n, const complex8* x, const int* y, const complex8* w);
complex4 wdotu_c4(const int& n, const complex4* x, const complex4* y, const complex4* w);
complex4 wdotu_c4r4(const int& n, const complex4* x, const float* y, const complex4* w);
complex4 wdotu_c4i(const int& n, const complex4* x, const int* y, const complex4* w);
double wdot_r(const int& n, const double* x, const double* y, const double* w);
float wdot_r4(const int& n, const float* x, const float* y, const float* w);
complex8 wdot_rc(const int& n, const double* x, const complex8* y, const double* w);
complex4 wdot_r4c4(const int& n, const float* x, const complex4* y, const float* w);

} // namespace semquill
