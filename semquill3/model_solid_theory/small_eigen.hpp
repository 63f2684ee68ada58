// Eigen-decompositions of the small dense matrices of the strained band
// structure (3x3 and 6x6), through LAPACK with fixed storage: the workspace
// length comes from one workspace query per matrix order and kind, so no call
// allocates. A failing driver (INFO /= 0) is reported to the caller.
#pragma once

#include <array>
#include <complex>

namespace sq3::small_eigen {

// Hermitian N x N matrix a (column-major, upper triangle read), N <= 6:
// eigenvalues ascending in w, orthonormal eigenvectors overwrite a. Returns INFO.
int zheev(int n, std::complex<double>* a, double* w);
// Real symmetric N x N, N <= 6, the same.
int dsyev(int n, double* a, double* w);

} // namespace sq3::small_eigen
