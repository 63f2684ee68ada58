// The alloy content of a material at a position in simulation axes.
#pragma once

#include <span>
#include <vector>

namespace sq3::mod_alloy {

// f: the material's alloy-profile function number (0 = no profile), n: its
// instance among the materials of that function, r: the position. Returns a
// new vector whose first element is the alloy content x; without a profile
// the one-element vector 0. Profile functions are not part of this build.
std::vector<double> alloy(int f, int n, std::span<const double> r);

} // namespace sq3::mod_alloy

namespace sq3 {
using mod_alloy::alloy;
} // namespace sq3
