// Piezoelectric constants of a material (C/m^2) at its alloy content, and
// the second-order coefficients of zincblende crystals.
//
// Meaning of the entries of a set, as the polarization uses them:
// zincblende (kinds 1, 2): entry 3 is e14 (entries 1 and 2 unused);
// wurtzite (kinds 3, 4): e33, e31, e15. The numeric control
// "piezo-constants-zero" zeroes the linear set, not the second-order
// coefficients.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <array>
#include <vector>

namespace sq3::mod_piezo_constants {

// A new vector: the binary's set, or x A + (1 - x) B - x (1 - x) C of the
// end binaries binary(x), binary(1-x) and the ternary's bowing set. Only
// ternaries read x (its first element).
std::vector<double> piezo_constants(int n, const band_parameters::alloy_content& x = {});

// (B114, B124, B156) of zincblende materials, interpolated linearly in x(1)
// between the built-in values at x = 1 and x = 0; zero for wurtzite.
std::array<double, 3> getpiezoconstantssecondorder(int n, const band_parameters::alloy_content& x);

} // namespace sq3::mod_piezo_constants
