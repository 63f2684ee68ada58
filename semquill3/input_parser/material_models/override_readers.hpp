// The override readers of the input, one implementation for the zincblende
// and the wurtzite twins: the binary reader applies "$binary-??-default" to
// the binary materials' records; the ternary reader makes three passes, the
// first applying each alloy's "$ternary-??-default" entry and loading its end
// binaries anew from the database, the second and the third applying the
// binary entries to every binary(x) and then every binary(1-x) record. Each
// reader keeps its working state and prints the framed reports of its
// numbers from it; an inconsistent entry ends the run.
//
// A crystal is described by crystal<Binary> (zb_override_rows.hpp,
// wz_override_rows.hpp): its records, keywords, rows and report texts.
#pragma once

#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_entries.hpp"
#include "input_parser/material_models/override_messages.hpp"

#include <array>
#include <climits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace sq3 {
struct type_material_info;
} // namespace sq3

namespace sq3::material_models::overrides {

// A list whose count check has a report number of its own, and the record
// the report reads.
struct numbered_list {
    int number;
    messages::counted_list list;
    side s;
};

// What tells the message procedures of the twins apart.
struct report_texts {
    std::string_view frame;        // the frame line that names the routine
    std::string_view model;        // the material model its reports of a nondefault type name
    std::string_view binary_model; // the one its reports of changed bands name
    messages::parameter_texts parameters;
    std::span<const numbered_list> lists; // lists with report numbers of their own
    int luttinger = 0;                    // number of the Luttinger parameters' report; 0: none
    // A number without a report prints the undefined-call line after the
    // frame; one up to this number prints nothing.
    int silent_up_to = INT_MIN;
    // Ternary reader: the reports 54 to 69 of the database fill of the end
    // binaries come in groups of four (counts, degeneracy, k-vectors, axes);
    // the end binary and the band kind (valence: true) of each group.
    std::array<std::pair<side, bool>, 4> database_groups{};
};

// The crystal of the binary record type `Binary`; specialised per crystal.
template <class Binary> struct crystal;

// The working state of a binary reader and its message procedure:
// error(number) prints the framed report of the number from the state (the
// material and its record named by the state's indices) and ends the run.
template <class Binary> class binary_reader final : public reader {
  public:
    [[noreturn]] void error(int number) override;

  private:
    const type_material_info& material() const;
    const Binary& record() const;
    void report(int number) const;
    void count_report(messages::counted_list list) const;
    void parameter_report(messages::parameter_set set) const;
    int total_minima(bool valence) const;
};

// The working state of a ternary reader and its message procedure.
template <class Ternary> class ternary_reader final : public reader {
  public:
    using Binary = typename Ternary::end_binary;

    [[noreturn]] void error(int number) override;

    // A failed check of the database fill of an end binary: its read becomes
    // the latest (only the counts of its lists are reported).
    [[noreturn]] void database_error(int number, const database_read& where);

  private:
    const type_material_info& material() const;
    // The end binary a report concerns.
    side side_of(int number) const;
    const Binary& end_binary(int number) const;
    void report(int number) const;
    void count_report(messages::counted_list list, const Binary& binary, bool binary_type_line,
                      bool line_line) const;
    void minima_report(int number) const;
    void parameter_report(messages::parameter_set set) const;
};

// The readers' passes over the materials, run once each after
// alloc_mat_models: the binaries' first, then the ternaries'.
template <class Binary> void read_binary_overrides();
template <class Ternary> void read_ternary_overrides();

} // namespace sq3::material_models::overrides
