/*
 * Checks that the conduction and valence band masses in the materials' records are positive.
 * check_band_masses walks the materials and picks the crystal's tables by model number,
 * check_material finds the record or the two end binaries, and check_binary tests the lists and
 * reports a bad value. The tables are only read here, so they must be filled, and overrides
 * applied, beforehand for the final values to be tested.
 */
#include "input_parser/material_models/record_ranges.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_readers.hpp"
#include "input_parser/material_models/wz_override_rows.hpp"
#include "input_parser/material_models/zb_override_rows.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sq3::material_models {

namespace {

using input_parser::rtrim;

// The values of one binary record; `end` names the end binary of a
// ternary ("binary(x)", "binary(1-x)") or is empty for a binary material.
template <class Binary>
void check_binary(const Binary& r, int material_number, std::string_view material, std::string_view end) {
    constexpr bool wurtzite = std::is_same_v<Binary, type_binary_wz_dflt>;
    const std::string_view keyword = overrides::crystal<Binary>::binary_keyword;
    // The table refers to the record's own vectors rather than copying them. Conduction masses
    // come first, so they are reported first if both lists are bad.
    const struct {
        std::string_view specifier;
        const std::vector<double>& values;
    } lists[] = {{"conduction-band-masses", r.conduction_band_masses},
                 {"valence-band-masses", r.valence_band_masses}};
    for (const auto& [specifier, values] : lists) {
        // Written as !(m > 0) so that NaN is caught along with zero and negative masses; m <= 0
        // would let NaN pass. An empty list passes.
        const auto bad = std::find_if(values.begin(), values.end(), [](double m) { return !(m > 0); });
        if (bad == values.end()) continue;
        // The position is reported counting from 1: for masses 0.2, 0, 0.3 the iterator difference
        // is 1 and the message names value 2.
        out::print({"Error " + std::string(keyword) + ": every mass of '" + std::string(specifier) +
                    "' must be positive [m0]; value " + std::to_string(bad - values.begin() + 1) +
                    " is not."});
        std::string who = " Material " + std::to_string(material_number) + " '" + std::string(material) + "'";
        if (!end.empty())
            who += " takes it from its " + std::string(end) + " " + std::string(rtrim(r.binary_type));
        out::line(who + ", whose value stands at:");
        band_parameters::place_binary_value(wurtzite, r.binary_type, material_number, specifier);
        block_entries::values_line(std::string(specifier) + " =", values);
        stop();
    }
}

// nth is a position counted from 1 in the table of the material's own kind, binary or ternary. A
// position past the table's end or a record not marked filled is skipped without a message.
template <class Binary, class Ternary>
void check_material(int model, std::size_t nth, int material_number, std::string_view material,
                    const std::vector<Binary>& binaries, const std::vector<Ternary>& ternaries,
                    int binary_model) {
    if (model == binary_model) {
        if (nth <= binaries.size() && at1(binaries, nth).filled)
            check_binary(at1(binaries, nth), material_number, material, "");
        return;
    }
    // Any model other than binary_model is taken as a ternary here, so the caller must pass only
    // the two model numbers of one crystal.
    if (nth > ternaries.size()) return;
    const Ternary& t = at1(ternaries, nth);
    if (t.binary_x.filled) check_binary(t.binary_x, material_number, material, "binary(x)");
    if (t.binary_1mx.filled) check_binary(t.binary_1mx, material_number, material, "binary(1-x)");
}

} // namespace

void check_band_masses() {
    const auto& info = module_type_material_info::material_info;
    // Both tables are indexed by material number, so the shorter one bounds the loop.
    const std::size_t count = std::min(info.size(), material_to_nth_model.size());
    for (std::size_t m = 1; m <= count; ++m) {
        const int nth = at1(material_to_nth_model, m);
        // This must come before the cast to size_t below, where a negative position would turn
        // into a huge one.
        if (nth < 1) continue;
        const int model = at1(info, m).material_model_number;
        const int number = static_cast<int>(m);
        const std::string_view name = rtrim(at1(info, m).material_name);
        const auto at = static_cast<std::size_t>(nth);
        // Models 1 and 3 are the binaries, 2 and 4 the ternaries; a material with another model
        // number is not checked.
        if (model == 1 || model == 2)
            check_material(model, at, number, name, binary_zb_dflt, ternary_zb_dflt, 1);
        else if (model == 3 || model == 4)
            check_material(model, at, number, name, binary_wz_dflt, ternary_wz_dflt, 3);
    }
}

} // namespace sq3::material_models
