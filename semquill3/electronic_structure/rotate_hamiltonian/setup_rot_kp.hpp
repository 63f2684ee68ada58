// The strain and spin-orbit terms of the valence-band k.p block: the 3x3
// deformation-potential strain Hamiltonian on the p-like orbitals x, y, z of
// the crystal axes (and rotated into simulation axes), and the 6x6 spin-orbit
// and crystal-field matrix on x up, y up, z up, x down, y down, z down.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <complex>

namespace sq3::mod_setup_rot_kp {

using complex = std::complex<double>;
using cmatrix3 = std::array<std::array<complex, 3>, 3>; // [i][j]: row i, column j from 0

// A 6x6 complex matrix stored by columns, addressed from 1.
struct cmatrix6 {
    std::array<complex, 36> v{};
    complex& operator()(int i, int j) { return v[static_cast<std::size_t>((i - 1) + 6 * (j - 1))]; }
    const complex& operator()(int i, int j) const {
        return v[static_cast<std::size_t>((i - 1) + 6 * (j - 1))];
    }
    matrix_view<complex> view() { return {v.data(), 6, 6}; }
    matrix_view<const complex> view() const { return {v.data(), 6, 6}; }
};

// The seven deformation-potential coefficients, in this order everywhere.
struct strain_coefficients {
    double l1 = 0, l2 = 0, m1 = 0, m2 = 0, m3 = 0, n1 = 0, n2 = 0;
};

// H in crystal axes from the strain eps (only its upper triangle off the diagonal is read).
matrix3 getstrainhamiltonianh_vv(const matrix3& eps, const strain_coefficients& c);
// R H R^T as complex numbers with zero imaginary parts; eps must be exactly
// symmetric, else the run stops.
cmatrix3 getstrainhamiltonianvb3x3(const matrix3& eps, const strain_coefficients& c, const matrix3& r);
// Delta1 on the x and y orbitals plus Delta2 Lz sz + Delta3 (Lx sx + Ly sy).
cmatrix6 getspinorbitcouplingham(double delta1, double delta2, double delta3);

} // namespace sq3::mod_setup_rot_kp
