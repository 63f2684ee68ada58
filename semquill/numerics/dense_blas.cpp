/*
 * Forwards column-major matrix-vector products, rank-one updates and matrix products to BLAS,
 * turning the callers' integer or bool operation codes into the letters or enums the library
 * expects. Most calls go through CBLAS, complex matrix-vector products call the Fortran symbols
 * directly, and updates of a complex matrix with real vectors are looped here because BLAS has no
 * such routine. Except in the two matrix products, the row count m doubles as the leading
 * dimension, so columns must be stored without gaps.
 */
#include "numerics/dense_blas.hpp"

#include <cblas.h>

#include <complex>
#include <cstddef>

#include "numerics/vector_ops.hpp"

// The Fortran complex products: they go through the program's guarded entry
// (numerics/zgemv_guard.cpp), which the CBLAS entries of the library bypass.
extern "C" {
// The trailing std::size_t is the hidden length of the character argument, which Fortran compilers
// commonly append by value; the callers pass 1 for their one-letter code.
void zgemv_(const char*, const int*, const int*, const std::complex<double>*, const std::complex<double>*,
            const int*, const std::complex<double>*, const int*, const std::complex<double>*,
            std::complex<double>*, const int*, std::size_t);
void cgemv_(const char*, const int*, const int*, const std::complex<float>*, const std::complex<float>*,
            const int*, const std::complex<float>*, const int*, const std::complex<float>*,
            std::complex<float>*, const int*, std::size_t);
}

namespace semquill {

namespace {

// Sorts codes differently from gemmOp: -1 means no transpose here but a plain transpose there, so
// the two kinds of code are not interchangeable.
const char* complexTrans(int mode) {
    return mode <= 0 ? "N" : mode == 1 ? "T" : "C";
}

// A conjugate transpose of a real matrix is its plain transpose, so a flag of 2 needs no case of
// its own and gives CblasTrans.
CBLAS_TRANSPOSE realOp(int flag) {
    return flag <= 0 ? CblasNoTrans : CblasTrans;
}

CBLAS_TRANSPOSE gemmOp(int code) {
    return code == 0 ? CblasNoTrans : code == 2 ? CblasConjTrans : CblasTrans;
}

// With real x and y, each product takes two real multiplications instead of a full complex one.
// Nothing is checked: an m or n of zero or less simply leaves A unchanged.
template <class C, class R>
void gerReal(const int& m, const int& n, const C& alpha, const R* x, const R* y, C* A) {
    for (int j = 0; j < n; ++j) {
        const C t = alpha * y[j];
        // The cast widens j before the multiplication, so the offset is not formed in int. With m
        // = 3, column j = 2 starts at element 6.
        C* column = A + std::ptrdiff_t(j) * m;
        for (int i = 0; i < m; ++i)
            column[i] += t * x[i];
    }
}

} // namespace

// m and n describe A as stored, not op(A): with m = 3, n = 2 and flag 1, x holds 3 elements and y
// holds 2.
void dense_dgemv(const int& m, const int& n, const double& alpha, const double* A, const double* x,
                 const double& beta, double* y, const int& flag) {
    cblas_dgemv(CblasColMajor, realOp(flag), m, n, alpha, A, m, x, 1, beta, y, 1);
}

void dense_sgemv(const int& m, const int& n, const float& alpha, const float* A, const float* x,
                 const float& beta, float* y, const int& flag) {
    cblas_sgemv(CblasColMajor, realOp(flag), m, n, alpha, A, m, x, 1, beta, y, 1);
}

void dense_zgemv(const int& m, const int& n, const complex8& alpha, const complex8* A, const complex8* x,
                 const complex8& beta, complex8* y, const int& mode) {
    // Fortran takes increments by address as well, so the constant needs a variable.
    const int one = 1;
    zgemv_(complexTrans(mode), &m, &n, &alpha, A, &m, x, &one, &beta, y, &one, 1);
}

void dense_cgemv(const int& m, const int& n, const complex4& alpha, const complex4* A, const complex4* x,
                 const complex4& beta, complex4* y, const int& mode) {
    const int one = 1;
    cgemv_(complexTrans(mode), &m, &n, &alpha, A, &m, x, &one, &beta, y, &one, 1);
}

// The BLAS codes offer conjugation only together with a transpose, hence the plain "N" product on
// a conjugated A. Neither x nor y may overlap A, since the whole m x n block is rewritten twice.
void dense_zgemv_conj(const int& m, const int& n, const complex8& alpha, complex8* A, const complex8* x,
                      const complex8& beta, complex8* y) {
    const int count = m * n;
    conj_inplace_c8(count, A);
    const int one = 1;
    zgemv_("N", &m, &n, &alpha, A, &m, x, &one, &beta, y, &one, 1);
    // A second sign flip of the imaginary parts restores A; a return placed before this line would
    // hand the caller a conjugated matrix.
    conj_inplace_c8(count, A);
}

void dense_cgemv_conj(const int& m, const int& n, const complex4& alpha, complex4* A, const complex4* x,
                      const complex4& beta, complex4* y) {
    const int count = m * n;
    conj_inplace_c4(count, A);
    const int one = 1;
    cgemv_("N", &m, &n, &alpha, A, &m, x, &one, &beta, y, &one, 1);
    conj_inplace_c4(count, A);
}

void dense_dger(const int& m, const int& n, const double& alpha, const double* x, const double* y,
                double* A) {
    cblas_dger(CblasColMajor, m, n, alpha, x, 1, y, 1, A, m);
}

void dense_sger(const int& m, const int& n, const float& alpha, const float* x, const float* y, float* A) {
    cblas_sger(CblasColMajor, m, n, alpha, x, 1, y, 1, A, m);
}

void dense_zgeru(const int& m, const int& n, const complex8& alpha, const complex8* x, const complex8* y,
                 complex8* A) {
    cblas_zgeru(CblasColMajor, m, n, &alpha, x, 1, y, 1, A, m);
}

// Differs from dense_zgeru only in conjugating y: with alpha = 1, x = 1 and y = i, this adds -i
// where dense_zgeru adds i.
void dense_zgerc(const int& m, const int& n, const complex8& alpha, const complex8* x, const complex8* y,
                 complex8* A) {
    cblas_zgerc(CblasColMajor, m, n, &alpha, x, 1, y, 1, A, m);
}

void dense_cgeru(const int& m, const int& n, const complex4& alpha, const complex4* x, const complex4* y,
                 complex4* A) {
    cblas_cgeru(CblasColMajor, m, n, &alpha, x, 1, y, 1, A, m);
}

void dense_cgerc(const int& m, const int& n, const complex4& alpha, const complex4* x, const complex4* y,
                 complex4* A) {
    cblas_cgerc(CblasColMajor, m, n, &alpha, x, 1, y, 1, A, m);
}

void dense_zger_real(const int& m, const int& n, const complex8& alpha, const double* x, const double* y,
                     complex8* A) {
    gerReal(m, n, alpha, x, y, A);
}

void dense_cger_real(const int& m, const int& n, const complex4& alpha, const float* x, const float* y,
                     complex4* A) {
    gerReal(m, n, alpha, x, y, A);
}

// Leading dimensions refer to the matrices as stored: lda is at least m for a plain A and at least
// K for a transposed one, ldb at least K or n likewise. With beta zero, C is not read and may
// start uninitialised.
void dense_dgemm(bool transA, bool transB, int m, int n, int K, double alpha, const double* A, int lda,
                 const double* B, int ldb, double beta, double* C, int ldc) {
    cblas_dgemm(CblasColMajor, transA ? CblasTrans : CblasNoTrans, transB ? CblasTrans : CblasNoTrans, m, n,
                K, alpha, A, lda, B, ldb, beta, C, ldc);
}

void dense_zgemm(int transA, int transB, int m, int n, int K, const complex8& alpha, const complex8* A,
                 int lda, const complex8* B, int ldb, const complex8& beta, complex8* C, int ldc) {
    cblas_zgemm(CblasColMajor, gemmOp(transA), gemmOp(transB), m, n, K, &alpha, A, lda, B, ldb, &beta, C,
                ldc);
}

} // namespace semquill
