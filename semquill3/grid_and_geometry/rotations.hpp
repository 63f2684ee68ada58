// Rotations between three sets of axes: the crystal axes of a material, the
// simulation axes (x, y, z of the input) and the calculation axes, which are
// the simulation axes reordered so that the simulated axes of a 1D or 2D
// domain sit at fixed places, as the k.p code wants them. A matrix R maps the components
// of a vector in the source system to the target system:
// v_target[r] = sum over c of R[r][c] v_source[c].
#pragma once

#include "numerical_library/matrix_view.hpp"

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

} // namespace sq3::rotations
