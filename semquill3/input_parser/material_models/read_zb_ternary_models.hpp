// The input's overrides of the zincblende ternary alloys, in three passes
// over the materials: each alloy's first "$ternary-zb-default" entry (its
// end-binary names and bowing values), after which both end binaries are
// loaded anew from the database; then the input's "$binary-zb-default"
// entries applied to every binary(x) record, and then to every binary(1-x)
// record, which must agree with its binary(x) in the conduction bands. An
// inconsistent entry ends the run with a numbered, framed report.
#pragma once

#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_entries.hpp"
#include "input_parser/material_models/override_messages.hpp"

namespace sq3 {
struct type_material_info;
} // namespace sq3

namespace sq3::material_models {

// The working state of read_zb_ternary_models and its message procedure:
// error(number) prints the framed report of the number from the state (the
// material and its ternary record named by the state's indices) and ends
// the run.
class zb_ternary_reader final : public overrides::reader {
  public:
    [[noreturn]] void error(int number) override;

    // A failed check of the database fill of an end binary: its read becomes
    // the latest (only the counts of its lists are reported).
    [[noreturn]] void database_error(int number, const database_read& where);

  private:
    const type_material_info& material() const;
    // The end binary a report concerns.
    const type_binary_zb_dflt& end_binary(int number) const;
    void report(int number) const;
    void count_report(overrides::messages::counted_list list, const type_binary_zb_dflt& binary,
                      bool binary_type_line, bool line_line) const;
    void minima_report(int number) const;
    void parameter_report(overrides::messages::parameter_set set) const;
};

// Applies the input's "$ternary-zb-default" and "$binary-zb-default"
// entries to the records of the zincblende ternary materials; run once,
// after read_zb_binary_models.
void read_zb_ternary_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::read_zb_ternary_models;
} // namespace sq3
