/*
 * Passes each quaternary table to the shared allocate_records template, so earlier records are
 * dropped before the new default-constructed ones are made.
 */
#include "input_parser/material_models/allocate_quaternary_models.hpp"

#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/material_models/quaternary_records.hpp"

namespace sq3::material_models {

void allocate_zb_quaternary_models(int count) {
    allocate_records(quaternary_zb_dflt, count);
}
void allocate_wz_quaternary_models(int count) {
    allocate_records(quaternary_wz_dflt, count);
}

} // namespace sq3::material_models
