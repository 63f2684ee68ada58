// The zincblende override readers: the rows of "$binary-zb-default" as the
// binary reader and the end binaries of the ternary reader apply it, the
// bowing values of "$ternary-zb-default", each with its error numbers, and
// the texts of both readers' reports.
#pragma once

#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/override_entries.hpp"
#include "input_parser/material_models/override_readers.hpp"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::material_models::overrides {

// The rows of "$binary-zb-default" before the minima, in reading order.
extern const std::array<row<type_binary_zb_dflt>, 26> zb_binary_rows;
// The value rows of "$ternary-zb-default", in reading order.
extern const std::array<row<type_ternary_zb_dflt>, 21> zb_ternary_rows;

template <> struct crystal<type_binary_zb_dflt> {
    static constexpr int binary_model = 1;
    static constexpr int ternary_model = 2;
    static constexpr std::string_view binary_keyword = "$binary-zb-default";
    static constexpr std::string_view ternary_keyword = "$ternary-zb-default";
    static constexpr std::string_view binary_routine = "read_zb_binary_models";
    static constexpr std::string_view ternary_routine = "read_zb_ternary_models";
    static std::vector<type_binary_zb_dflt>& binaries() { return binary_zb_dflt; }
    static std::vector<type_ternary_zb_dflt>& ternaries() { return ternary_zb_dflt; }
    static expected_counts expectations(std::string_view routine) { return zb_default_expectations(routine); }
    static bool reload(type_binary_zb_dflt& r, const database_checks& c) { return reload_zb_binary(r, c); }
    static constexpr std::span<const row<type_binary_zb_dflt>> binary_rows = zb_binary_rows;
    static constexpr std::span<const row<type_binary_zb_dflt>> trailing_rows = {};
    static constexpr std::span<const row<type_ternary_zb_dflt>> ternary_rows = zb_ternary_rows;
    static const report_texts binary_texts;
    static const report_texts ternary_texts;
};

} // namespace sq3::material_models::overrides
