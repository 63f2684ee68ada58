// Deformation potentials of a material (eV): the absolute potentials of the
// conduction bands and of the valence band, and the uniaxial potentials of
// the conduction bands (one per band) and of the valence band (zincblende b,
// d; wurtzite D1-D6). Lists come as the database gave them; ternaries
// interpolate their end binaries with bowing element by element.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <string_view>
#include <vector>

namespace sq3 {

std::vector<double> abs_defpot_cbs(int material_number, const band_parameters::alloy_content& alloyc);
double abs_defpot_vb(int material_number, const band_parameters::alloy_content& alloyc);
std::vector<double> uniax_cb_defpots(int material_number, const band_parameters::alloy_content& alloyc);
std::vector<double> uniax_vb_defpots(int material_number, const band_parameters::alloy_content& alloyc);

} // namespace sq3

namespace sq3::band_parameters {

// x A + (1-x) B - x (1-x) C element by element over a list of binary(x),
// with a located stop when binary(1-x) or the bowing list is shorter.
std::vector<double> bowed_list(std::string_view accessor, int n, double x, const std::vector<double>& a,
                               const std::vector<double>& b, const std::vector<double>& c);

// The report of an unknown model kind: banner of `tag`, empty line, message, stop.
[[noreturn]] void unknown_model(std::string_view tag, std::string_view message);

} // namespace sq3::band_parameters
