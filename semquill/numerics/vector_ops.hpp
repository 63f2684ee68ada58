// Elementwise operations on contiguous vectors (stride 1) of the five element kinds, named by target and
// source: c8 complex8, c4 complex4, r8 double, r4 float, i4 32-bit int. Every argument is passed by
// reference; the common form is (n, x, y) with y the target, overwritten or updated in place; n <= 0 changes
// nothing.
//
// set: y = x; add: y = y + x; sub: y = y - x; mul: y = x y; div: y = y / x; conj: y = conj(x);
// conjmul: y = conj(x) y; re/im: y = real or imaginary part of x; axpy: y = y + a x; swap exchanges x and y.
//
// A real source added to or subtracted from a complex target changes only the real parts; a real source that
// multiplies or divides a complex target scales both parts; a real or int source assigned to a complex target
// gives imaginary parts 0. A float or int source with a double target is widened first; a double source with
// a complex4 target is combined in double precision and rounded; complex4 by complex4 products are formed in
// single precision, complex4 quotients in double. Quotients y/x are (xr yr + xi yi, xr yi - xi yr) times
// 1/|x|^2, that factor formed once per element; no element is tested, so a zero divisor gives IEEE infinities
// or NaNs. Copies, same-kind additions and subtractions, swaps and same-kind axpy go to BLAS.
#pragma once

#include "numerics/blas_types.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

// Reductions and fills used by the arrays and the solvers.
double dot_r(const int& n, const double* x, const double* y);
// Sum of conj(x(i)) y(i).
complex8 dot_c(const int& n, const complex8* x, const complex8* y);
void fill_r(const int& n, const double& value, double* vector);
void conj_inplace_c8(const int& n, complex8* a);
void conj_inplace_c4(const int& n, complex4* a);

#define SQ_VOP(name, Y, X) void name(const int& n, const X* x, Y* y);

// Complex8 target.
SQ_VOP(vset_c8_c8, complex8, complex8)
SQ_VOP(vadd_c8_c8, complex8, complex8)
SQ_VOP(vsub_c8_c8, complex8, complex8)
SQ_VOP(vmul_c8_c8, complex8, complex8)
SQ_VOP(vdiv_c8_c8, complex8, complex8)
SQ_VOP(vconj_c8_c8, complex8, complex8)
SQ_VOP(vconjmul_c8_c8, complex8, complex8)
SQ_VOP(vset_c8_c4, complex8, complex4)
SQ_VOP(vadd_c8_c4, complex8, complex4)
SQ_VOP(vsub_c8_c4, complex8, complex4)
SQ_VOP(vmul_c8_c4, complex8, complex4)
SQ_VOP(vdiv_c8_c4, complex8, complex4)
SQ_VOP(vconj_c8_c4, complex8, complex4)
SQ_VOP(vconjmul_c8_c4, complex8, complex4)
SQ_VOP(vset_c8_r8, complex8, double)
SQ_VOP(vadd_c8_r8, complex8, double)
SQ_VOP(vsub_c8_r8, complex8, double)
SQ_VOP(vmul_c8_r8, complex8, double)
SQ_VOP(vdiv_c8_r8, complex8, double)
SQ_VOP(vset_c8_r4, complex8, float)
SQ_VOP(vadd_c8_r4, complex8, float)
SQ_VOP(vsub_c8_r4, complex8, float)
SQ_VOP(vmul_c8_r4, complex8, float)
SQ_VOP(vdiv_c8_r4, complex8, float)
SQ_VOP(vset_c8_i4, complex8, int)
SQ_VOP(vadd_c8_i4, complex8, int)
SQ_VOP(vsub_c8_i4, complex8, int)
SQ_VOP(vmul_c8_i4, complex8, int)
SQ_VOP(vdiv_c8_i4, complex8, int)

// Complex4 target.
SQ_VOP(vset_c4_c8, complex4, complex8)
SQ_VOP(vadd_c4_c8, complex4, complex8)
SQ_VOP(vsub_c4_c8, complex4, complex8)
SQ_VOP(vmul_c4_c8, complex4, complex8)
SQ_VOP(vdiv_c4_c8, complex4, complex8)
SQ_VOP(vconj_c4_c8, complex4, complex8)
SQ_VOP(vconjmul_c4_c8, complex4, complex8)
SQ_VOP(vset_c4_c4, complex4, complex4)
SQ_VOP(vadd_c4_c4, complex4, complex4)
SQ_VOP(vsub_c4_c4, complex4, complex4)
SQ_VOP(vmul_c4_c4, complex4, complex4)
SQ_VOP(vdiv_c4_c4, complex4, complex4)
SQ_VOP(vconj_c4_c4, complex4, complex4)
SQ_VOP(vconjmul_c4_c4, complex4, complex4)
SQ_VOP(vset_c4_r8, complex4, double)
SQ_VOP(vadd_c4_r8, complex4, double)
SQ_VOP(vsub_c4_r8, complex4, double)
SQ_VOP(vmul_c4_r8, complex4, double)
SQ_VOP(vdiv_c4_r8, complex4, double)
SQ_VOP(vset_c4_r4, complex4, float)
SQ_VOP(vadd_c4_r4, complex4, float)
SQ_VOP(vsub_c4_r4, complex4, float)
SQ_VOP(vmul_c4_r4, complex4, float)
SQ_VOP(vdiv_c4_r4, complex4, float)
SQ_VOP(vset_c4_i4, complex4, int)
SQ_VOP(vadd_c4_i4, complex4, int)
SQ_VOP(vsub_c4_i4, complex4, int)
SQ_VOP(vmul_c4_i4, complex4, int)
SQ_VOP(vdiv_c4_i4, complex4, int)

// Real targets.
SQ_VOP(vset_r8_r8, double, double)
SQ_VOP(vadd_r8_r8, double, double)
SQ_VOP(vsub_r8_r8, double, double)
SQ_VOP(vmul_r8_r8, double, double)
SQ_VOP(vre_r8_c8, double, complex8)
SQ_VOP(vim_r8_c8, double, complex8)
SQ_VOP(vre_r8_c4, double, complex4)
SQ_VOP(vim_r8_c4, double, complex4)
SQ_VOP(vset_r4_r4, float, float)
SQ_VOP(vadd_r4_r4, float, float)
SQ_VOP(vsub_r4_r4, float, float)
SQ_VOP(vmul_r4_r4, float, float)
SQ_VOP(vre_r4_c8, float, complex8)
SQ_VOP(vim_r4_c8, float, complex8)
SQ_VOP(vre_r4_c4, float, complex4)
SQ_VOP(vim_r4_c4, float, complex4)

#undef SQ_VOP

// y = y + a x.
void vaxpy_c8_c8c8(const int& n, const complex8& a, const complex8* x, complex8* y);
void vaxpy_c8_c8r8(const int& n, const complex8& a, const double* x, complex8* y);
void vaxpy_c8_r8c8(const int& n, const double& a, const complex8* x, complex8* y);
void vaxpy_c8_r8r8(const int& n, const double& a, const double* x, complex8* y);
void vaxpy_c4_c4c4(const int& n, const complex4& a, const complex4* x, complex4* y);
void vaxpy_c4_c4r4(const int& n, const complex4& a, const float* x, complex4* y);
void vaxpy_c4_r4c4(const int& n, const float& a, const complex4* x, complex4* y);
void vaxpy_c4_r4r4(const int& n, const float& a, const float* x, complex4* y);
void vaxpy_r8_r8r8(const int& n, const double& a, const double* x, double* y);
void vaxpy_r4_r4r4(const int& n, const float& a, const float* x, float* y);

// Exchange x and y.
void vswap_c8(const int& n, complex8* x, complex8* y);
void vswap_c4(const int& n, complex4* x, complex4* y);
void vswap_r8(const int& n, double* x, double* y);
void vswap_r4(const int& n, float* x, float* y);

// Identity preconditioners with the solver callback signature: three pass-through values (ignored), n, the
// input vector, the output vector (a copy of the input).
void precond_none_r8(void* const& p1, void* const& p2, void* const& p3, const int& n, const double* x,
                     double* y);
void precond_none_c8(void* const& p1, void* const& p2, void* const& p3, const int& n, const complex8* x,
                     complex8* y);

} // namespace semquill
