// The input's overrides of the zincblende binaries: each entry of
// "$binary-zb-default" changes the parameter records of the materials of its
// "binary-type" (those its "apply-to-material-numbers" lists, or all of
// them), and describes in full a type the database does not know. An
// inconsistent entry ends the run with a numbered, framed report.
#pragma once

#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_entries.hpp"
#include "input_parser/material_models/override_messages.hpp"

namespace sq3 {
struct type_material_info;
} // namespace sq3

namespace sq3::material_models {

// The working state of read_zb_binary_models and its message procedure:
// error(number) prints the framed report of the number from the state (the
// material and its record named by the state's indices) and ends the run.
class zb_binary_reader final : public overrides::reader {
  public:
    [[noreturn]] void error(int number) override;

  private:
    const type_material_info& material() const;
    const type_binary_zb_dflt& record() const;
    void report(int number) const;
    void count_report(overrides::messages::counted_list list) const;
    void parameter_report(overrides::messages::parameter_set set) const;
    int total_minima(bool valence) const;
};

// Applies the input's "$binary-zb-default" entries to the records of the
// zincblende binary materials; run once, after alloc_mat_models.
void read_zb_binary_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::read_zb_binary_models;
} // namespace sq3
