// A few eigenpairs of a large real symmetric operator A, given only as a
// product, by the implicitly restarted Lanczos method of ARPACK run on the
// Chebyshev polynomial T_m((A - c) / e) of A, c and e the centre and half
// width of [a, b]: eigenvalues outside [a, b] grow with the degree and
// converge in few restarts. The eigenvalues returned are the Rayleigh
// quotients of A for the converged vectors (the filtered values are
// discarded). which selects the wanted end of the filtered spectrum.
#pragma once

#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/farray.hpp"

#include <span>
#include <string_view>

namespace sq3::mod_eigensolver_real_arpack2 {

// The Lanczos basis size for nev pairs: 2 nev, at least 30.
int basis_size(int nev);

// nev must not exceed n / 2. mode 3 (shift-invert) gives the zero operator:
// a caller that wants it supplies its own solve.
void eigensolver_real_arpack2(int id, int n, bool rvec, std::string_view which, int nev, double tol,
                              int maxiter, double sigma, int mode, int& nconv, std::span<double> eigenvalues,
                              array2<double>& eigenvectors, std::span<const double> data,
                              const mod_eigensolver_arpack::matvec_callback<double>& matvec, int m, double a,
                              double b);

} // namespace sq3::mod_eigensolver_real_arpack2
