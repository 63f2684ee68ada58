// Elastic constants of a material (GPa): zincblende c11, c12, c44; wurtzite
// c11, c12, c13, c33, c44. Every value handed out has passed the checks of
// mechanical stability; a material whose constants are all zero (air) passes.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <vector>

namespace sq3 {

std::vector<double> elastic_constants(int material_number, const band_parameters::alloy_content& alloyc);
// Returns when c passes; prints every failed condition, the constants, the
// material's number and name and stops otherwise. A NaN fails the condition
// it enters. Lists of other lengths than 3 and 5 are not checked.
void checkelasticconstants(int material_number, const std::vector<double>& c);

} // namespace sq3
