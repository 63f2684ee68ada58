// Principal values and axes of a real symmetric 3x3 matrix (an effective-
// mass or other material tensor).
#pragma once

#include <array>

namespace sq3::lapack {

// a[i][j] is element (i+1, j+1).
using matrix3 = std::array<std::array<double, 3>, 3>;

// Eigenvalues w in ascending order and orthonormal eigenvectors as the
// columns of z (z[i][k] is component i of the vector of w[k]). Only the
// upper triangle of a is read. A failed diagonalization stops the run.
void diag_matrix(const matrix3& a, std::array<double, 3>& w, matrix3& z);

} // namespace sq3::lapack
