// Effective masses (units of m0) and nonparabolicities of the bands of a
// material. A band's masses are its share of the record's mass list: with n =
// list length / band count, values (b-1) n + 1 to b n. Ternaries interpolate
// their end binaries with bowing; nothing here depends on temperature.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <vector>

namespace sq3 {

std::vector<double> cb_masses(int material_number, int band_number,
                              const band_parameters::alloy_content& alloyc);
std::vector<double> vb_masses(int material_number, int band_number,
                              const band_parameters::alloy_content& alloyc);
double cb_nonpar(int material_number, int band_number, const band_parameters::alloy_content& alloyc);
double vb_nonpar(int material_number, int band_number, const band_parameters::alloy_content& alloyc);

} // namespace sq3
