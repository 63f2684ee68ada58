// The input's overrides of the zincblende ternary alloys, in three passes
// over the materials: each alloy's first "$ternary-zb-default" entry (its
// end-binary names and bowing values), after which both end binaries are
// loaded anew from the database; then the input's "$binary-zb-default"
// entries applied to every binary(x) record, and then to every binary(1-x)
// record, which must agree with its binary(x) in the conduction bands. An
// inconsistent entry ends the run with a numbered, framed report.
#pragma once

#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_readers.hpp"

namespace sq3::material_models {

// The working state of read_zb_ternary_models and its message procedure.
using zb_ternary_reader = overrides::ternary_reader<type_ternary_zb_dflt>;

// Applies the input's "$ternary-zb-default" and "$binary-zb-default"
// entries to the records of the zincblende ternary materials; run once,
// after read_zb_binary_models.
void read_zb_ternary_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::read_zb_ternary_models;
} // namespace sq3
