// The strain and spin-orbit terms of the valence-band k.p block: the 3x3
// deformation-potential strain Hamiltonian on the p-like orbitals x, y, z of
// the crystal axes (and rotated into simulation axes), and the 6x6 spin-orbit
// and crystal-field matrix on x up, y up, z up, x down, y down, z down.
//
// The rotation tables of the k.p Hamiltonian: for the rotation R of a
// material (v_sim = R v_crys, R(i,j) below is element [i-1][j-1] of a
// matrix3) they say how every k.p parameter enters the Hamiltonian written in
// simulation axes, so that a discretization only multiplies parameter values
// by table entries. Wave-vector pairs p of the simulation axes, in this order:
// 1 (1,1), 2 (2,2), 3 (3,3), 4 (1,2), 5 (1,3), 6 (2,3); a mixed pair holds the
// coefficient of k_a k_b + k_b k_a. Valence terms t: 1 L1, 2 L2, 3 M1, 4 M2,
// 5 M3, 6 N1 upper, 7 N2 upper, 8 N1 lower, 9 N2 lower element.
#pragma once

#include "numerical_library/fixed_farray.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>
#include <complex>
#include <string_view>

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

// rotation_hvv_kikjv(alpha, beta, t, p): coefficient of the term-t parameter
// in valence element (alpha, beta) at pair p.
using hvv_table = fixed_farray<double, 3, 3, 9, 6>;
// rotation_hcv_kikjv(alpha, u, p): second-order conduction-valence coupling
// of crystal orbital u (x through ky kz, y through kz kx, z through kx ky).
using hcv_kikj_table = fixed_farray<double, 3, 3, 6>;
// rotation_hcv_kiv(alpha, q, i): first-order coupling at component i of k,
// q = 1 the part along the crystal c axis, q = 2 the part across it.
using hcv_ki_table = fixed_farray<complex, 3, 2, 3>;

// The nine elements r11, r12, r13, r21, ..., r33 of R.
std::array<double, 9> map_rotm_to_rijm(const matrix3& r);
// R E R^T for the named orbital unit matrix E ("L1_11", "L1_22", "M1_11",
// "M1_22", "M2", "L2", "M3", "N1_12", "N1_21", "N2_13", "N2_23", "N2_31",
// "N2_32"; trailing blanks ignored). Any other name stops the run.
matrix3 rotate_kpparameter(const matrix3& r, std::string_view kpparameterc);
hvv_table setup_rotationcoeffm(const matrix3& r);
hcv_kikj_table setup_rotationcondm(const matrix3& r);
hcv_ki_table setup_rotation_p_m(const matrix3& r);
// Delta1 R diag(1, 1, 0) R^T: the crystal field on the x and y orbitals, rotated.
matrix3 setup_crystalsplit_wurm(const matrix3& r, double delta1);
// U S U^T with S the spin-orbit matrix of (0, Delta2, Delta3) and U = diag(R, R):
// the orbitals rotated, the spin kept along the crystal z axis.
cmatrix6 setup_rotationspin_wurm(const matrix3& r, double delta2, double delta3);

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
