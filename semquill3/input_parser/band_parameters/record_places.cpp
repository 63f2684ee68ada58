/*
 * Finds and prints the file and line from which a record value was taken, to go with an error
 * message. The search repeats the lookup in the parsed entries: first the input file, then the
 * database, with the first entry of the type deciding in each. Public calls for a material split
 * it into its binaries and bowing and end in place_line, which prints one line per place. Nothing
 * here stops the run or changes a record; a value that is not found is reported as such.
 */
#include "input_parser/band_parameters/record_places.hpp"

#include "common/output.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/material_models/override_entries.hpp"
#include "input_parser/text_util.hpp"

#include <span>
#include <string>
#include <vector>

namespace sq3::band_parameters {

namespace {

using block_entries::entries;
using block_entries::source;

// The line of `specifier` in the first entry of `keyword` whose `key` is
// `type`, as the override readers take it; an input entry counts only when
// it applies to the material (its "apply-to-material-numbers" lists it, or
// it has none). -1 when that entry does not give the specifier or there is
// none.
int first_entry_line(std::string_view keyword, source from, std::string_view key, std::string_view type,
                     int material_number, std::string_view specifier, value_kind kind) {
    namespace ov = material_models::overrides;
    entries e(keyword, from);
    // Only the first entry of the type is looked at. If it does not apply or lacks the specifier,
    // later entries of the same type are not tried.
    if (!ov::find_first(e, key, type)) return -1;
    // Database entries skip this test, and so does a material number of 0.
    if (from == source::input_file && material_number > 0 && !ov::applies_to(e, material_number)) return -1;
    bool present = false;
    // The type of the variable selects which get is called, list or single real. The value itself
    // is dropped; only its presence counts.
    if (kind == value_kind::list) {
        const std::vector<double>* values = nullptr;
        present = e.get(specifier, values);
    } else {
        double value = 0;
        present = e.get(specifier, value);
    }
    return present ? e.line() : -1;
}

void place_line(std::string_view specifier, std::string_view key, std::string_view type,
                std::string_view keyword, int material_number, value_kind kind, overrides input) {
    const int input_line =
        input == overrides::taken
            ? first_entry_line(keyword, source::input_file, key, type, material_number, specifier, kind)
            : -1;
    // The database is the fallback whenever the input gives no line, including when the input was
    // to be ignored. It is searched with material number 0, as its entries are not tied to a
    // material.
    const int line = input_line > 0
                         ? input_line
                         : first_entry_line(keyword, source::database, key, type, 0, specifier, kind);
    std::string text = " ";
    for (std::string_view part :
         {specifier, std::string_view(" of "), key, std::string_view(" "), input_parser::rtrim(type)})
        text.append(part);
    // Reached when neither source gives the specifier; the line says so and the function returns
    // normally.
    if (line <= 0) {
        out::line(
            text.append(": no entry of ").append(keyword).append(" in the input or the database gives it"));
        return;
    }
    // Tests the same condition that chose line above, so the file name and the line number belong
    // together. input_filenamec is used here as the name of the database file.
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

// A material model that is neither binary nor ternary prints nothing, since these lines only add
// to a message.
void place_record_values(int material_number, std::span<const record_item> items) {
    by_kind(
        material_number,
        [&](int model, const binary_record& b) {
            // Model 3 is the wurtzite binary; the other binary model is zincblende.
            for (const record_item& i : items)
                place_binary_value(model == 3, b.binary_type, material_number, i.specifier, i.kind);
        },
        [&](int model, const auto& t) {
            const bool wurtzite = model == 4;
            // Printed once ahead of the places, so that the lines for the two binary types below
            // can be told apart as binary(x) and binary(1-x).
            out::line(" Material " + std::to_string(material_number) + " '" +
                      std::string(input_parser::rtrim(material_name(material_number))) + "' takes " +
                      (items.size() == 1 ? "it" : "them") + " from binary(x) " +
                      std::string(input_parser::rtrim(t.binary_x.binary_type)) + ", binary(1-x) " +
                      std::string(input_parser::rtrim(t.binary_1mx.binary_type)) +
                      " and the bowing of ternary-type " + std::string(input_parser::rtrim(t.ternary_type)) +
                      ":");
            for (const record_item& i : items) {
                place_binary_value(wurtzite, t.binary_x.binary_type, material_number, i.specifier, i.kind);
                place_binary_value(wurtzite, t.binary_1mx.binary_type, material_number, i.specifier, i.kind);
                // The bowing has its own specifier but shares the item's kind, so a list value is
                // expected to have a list of bowings.
                if (!i.bowing.empty())
                    place_ternary_value(wurtzite, t.ternary_type, material_number, i.bowing, i.kind);
            }
        },
        [](int) {});
}

void place_record_value(int material_number, std::string_view specifier, std::string_view bowing,
                        value_kind kind) {
    // The span points at this local item, which is enough because it is used only during the call.
    const record_item item{specifier, bowing, kind};
    place_record_values(material_number, std::span<const record_item>(&item, 1));
}

} // namespace sq3::band_parameters
