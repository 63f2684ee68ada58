/*
 * Runs the shared three-pass ternary override reader with the zincblende ternary record type.
 */
#include "input_parser/material_models/read_zb_ternary_models.hpp"

#include "input_parser/material_models/zb_override_rows.hpp"

namespace sq3::material_models {

void read_zb_ternary_models() {
    overrides::read_ternary_overrides<type_ternary_zb_dflt>();
}

} // namespace sq3::material_models
