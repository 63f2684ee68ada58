#include "input_parser/material_models/record_ranges.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/override_ranges.hpp"
#include "input_parser/material_models/wz_override_rows.hpp"
#include "input_parser/material_models/zb_override_rows.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sq3::material_models {

namespace {

using input_parser::rtrim;

// The values checked by the set-up's own stops, which name them.
bool checked_later(std::string_view specifier) {
    return specifier.ends_with("nonparabolicities") || specifier.ends_with("dielectric-constants") ||
           specifier == "optical-dielectric-constant" || specifier == "8x8kp-parameters";
}

// The values of one binary record; `end` names the end binary of a
// ternary ("binary(x)", "binary(1-x)") or is empty for a binary material.
template <class Binary>
void check_binary(const Binary& r, int material_number, std::string_view material, std::string_view end) {
    constexpr bool wurtzite = std::is_same_v<Binary, type_binary_wz_dflt>;
    using rows = overrides::crystal<Binary>;
    const std::string_view keyword = rows::binary_keyword;
    for (const auto& w : rows::binary_rows) {
        if (checked_later(w.specifier)) continue;
        std::vector<double> values;
        if (w.real)
            values = {r.*w.real};
        else if (w.reals)
            values = r.*w.reals;
        else
            continue;
        const auto failure = overrides::first_failure(w.specifier, values, wurtzite);
        if (!failure) continue;
        out::print({"Error " + std::string(keyword) + ": " + failure->text});
        std::string who = " Material " + std::to_string(material_number) + " '" + std::string(material) + "'";
        if (!end.empty())
            who += " takes it from its " + std::string(end) + " " + std::string(rtrim(r.binary_type));
        out::line(who + ", whose value stands at:");
        band_parameters::place_binary_value(wurtzite, r.binary_type, material_number, w.specifier,
                                            w.real ? band_parameters::value_kind::single
                                                   : band_parameters::value_kind::list);
        block_entries::values_line(std::string(w.specifier) + " =", values);
        stop();
    }
}

template <class Binary, class Ternary>
void check_material(int model, std::size_t nth, int material_number, std::string_view material,
                    const std::vector<Binary>& binaries, const std::vector<Ternary>& ternaries,
                    int binary_model) {
    if (model == binary_model) {
        if (nth <= binaries.size() && binaries[nth - 1].filled)
            check_binary(binaries[nth - 1], material_number, material, "");
        return;
    }
    if (nth > ternaries.size()) return;
    const Ternary& t = ternaries[nth - 1];
    if (t.binary_x.filled) check_binary(t.binary_x, material_number, material, "binary(x)");
    if (t.binary_1mx.filled) check_binary(t.binary_1mx, material_number, material, "binary(1-x)");
}

} // namespace

void check_record_ranges() {
    const auto& info = module_type_material_info::material_info;
    for (std::size_t n = 0; n < info.size() && n < material_to_nth_model.size(); ++n) {
        const int nth = material_to_nth_model[n];
        if (nth < 1) continue;
        const int model = info[n].material_model_number;
        const int number = static_cast<int>(n) + 1;
        const std::string_view name = rtrim(info[n].material_name);
        const auto at = static_cast<std::size_t>(nth);
        if (model == 1 || model == 2)
            check_material(model, at, number, name, binary_zb_dflt, ternary_zb_dflt, 1);
        else if (model == 3 || model == 4)
            check_material(model, at, number, name, binary_wz_dflt, ternary_wz_dflt, 3);
    }
}

} // namespace sq3::material_models
