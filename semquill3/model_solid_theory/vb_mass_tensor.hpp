// The inverse hole-mass tensor of valence band b at a material grid point, in
// simulation axes. With "valence-band-masses-from-kp" it comes from the
// strained 6-band k.p Hamiltonian of the point (bands 1, 2, 3: heavy, light,
// split-off hole; any other band: zero), otherwise from the database masses.
#pragma once

#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"

namespace sq3 {

matrix3x3 vb_imxyz_gridpoint_dependent(int n, int b, int s, const band_parameters::alloy_content& x, int i);

} // namespace sq3
