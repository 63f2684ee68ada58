// Rotations between three sets of axes: the crystal axes of a material, the
// simulation axes (x, y, z of the input) and the calculation axes, which are
// the simulation axes reordered so that the simulated axes of a 1D or 2D
// domain sit at fixed places, as the k.p code wants them. A matrix R maps the components
// of a vector in the source system to the target system:
// v_target[r] = sum over c of R[r][c] v_source[c].
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <complex>
#include <span>

namespace sq3::rotations {

// Simulation to calculation: a 1D domain's axis becomes calculation axis 3.
matrix3 rotate_sim2calculation();
matrix3 rotate_calculation2sim();
// Simulation to calculation: a 1D domain's axis becomes calculation axis 1.
matrix3 rotate_sim2calculation_new();
matrix3 rotate_calculation2sim_new();

// Crystal to simulation of material n, and back.
matrix3 rotate_crystal2sim(int n);
matrix3 rotate_sim2crystal(int n);
// Crystal to calculation: the simulation-to-calculation matrix times the
// crystal-to-simulation one.
matrix3 rotate_crystal2calculation(int n);
matrix3 rotate_crystal2calculation_new(int n);

// The transpose, which is the inverse of a rotation.
matrix3 transpose(const matrix3& m);
// R t R^T: a second-rank tensor t carried to the target axes of R.
matrix3 rotate_tensor(const matrix3& R, const matrix3& t);

// Rotates the vector parts of a k.p spinor (4, 6 or 8 components at one
// grid point) from calculation to simulation axes; unchanged under the
// box-integration discretization.
void rotate_spinor_calculation2sim(std::span<std::complex<double>> spinor);

// The spin-1/2 matrix of a proper rotation q (det +1): the unitary u with
// u sigma_j u^H = sum over i of q_ij sigma_i, so that u carries a spin state
// along the unit vector n to one along q n. Its overall sign is free.
using spin_matrix = std::array<std::array<std::complex<double>, 2>, 2>;
spin_matrix spin_rotation(const matrix3& rotation);

// Carries a k.p spinor at one grid point (6 components X, Y, Z up, X, Y, Z
// down, or 8 with S up, S down first) by the point operation g of its axes
// (orthogonal, det +1 or -1): the p-like orbitals as a vector, the spin by
// the rotation det(g) g (an improper operation is the inversion times that
// rotation, and the inversion leaves spin alone), the s-like orbital as it
// is. The result is the spinor of the image g psi of the state.
void transform_spinor(std::span<std::complex<double>> spinor, const matrix3& g);

} // namespace sq3::rotations
