// The alloy content of a material at a position in simulation axes: the one
// entry through which the program asks the alloy profiles.
#pragma once

#include <span>
#include <vector>

namespace sq3::mod_alloy {

// f: the material's alloy-profile function number (0 = no profile, 1 to 25
// the kinds), n: its instance among the materials of that kind, r: the
// position (one coordinate in nm per simulated axis). Returns a new vector
// whose one element is the alloy content x; without a profile 0. The value
// is the evaluator's, neither clamped nor checked. Kinds 10 to 18 are read
// but have no evaluator: asking them ends the run, as does an unknown number.
std::vector<double> alloy(int f, int n, std::span<const double> r);

// The same content as a number, for callers that need no array.
double alloy_content(int f, int n, std::span<const double> r);

} // namespace sq3::mod_alloy

namespace sq3 {
using mod_alloy::alloy;
} // namespace sq3
