/*
 * Runs the shared binary override pass with the zincblende record type, adding nothing itself.
 */
#include "input_parser/material_models/read_zb_binary_models.hpp"

#include "input_parser/material_models/zb_override_rows.hpp"

namespace sq3::material_models {

void read_zb_binary_models() {
    overrides::read_binary_overrides<type_binary_zb_dflt>();
}

} // namespace sq3::material_models
