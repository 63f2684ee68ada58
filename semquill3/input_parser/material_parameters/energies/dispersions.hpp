// The parabolic form dk^T M dk of every valley of a band at wave vector k,
// dk = k - k_valley (simulation axes), M the valley's inverse mass tensor;
// no prefactor.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <array>
#include <vector>

namespace sq3 {

std::vector<double> cb_dispersion(int n, int b, const std::array<double, 3>& k,
                                  const band_parameters::alloy_content& x);
std::vector<double> vb_dispersion(int n, int b, const std::array<double, 3>& k,
                                  const band_parameters::alloy_content& x);

} // namespace sq3
