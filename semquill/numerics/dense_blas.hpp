// Dense matrix-vector products and rank-one updates on column-major matrices for the four element kinds,
// with the BLAS calling conventions fixed once: A is m x n with leading dimension m, vectors have increment
// 1, every argument is passed by reference. Invalid dimensions are reported by BLAS itself.
#pragma once

#include "numerics/blas_types.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

// y := alpha op(A) x + beta y. Real: flag <= 0 "N", otherwise "T". Complex: mode <= 0 "N", 1 "T", >= 2 "C".
void dense_dgemv(const int& m, const int& n, const double& alpha, const double* A, const double* x,
                 const double& beta, double* y, const int& flag);
void dense_sgemv(const int& m, const int& n, const float& alpha, const float* A, const float* x,
                 const float& beta, float* y, const int& flag);
void dense_zgemv(const int& m, const int& n, const complex8& alpha, const complex8* A, const complex8* x,
                 const complex8& beta, complex8* y, const int& mode);
void dense_cgemv(const int& m, const int& n, const complex4& alpha, const complex4* A, const complex4* x,
                 const complex4& beta, complex4* y, const int& mode);

// y := alpha conj(A) x + beta y. A is conjugated in place, used and conjugated back: unchanged afterwards,
// but nobody else may read it during the call.
void dense_zgemv_conj(const int& m, const int& n, const complex8& alpha, complex8* A, const complex8* x,
                      const complex8& beta, complex8* y);
void dense_cgemv_conj(const int& m, const int& n, const complex4& alpha, complex4* A, const complex4* x,
                      const complex4& beta, complex4* y);

// A := alpha x op(y) + A: plain transpose (ger, geru) or conjugate transpose (gerc).
void dense_dger(const int& m, const int& n, const double& alpha, const double* x, const double* y, double* A);
void dense_sger(const int& m, const int& n, const float& alpha, const float* x, const float* y, float* A);
void dense_zgeru(const int& m, const int& n, const complex8& alpha, const complex8* x, const complex8* y,
                 complex8* A);
void dense_zgerc(const int& m, const int& n, const complex8& alpha, const complex8* x, const complex8* y,
                 complex8* A);
void dense_cgeru(const int& m, const int& n, const complex4& alpha, const complex4* x, const complex4* y,
                 complex4* A);
void dense_cgerc(const int& m, const int& n, const complex4& alpha, const complex4* x, const complex4* y,
                 complex4* A);
// Complex A and alpha with real vectors: for each column j, t = alpha y(j), then A(i, j) += t x(i).
void dense_zger_real(const int& m, const int& n, const complex8& alpha, const double* x, const double* y,
                     complex8* A);
void dense_cger_real(const int& m, const int& n, const complex4& alpha, const float* x, const float* y,
                     complex4* A);

// C := alpha opA(A) opB(B) + beta C (zgemm); trans codes 0 "N", 2 "C", any other "T"; C is m x n, K inner.
// C := alpha opA(A) opB(B) + beta C (dgemm); a set flag transposes.
void dense_dgemm(bool transA, bool transB, int m, int n, int K, double alpha, const double* A, int lda,
                 const double* B, int ldb, double beta, double* C, int ldc);
void dense_zgemm(int transA, int transB, int m, int n, int K, const complex8& alpha, const complex8* A,
                 int lda, const complex8* B, int ldb, const complex8& beta, complex8* C, int ldc);

} // namespace semquill
