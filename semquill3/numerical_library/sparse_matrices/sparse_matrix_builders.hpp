// Dense matrices to the row-indexed store (the element |a(i, j)| >= thresh
// is kept) and the row-indexed transpose. The builders do not allocate: the
// target is set up beforehand with at least nmax positions, and the
// positions they write are overwritten.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <vector>

namespace sq3::sparse_matrix_rout {

// Complex matrix id from the n x n matrix a: every off-diagonal element /
// the upper triangle only.
void num_rec_v_sp_m(int id, matrix_view<const std::complex<double>> a, int n, double thresh, int nmax);
void num_rec_v_sp_m_upper(int id, matrix_view<const std::complex<double>> a, int n, double thresh, int nmax);

} // namespace sq3::sparse_matrix_rout

namespace sq3::sparse_matrix_rout_real {

// Real matrix 1 from a: the upper triangle (only_upperl) or every
// off-diagonal element.
void numericalrecsparsematrix_real(matrix_view<const double> a, int n, double thresh, int nmax,
                                   bool only_upperl);
// Transpose of real matrix 1 in row-indexed form, values in single precision.
void transpose_sparse_matrix_real(std::vector<float>& sb, std::vector<int>& ijb);

} // namespace sq3::sparse_matrix_rout_real
