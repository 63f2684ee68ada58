// The input's overrides of the wurtzite ternary alloys, in three passes
// over the materials: each alloy's first "$ternary-wz-default" entry (its
// end-binary names, bowing values and own band shift), after which both end
// binaries are loaded anew from the database; then the input's
// "$binary-wz-default" entries applied to every binary(x) record, and then
// to every binary(1-x) record, which must agree with its binary(x) in the
// conduction bands. An inconsistent entry ends the run with a framed report.
#pragma once

#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_readers.hpp"

namespace sq3::material_models {

// The working state of read_wz_ternary_models and its message procedure.
using wz_ternary_reader = overrides::ternary_reader<type_ternary_wz_dflt>;

// Applies the input's "$ternary-wz-default" and "$binary-wz-default"
// entries to the records of the wurtzite ternary materials; run once,
// after read_wz_binary_models.
void read_wz_ternary_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::read_wz_ternary_models;
} // namespace sq3
