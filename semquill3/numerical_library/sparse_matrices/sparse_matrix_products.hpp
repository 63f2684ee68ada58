// Products of a stored sparse matrix with vectors and the diagonal shift.
// Each product is one pass over the stored elements; a symmetric (real,
// `only_upperl` true) or Hermitian (complex) matrix applies each stored
// upper-triangle element twice. The `_pointer` products take strided views
// (slices of an eigensolver's work arrays) without copying them.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

namespace sq3::sparse_matrix_products {

// A vector of n entries at data, data + stride, ..., addressed from 1.
template <class T> struct strided_vector {
    T* data;
    std::ptrdiff_t stride;
    int n;
    T& operator()(int i) const { return data[static_cast<std::ptrdiff_t>(i - 1) * stride]; }
};

} // namespace sq3::sparse_matrix_products

namespace sq3::sparse_matrix_rout_real {

using sparse_matrix_products::strided_vector;

// y = A x for real matrix id.
void matvec_sparse_real(int n, std::span<const double> x, bool only_upperl, int id, std::span<double> y);
void matvec_sparse_real_pointer(int n, strided_vector<const double> x, bool only_upperl, int id,
                                strided_vector<double> y);
// A := A - sigma I.
void shiftsparsematrix_r(double sigma, int id);

} // namespace sq3::sparse_matrix_rout_real

namespace sq3::sparse_matrix_rout {

using sparse_matrix_products::strided_vector;
using complex8 = std::complex<double>;

// y = A x for Hermitian matrix id.
void matvec_sparse(int n, std::span<const complex8> x, int id, std::span<complex8> y);
void matvec_sparse_pointer(int n, strided_vector<const complex8> x, int id, strided_vector<complex8> y);
// y = A^T x (= conj(A) x for a Hermitian matrix).
void mattvec_sparse(int n, std::span<const complex8> x, int id, std::span<complex8> y);
// A := A - sigma I.
void shiftsparsematrix_c(complex8 sigma, int id);

} // namespace sq3::sparse_matrix_rout
