// The input's overrides of the wurtzite binaries: each entry of
// "$binary-wz-default" changes the parameter records of the materials of its
// "binary-type" (those its "apply-to-material-numbers" lists, or all of
// them), the spontaneous polarization included, and describes in full a type
// the database does not know. An inconsistent entry ends the run with a
// numbered, framed report.
#pragma once

#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_readers.hpp"

namespace sq3::material_models {

// The working state of read_wz_binary_models and its message procedure.
using wz_binary_reader = overrides::binary_reader<type_binary_wz_dflt>;

// Applies the input's "$binary-wz-default" entries to the records of the
// wurtzite binary materials; run once, after the zincblende override readers.
void read_wz_binary_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::read_wz_binary_models;
} // namespace sq3
