// Spontaneous (pyroelectric) polarization of a material (C/m^2), in crystal
// axes and in simulation axes. Zincblende materials have none; the numeric
// control "pyro-constants-zero" sets it to zero for every material.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <array>

namespace sq3 {

std::array<double, 3> sp_polar(int material_number, const band_parameters::alloy_content& alloyc);
// T P with T the material's rotation from crystal to simulation axes.
std::array<double, 3> sp_polar_xyz(int material_number, const band_parameters::alloy_content& alloyc);

} // namespace sq3
