// The small dense eigenproblems of the iterative eigensolvers' Rayleigh-Ritz
// steps, over real or complex numbers through one call.
#pragma once

#include "numerical_library/lapack_interface.hpp"

#include <complex>
#include <type_traits>
#include <vector>

namespace sq3::small_eigenproblem {

inline double conj_of(double x) {
    return x;
}
inline std::complex<double> conj_of(std::complex<double> x) {
    return std::conj(x);
}

// Eigenvalues w (ascending) and eigenvectors, in place of a, of the m x m
// Hermitian or symmetric matrix a (column-major, upper triangle read).
// Returns LAPACK's info (zheev or dsyev); the caller reports a failure.
template <class T> int upper_eigen(int m, std::vector<T>& a, std::vector<double>& w) {
    w.assign(static_cast<std::size_t>(m), 0.0);
    if constexpr (std::is_same_v<T, std::complex<double>>)
        return static_cast<int>(LAPACKE_zheev(
            LAPACK_COL_MAJOR, 'V', 'U', m, reinterpret_cast<lapack_complex_double*>(a.data()), m, w.data()));
    else
        return static_cast<int>(LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'U', m, a.data(), m, w.data()));
}

} // namespace sq3::small_eigenproblem
