// Momentum (velocity) matrix elements of the cinchel crystal between the
// bands of one k vector: P(q, a, b) = <psi_a| dH/dk_q |psi_b>, q = x, y, z,
// in eV Angstrom (the momentum up to the factor m0 / hbar). The derivative
// is spin-free; when H is doubled for spin, the same derivative acts on
// both spin halves of each eigenvector.
#pragma once

#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"
#include "numerical_library/farray.hpp"

namespace sq3::cinchel {

// n_d: dimension of dH (n_d x n_d x 3, both triangles filled); N: dimension
// of H (rows of Z, one column per band). P is written for the bands
// b0 .. b0 + nb - 1 and nowhere else. N must be n_d or 2 n_d; otherwise
// both dimensions are printed and the run stops. P is stored Hermitian
// (the conjugate of each element above the diagonal below it, a real
// diagonal).
void momentum_matrix(int n_d, int N, int b0, int nb, const farray<complex, 2>& Z,
                     const farray<complex, 3>& dH, farray<complex, 3>& P);

} // namespace sq3::cinchel

namespace sq3::mod_skip {

// The first of the two spin bands of band n when bands are counted without
// spin: 2 n - 1.
inline int getbandnumberskipspin(int n) {
    return 2 * n - 1;
}

} // namespace sq3::mod_skip
