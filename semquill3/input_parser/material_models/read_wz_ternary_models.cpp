/*
 * Runs the shared three-pass ternary override reader with the wurtzite ternary record type.
 */
#include "input_parser/material_models/read_wz_ternary_models.hpp"

#include "input_parser/material_models/wz_override_rows.hpp"

namespace sq3::material_models {

void read_wz_ternary_models() {
    overrides::read_ternary_overrides<type_ternary_wz_dflt>();
}

} // namespace sq3::material_models
