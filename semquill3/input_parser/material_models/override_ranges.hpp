// The physical ranges of the values that the input's overrides of the
// material records give. A value outside its range is no material: a mass,
// a dielectric constant, a phonon energy or an elastic modulus of 0 or below
// divides by zero or takes the root of a negative number further on (the
// run then stops far from the input, or writes numbers that are not finite),
// and a value beyond its range carries no meaning. Each specifier has a
// pattern of ranges that its values take in turn (one range for all, or one
// per position of a fixed list); bowing parameters may take either sign and
// are only required to be finite.
#pragma once

#include "input_parser/block_entries.hpp"

#include <string_view>
#include <vector>

namespace sq3::material_models::overrides {

// Stops at the line of the specifier, with its range and its values, when a
// value of it lies outside its range; wurtzite selects the wurtzite lists.
void check_range(const block_entries::entries& e, std::string_view specifier,
                 const std::vector<double>& values, bool wurtzite);

} // namespace sq3::material_models::overrides
