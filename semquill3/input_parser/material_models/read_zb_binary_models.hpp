// The input's overrides of the zincblende binaries: each entry of
// "$binary-zb-default" changes the parameter records of the materials of its
// "binary-type" (those its "apply-to-material-numbers" lists, or all of
// them), and describes in full a type the database does not know. An
// inconsistent entry ends the run with a numbered, framed report.
#pragma once

#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_readers.hpp"

namespace sq3::material_models {

// The working state of read_zb_binary_models and its message procedure.
using zb_binary_reader = overrides::binary_reader<type_binary_zb_dflt>;

// Applies the input's "$binary-zb-default" entries to the records of the
// zincblende binary materials; run once, after alloc_mat_models.
void read_zb_binary_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::read_zb_binary_models;
} // namespace sq3
