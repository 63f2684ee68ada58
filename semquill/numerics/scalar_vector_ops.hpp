// A vector and one scalar, for the four floating types (z double complex, c single complex, d double,
// s single): set every element to the scalar, add it, scale by it (BLAS), and the complex vector with a real
// scalar (add to the real parts, scale). Also in-place conjugation and squaring of complex vectors. Every
// argument by reference; n <= 0 changes nothing.
#pragma once

#include "numerics/blas_types.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

#define SQ_VEC_SCALAR(suffix, V, S)                                                                          \
    void vec_set_##suffix(const int& n, const S& s, V* v);                                                   \
    void vec_add_##suffix(const int& n, const S& s, V* v);                                                   \
    void vec_scale_##suffix(const int& n, const S& s, V* v);
SQ_VEC_SCALAR(z, complex8, complex8)
SQ_VEC_SCALAR(c, complex4, complex4)
SQ_VEC_SCALAR(d, double, double)
SQ_VEC_SCALAR(s, float, float)
#undef SQ_VEC_SCALAR

void vec_add_zd(const int& n, const double& s, complex8* v);
void vec_scale_zd(const int& n, const double& s, complex8* v);
void vec_add_cs(const int& n, const float& s, complex4* v);
void vec_scale_cs(const int& n, const float& s, complex4* v);

void vec_conj_z(const int& n, complex8* v);
void vec_conj_c(const int& n, complex4* v);
// v(i) := v(i)^2, formed as (re^2 - im^2, 2 re im).
void vec_square_z(const int& n, complex8* v);
void vec_square_c(const int& n, complex4* v);

} // namespace semquill
