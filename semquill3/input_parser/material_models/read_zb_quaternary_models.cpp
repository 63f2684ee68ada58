/*
 * Forwards to the zincblende ternary reader, so calling both would run its passes twice.
 */
#include "input_parser/material_models/read_zb_quaternary_models.hpp"

#include "input_parser/material_models/read_zb_ternary_models.hpp"

namespace sq3::material_models {

void read_zb_quaternary_models() {
    read_zb_ternary_models();
}

} // namespace sq3::material_models
