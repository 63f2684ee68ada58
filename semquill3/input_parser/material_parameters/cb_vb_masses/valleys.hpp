// Valleys of the bands of a material: the k-vector of each minimum in crystal
// and in simulation axes, the density-of-states mass of a band and the
// inverse effective-mass tensor of a minimum in simulation axes from the
// database masses, R P^T diag(1/m1, 1/m2, 1/m3) P R^T, with P the minimum's
// principal axes (axis i in row i) and R the material's rotation from
// crystal to simulation axes. Ternaries mix the k-vectors of their end
// binaries linearly, without bowing.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/material_parameters/cb_vb_masses/cb_vb_trans_matrix_mass.hpp"

#include <array>

namespace sq3 {

using vector3d = std::array<double, 3>;

vector3d cb_c_kxyz(int n, int b, int s, const band_parameters::alloy_content& x);
vector3d vb_c_kxyz(int n, int b, int s, const band_parameters::alloy_content& x);
vector3d cb_kxyz(int n, int b, int s, const band_parameters::alloy_content& x);
vector3d vb_kxyz(int n, int b, int s, const band_parameters::alloy_content& x);

// (m1 m2 m3)^(1/3), negative when the product is; 1 for a band without masses.
double dos_cb_mass(int n, int b, const band_parameters::alloy_content& x);
double dos_vb_mass(int n, int b, const band_parameters::alloy_content& x);
// The geometric mean of the masses, as dos_cb_mass forms it.
double dos_mass_of(const std::vector<double>& masses);

matrix3x3 cb_imxyz(int n, int b, int s, const band_parameters::alloy_content& x);
matrix3x3 vb_imxyz_normal(int n, int b, int s, const band_parameters::alloy_content& x);

// R A R^T with R the rotation of material n.
matrix3x3 rotate_to_simulation(int n, const matrix3x3& a);
// The stop of an unusable model kind in the inverse-mass routines.
[[noreturn]] void inverse_mass_kind_error(const char* tag, int kind);

} // namespace sq3
