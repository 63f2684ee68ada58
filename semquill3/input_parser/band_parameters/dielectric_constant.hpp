// Dielectric constants and the LO-phonon energy of a material, ternaries
// interpolated with bowing; the polar dielectric constant of a pair of static
// and optical constants.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <functional>
#include <vector>

namespace sq3 {

// The diagonal of the static dielectric tensor (3 values).
std::vector<double> st_dielc(int material_number, const band_parameters::alloy_content& alloyc);
// (e1 e2 e3)^(1/3) of the static constants.
double aver_st_dielc(int material_number, const band_parameters::alloy_content& alloyc);
double op_dielc(int material_number, const band_parameters::alloy_content& alloyc);
// In the unit of the database value.
double lo_phonon_energy(int material_number, const band_parameters::alloy_content& alloyc);
// 1 / (1/eps_optical - 1/eps_static); a value that is not positive and finite stops, and a caller that
// knows where the constants come from gives place(), whose lines follow the stop's own.
double epsilon_polar(double eps_static, double eps_optical, const std::function<void()>& place = {});

} // namespace sq3
