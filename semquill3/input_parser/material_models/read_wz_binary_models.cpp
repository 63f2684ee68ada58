/*
 * Runs the shared binary override pass with the wurtzite record type, adding nothing itself.
 */
#include "input_parser/material_models/read_wz_binary_models.hpp"

#include "input_parser/material_models/wz_override_rows.hpp"

namespace sq3::material_models {

void read_wz_binary_models() {
    overrides::read_binary_overrides<type_binary_wz_dflt>();
}

} // namespace sq3::material_models
