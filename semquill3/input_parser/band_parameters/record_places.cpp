#include "input_parser/band_parameters/record_places.hpp"

#include "common/output.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace sq3::band_parameters {

namespace {

using block_entries::entries;
using block_entries::source;

// The line of `specifier` in the first entry of `keyword` whose `key` is
// `type`; an input entry counts only when it applies to the material (its
// "apply-to-material-numbers" lists it, or it has none). -1 when that
// entry does not give the specifier or there is none.
int first_entry_line(std::string_view keyword, source from, std::string_view key, std::string_view type,
                     int material_number, std::string_view specifier, value_kind kind) {
    for (entries e(keyword, from); e.next();) {
        std::string v;
        if (!e.get(key, v) || input_parser::rtrim(v) != input_parser::rtrim(type)) continue;
        if (from == source::input_file && material_number > 0) {
            const std::vector<int>* numbers = nullptr;
            if (e.get("apply-to-material-numbers", numbers) && numbers &&
                std::find(numbers->begin(), numbers->end(), material_number) == numbers->end())
                return -1;
        }
        bool present = false;
        if (kind == value_kind::list) {
            const std::vector<double>* values = nullptr;
            present = e.get(specifier, values);
        } else {
            double value = 0;
            present = e.get(specifier, value);
        }
        return present ? e.line() : -1;
    }
    return -1;
}

void place_line(std::string_view specifier, std::string_view key, std::string_view type,
                std::string_view keyword, int material_number, value_kind kind, overrides input) {
    const int input_line =
        input == overrides::taken
            ? first_entry_line(keyword, source::input_file, key, type, material_number, specifier, kind)
            : -1;
    const int line = input_line > 0
                         ? input_line
                         : first_entry_line(keyword, source::database, key, type, 0, specifier, kind);
    std::string text = " ";
    for (std::string_view part :
         {specifier, std::string_view(" of "), key, std::string_view(" "), input_parser::rtrim(type)})
        text.append(part);
    if (line <= 0) {
        out::line(
            text.append(": no entry of ").append(keyword).append(" in the input or the database gives it"));
        return;
    }
    const std::string_view file =
        input_line > 0 ? block_entries::input_file() : std::string_view(d_parameters::input_filenamec);
    text.append(input_line > 0 ? ": input file " : ": database ").append(file);
    out::line(text.append(", line ").append(std::to_string(line)).append(", ").append(keyword));
}

} // namespace

void place_binary_value(bool wurtzite, std::string_view type, int material_number, std::string_view specifier,
                        value_kind kind, overrides input) {
    place_line(specifier, "binary-type", type, wurtzite ? "$binary-wz-default" : "$binary-zb-default",
               material_number, kind, input);
}

void place_ternary_value(bool wurtzite, std::string_view type, int material_number,
                         std::string_view specifier, value_kind kind, overrides input) {
    place_line(specifier, "ternary-type", type, wurtzite ? "$ternary-wz-default" : "$ternary-zb-default",
               material_number, kind, input);
}

void place_record_value(int material_number, std::string_view specifier, std::string_view bowing,
                        value_kind kind) {
    const int model = model_kind(material_number);
    const bool wurtzite = model == 3 || model == 4;
    if (model == 1 || model == 3) {
        place_binary_value(wurtzite, binary_of(material_number).binary_type, material_number, specifier,
                           kind);
        return;
    }
    if (model != 2 && model != 4) return;
    const auto ends = [&](const auto& t) {
        out::line(" Material " + std::to_string(material_number) + " '" +
                  std::string(input_parser::rtrim(material_name(material_number))) +
                  "' takes it from binary(x) " + std::string(input_parser::rtrim(t.binary_x.binary_type)) +
                  ", binary(1-x) " + std::string(input_parser::rtrim(t.binary_1mx.binary_type)) +
                  " and the bowing of ternary-type " + std::string(input_parser::rtrim(t.ternary_type)) +
                  ":");
        place_binary_value(wurtzite, t.binary_x.binary_type, material_number, specifier, kind);
        place_binary_value(wurtzite, t.binary_1mx.binary_type, material_number, specifier, kind);
        place_ternary_value(wurtzite, t.ternary_type, material_number, bowing, kind);
    };
    if (model == 2)
        ends(ternary_zb_of(material_number));
    else
        ends(ternary_wz_of(material_number));
}

} // namespace sq3::band_parameters
