// The rows of the zincblende override blocks: "$binary-zb-default" as the
// binary reader and the end binaries of the ternary reader apply it, and the
// bowing values of "$ternary-zb-default", each with its error numbers.
#pragma once

#include "input_parser/material_models/override_entries.hpp"

#include <array>

namespace sq3::material_models::overrides {

// The rows of "$binary-zb-default" before the minima, in reading order.
extern const std::array<row<type_binary_zb_dflt>, 26> zb_binary_rows;
// The value rows of "$ternary-zb-default", in reading order.
extern const std::array<row<type_ternary_zb_dflt>, 21> zb_ternary_rows;
// The numbers of the minima checks and of the comparisons, by side.
extern const std::array<entry_numbers, 3> zb_entry_numbers;

} // namespace sq3::material_models::overrides
