/*
 * Holds the material records and the numbering that indexes them; reset() empties both together,
 * so no index outlives its record.
 */
#include "input_parser/material_models/material_records.hpp"

#include "common/run_state.hpp"

namespace sq3::material_models {

std::vector<type_binary_zb_dflt> binary_zb_dflt;
std::vector<type_ternary_zb_dflt> ternary_zb_dflt;
std::vector<type_binary_wz_dflt> binary_wz_dflt;
std::vector<type_ternary_wz_dflt> ternary_wz_dflt;
std::vector<int> material_to_nth_model;

void reset() {
    binary_zb_dflt.clear();
    ternary_zb_dflt.clear();
    binary_wz_dflt.clear();
    ternary_wz_dflt.clear();
    material_to_nth_model.clear();
}

// Defined last, so the vectors already exist when the registrar's constructor receives reset.
const run_state::registrar registered{reset};

} // namespace sq3::material_models
