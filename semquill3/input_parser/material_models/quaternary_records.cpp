/*
 * Defines the two quaternary tables and, during static initialisation, hands reset_quaternary to
 * run_state's registrar, so both are emptied by one function.
 */
#include "input_parser/material_models/quaternary_records.hpp"

#include "common/run_state.hpp"

namespace sq3::material_models {

std::vector<type_quaternary_zb_dflt> quaternary_zb_dflt;
std::vector<type_quaternary_wz_dflt> quaternary_wz_dflt;

void reset_quaternary() {
    quaternary_zb_dflt.clear();
    quaternary_wz_dflt.clear();
}

namespace {
const run_state::registrar registered{reset_quaternary};
}

} // namespace sq3::material_models
