// The right-hand side of a linear three-dimensional Poisson problem on the
// assembled store. Mode "rh": a given charge density per unknown, weighted
// with the control volumes (at a multiple point every octant with its own
// copy's density, the sum on the first copy), plus the fixed part bv.
// Mode "bg" (the polarization charges alone) is not part of this build.
#pragma once

#include <span>
#include <string_view>

namespace sq3::mod_dft_linear_poisson3d {

void right_hand_side_poisson(std::string_view modec, std::span<double> b, std::span<const double> rhov = {});

} // namespace sq3::mod_dft_linear_poisson3d
