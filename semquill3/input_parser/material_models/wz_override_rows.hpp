// The wurtzite override readers: the rows of "$binary-wz-default" as the
// binary reader and the end binaries of the ternary reader apply it, the
// bowing values of "$ternary-wz-default", each with its error numbers, and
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

// The rows of "$binary-wz-default" before the minima, and the spontaneous
// polarization after them, in reading order.
extern const std::array<row<type_binary_wz_dflt>, 25> wz_binary_rows;
extern const std::array<row<type_binary_wz_dflt>, 1> wz_trailing_rows;
// The value rows of "$ternary-wz-default", in reading order.
extern const std::array<row<type_ternary_wz_dflt>, 21> wz_ternary_rows;

template <> struct crystal<type_binary_wz_dflt> {
    static constexpr int binary_model = 3;
    static constexpr int ternary_model = 4;
    static constexpr std::string_view binary_keyword = "$binary-wz-default";
    static constexpr std::string_view ternary_keyword = "$ternary-wz-default";
    static constexpr std::string_view binary_routine = "read_wz_binary_models";
    static constexpr std::string_view ternary_routine = "read_wz_ternary_models";
    static std::vector<type_binary_wz_dflt>& binaries() { return binary_wz_dflt; }
    static std::vector<type_ternary_wz_dflt>& ternaries() { return ternary_wz_dflt; }
    static expected_counts expectations(std::string_view routine) { return wz_default_expectations(routine); }
    static bool reload(type_binary_wz_dflt& r, const database_checks& c) { return reload_wz_binary(r, c); }
    static constexpr std::span<const row<type_binary_wz_dflt>> binary_rows = wz_binary_rows;
    static constexpr std::span<const row<type_binary_wz_dflt>> trailing_rows = wz_trailing_rows;
    static constexpr std::span<const row<type_ternary_wz_dflt>> ternary_rows = wz_ternary_rows;
    static const report_texts binary_texts;
    static const report_texts ternary_texts;
};

} // namespace sq3::material_models::overrides
