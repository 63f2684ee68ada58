// The k.p parameter sets of a material, by 1-based position: zincblende
// Luttinger set (gamma1, gamma2, gamma3, kappa, q), 6-band set (zincblende L,
// M, N, Delta_so; wurtzite A1 .. A6, Delta1 .. Delta3) and 8-band set.
// Ternaries interpolate their end binaries with the bowing of each set.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <vector>

namespace sq3 {

// A wurtzite material has no Luttinger set: the one-element vector 0.
std::vector<double> kp_luttinger_params(int material_number, const band_parameters::alloy_content& alloyc);
std::vector<double> kp_6x6_params(int material_number, const band_parameters::alloy_content& alloyc);
std::vector<double> kp_8x8_params(int material_number, const band_parameters::alloy_content& alloyc);

} // namespace sq3
