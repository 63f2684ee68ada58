/*
 * Prints the reports for entries whose lists, minima or parameters have the wrong count. Reports
 * on lists of a default type are driven by a table: a counted_list value picks a row, which
 * supplies both the wording and the record field whose length is the expected count. The other
 * reports spell out their text and take their numbers as arguments. All output goes line by line
 * through out::print, mostly by way of text, labelled and counted. The functions check nothing and
 * return after printing, so ending the run is left to the caller.
 */
#include "input_parser/material_models/override_messages.hpp"

#include "common/output.hpp"
#include "input_parser/text_util.hpp"

#include <string>
#include <utility>
#include <vector>

namespace sq3::material_models::overrides::messages {

namespace {

// Shared by the minima and parameter reports. Reports that indent their lines by a blank print
// keyword and specifier with labels of their own instead.
void place(std::string_view keyword, std::string_view specifier) {
    labelled("Keyword    : ", keyword);
    labelled("Specifier  : ", specifier);
}

// The line that says where the values were read: `input_text` for the input
// file, the database's wording for the database.
void taken_from(source from, std::string_view input_text, int line) {
    // The database wording is the same for every report, while the input wording varies, which is
    // why the caller passes it. The line number is printed as given, so a 0 or -1 kept in the
    // working state would show up as such.
    counted(from == source::database ? "Data were taken from database at line no. " : input_text, line);
}

// The word carries no blanks; the caller's text must bring them on either side.
std::string_view band_word(bool valence) {
    return valence ? "valence" : "conduction";
}

// The opening lines of a count report (a second one where `first2` is
// given) and the list it counts: `reals` or `integers` of every binary
// record, the spontaneous polarization of a wurtzite one where neither.
struct counted_report {
    // Opens the report. The wording between this and `third` is common to the rows and stands in
    // default_type_count.
    std::string_view first;
    std::size_t first_width;
    // Continues the sentence "To specify a different number", so it must begin with a blank and "
    // of", and must end where " known as a default type" can follow.
    std::string_view third;
    std::size_t third_width;
    // At most one of the two pointers is set in a row. Rows may share a field and differ in
    // wording only, as the two Varshni rows do.
    std::vector<double> binary_record::*reals;
    std::vector<int> binary_record::*integers;
    // Empty for a report with a single opening line; default_type_count then prints no second
    // line.
    std::string_view first2 = {};
    std::size_t first2_width = 0;
};

constexpr std::string_view conduction_third =
    " of conduction bands you must specify a material type which is not";
constexpr std::string_view valence_third = " of valence bands you must specify a material type which is not";
constexpr std::string_view values_third = " of values you must specify a material type which is not";
constexpr std::string_view varshni_third =
    " of Varshni parameters you must specify a material type which is not";

using R = binary_record;
// In the order of counted_list.
const counted_report counted_reports[] = {
    {" Number of conduction band masses in the input file are inconsistent", 0, conduction_third, 68,
     &R::conduction_band_masses, nullptr},
    {" Number of cb. nonparabolicities in the input file are inconsistent", 68, conduction_third, 68,
     &R::conduction_band_nonparabolicities, nullptr},
    {" Number of cond. band energies in the input file are inconsistent", 68, conduction_third, 68,
     &R::conduction_band_energies, nullptr},
    {" Number of c.band degeneracies in the input file are inconsistent", 68, conduction_third, 68, nullptr,
     &R::conduction_band_degeneracies},
    {" Number of valence band masses in the input file are inconsistent", 68, valence_third, 68,
     &R::valence_band_masses, nullptr},
    {" Number of vb. nonparabolicities in the input file are inconsistent", 68, valence_third, 68,
     &R::valence_band_nonparabolicities, nullptr},
    {" Number of valence band energies in the input file are inconsistent", 68, valence_third, 68,
     &R::valence_band_energies, nullptr},
    {" Number of v.band degeneracies in the input file are inconsistent", 68, valence_third, 68, nullptr,
     &R::valence_band_degeneracies},
    {" Number of Varshni parameters in the input file is inconsistent", 68, varshni_third, 0,
     &R::varshni_parameters, nullptr},
    {" Number of Varshni parameters in the input file are inconsistent", 68, varshni_third, 0,
     &R::varshni_parameters, nullptr},
    {" Number of lattice constants in the input file is inconsistent", 68,
     " of lattice constants you must specify a material type which is not", 68, &R::lattice_constants,
     nullptr},
    {{}, 0, {}, 0, &R::lattice_constants_temp_coeff, nullptr}, // five opening lines of its own
    {" Number of static dielectric constants in the input file is inconsistent", 68, values_third, 68,
     &R::static_dielectric_constants, nullptr},
    {" Number of absolute cb. deformation potentials in the input file is inconsistent", 68, values_third, 68,
     &R::absolute_deformation_potentials_cbs, nullptr},
    {" Number of uniaxial cb. deformation potentials in the input file is inconsistent", 68, values_third, 68,
     &R::uniax_cb_deformation_potentials, nullptr},
    {" Number of piezoelectric constants in the input file is inconsistent", 68, values_third, 68,
     &R::piezo_electric_constants, nullptr},
    {" Number of elastic constants in the input file is inconsistent", 68, values_third, 68,
     &R::elastic_constants_values, nullptr},
    {" Number of pyro-polarizations in the input file is inconsistent", 68, values_third, 68, nullptr,
     nullptr},
    {" Number of values in the input file for the diagonal elements of the", 69, values_third, 61,
     &R::static_dielectric_constants, nullptr, " static dielectric constant are inconsistent", 45},
    {" Number of values in input file for the pyro-polarizations are inconsistent", 76, values_third, 61,
     nullptr, nullptr},
};

// The enumerator's value is the row index, unchecked. A new enumerator needs its row at the same
// position, otherwise later lists get the wording and the length of a neighbour, or the read runs
// past the table.
const counted_report& report_of(counted_list list) {
    return counted_reports[static_cast<std::size_t>(list)];
}

} // namespace

// Fixed wording goes through here. Lines with a number in the middle are handed to out::print
// directly.
void text(std::string_view line, std::size_t width) {
    out::print({input_parser::padded(line, width)});
}

// Trailing blanks of the value are dropped, but the label is printed as it stands, since its
// blanks align the colons.
void labelled(std::string_view label, std::string_view value) {
    out::print({label, input_parser::rtrim(value)});
}

// The label must bring its own separator, such as ": " or "= ".
void counted(std::string_view label, int value) {
    out::print({label, value});
}

// Finds which list a report means when one error number covers several, using the specifier of the
// read. The comparison ignores trailing blanks but not letter case.
counted_list list_of_number_8(std::string_view specifier) {
    using enum counted_list;
    constexpr std::pair<std::string_view, counted_list> lists[] = {
        {"static-dielectric-constants", static_dielectric_constants},
        {"absolute-deformation-potentials-cbs", abs_deformation_potentials_cbs},
        {"uniax-cb-deformation-potentials", uniax_cb_deformation_potentials},
        {"piezo-electric-constants", piezo_electric_constants},
        {"elastic-constants", elastic_constants},
        {"pyro-polarization", pyro_polarization},
    };
    for (const auto& [name, list] : lists)
        if (input_parser::rtrim(specifier) == name) return list;
    // The fallback for every name outside the table. A further list reported under this number has
    // to be entered above, or its report will speak of valence band degeneracies.
    return vb_degeneracies;
}

// Gives the "expected" number of a report. store_list raises its error before copying anything, so
// at that moment the field still has the length the entry was compared with.
std::size_t held_length(counted_list list, const binary_record& record) {
    const counted_report& c = report_of(list);
    // A null pointer to member compares unequal to a pointer to any member, even the first one, so
    // this test is reliable for every field.
    if (c.reals) return (record.*c.reals).size();
    if (c.integers) return (record.*c.integers).size();
    // Reached by the pyro-polarization rows, whose field a plain binary_record does not have. Pass
    // the wurtzite record itself to get the real length.
    return 0;
}

// Overload resolution picks this one only when the static type is the wurtzite record; through a
// binary_record reference the base version runs.
std::size_t held_length(counted_list list, const type_binary_wz_dflt& record) {
    const counted_report& c = report_of(list);
    if (!c.reals && !c.integers) return record.pyro_polarization.size();
    // The cast selects the base overload. Without it the call would resolve to this function again
    // and never end.
    return held_length(list, static_cast<const binary_record&>(record));
}

// Explains that a list must keep the length the default type holds. With 3 masses held and 2
// given, it prints 3 as expected and 2 as found.
void default_type_count(counted_list list, std::string_view material_type,
                        std::optional<std::string_view> binary_type, std::size_t held, int found,
                        std::optional<int> line) {
    const counted_report& c = report_of(list);
    // This list's row has empty texts, so its wording is written out here; the row still serves
    // held_length. The branch must come before any use of the row's texts.
    if (list == counted_list::lattice_temperature_coefficients) {
        text(" Number of coefficients for temperature dependent lattice constants", 68);
        text(" in the input file is inconsistent with the default type you've", 68);
        text(" chosen. To specify a different number of values you must");
        text(" specify a material type which is not known as a default type. In", 68);
        text(" case you've simply forgotten to specify a number, correct the input file.");
    } else {
        text(c.first, c.first_width);
        if (!c.first2.empty()) text(c.first2, c.first2_width);
        text(" with the default type you've chosen. To specify a different number", 68);
        text(c.third, c.third_width);
        text(" known as a default type. In case you've simply forgotten to specify");
        text(" a number, correct the input file.", 68);
    }
    labelled(" material type   : ", material_type);
    // Printed under the same label as the line before, so a report can name two types, one below
    // the other.
    if (binary_type) labelled(" material type   : ", *binary_type);
    counted(" Numbers expected: ", static_cast<int>(held));
    counted(" Numbers found   : ", found);
    // Without a line number the report simply ends after the counts.
    if (line) counted(" Line number     : ", *line);
}

// Used where an entry of an unknown type leaves out a value. apply_rows stops at the first missing
// specifier, so a user who omitted several learns of them one run at a time, in row order.
void nondefault_values(std::string_view model, std::string_view type, std::string_view name,
                       std::string_view keyword, std::string_view specifier) {
    text(" You specified a nondefault type material, so give me the numbers", 68);
    text(" for it. What I know is:", 68);
    text(input_parser::cat(" material model  : ", model));
    labelled(" material type   : ", type);
    labelled(" material name   : ", name);
    text(" Currently I need input for:", 68);
    labelled(" keyword   : ", keyword);
    labelled(" specifier : ", specifier);
}

void minima_per_band(bool valence, int bands, int given, std::string_view keyword, std::string_view specifier,
                     source from, int line) {
    text("Expected number of values for equivalent minima in each");
    text(input_parser::cat(band_word(valence), " band differs from the number of bands."));
    text("I need a number for each band.");
    out::print({"I have ", bands, " bands, but know only for ", given, " of"});
    text("it the number of equivalent minima attached to them.");
    place(keyword, specifier);
    taken_from(from, "Data were taken partially from input file at line no. ", line);
}

// Twice the minima must equal the degeneracy: 3 minima require 6, so a degeneracy of 4 leads here.
// `band` counts from 1, as in check_degeneracies.
void minima_against_degeneracy(bool valence, int minima, int band, int degeneracy, std::string_view keyword,
                               std::string_view specifier, source from, int line) {
    out::print(
        {"Number of equivalent minima (=", minima, valence ? ") in valence band " : ") in conduction band "});
    out::print({"no. ", band, " is inconsistent with the degeneracy of that band."});
    text("The degeneracy factor should differ only by a factor of 2", 58);
    text("due to spin degeneracy from the number of equivalent minima.");
    counted("Degeneracy: ", degeneracy);
    place(keyword, specifier);
    taken_from(from, "Data were taken partially from input file at line no. ", line);
}

// `minima` is the total over all bands, not that of one band. `expected` is printed as passed, so
// the caller must keep it at three times `minima`: 4 minima go with 12.
void minima_vectors(bool valence, int minima, int found, int expected, std::string_view keyword,
                    std::string_view specifier, source from, int line) {
    out::print({"Number of minima (=", minima, valence ? ") in valence bands " : ") in conduction bands "});
    text("is inconsistent with the number of vector components,");
    text("pointing to these minima!");
    text("3 vector components are expected for each minimum.");
    counted("Number of values found   : ", found);
    counted("Number of values expected: ", expected);
    place(keyword, specifier);
    taken_from(from, "Data were partially taken from input file at line no. ", line);
}

// `needed` is nine per minimum, three axes of three components, so 4 minima need 36. It is not
// derived here from `minima`.
void minima_axes(bool valence, int minima, int needed, int found, std::string_view keyword,
                 std::string_view specifier, source from, int line) {
    text(input_parser::cat("Total number of partially equivalent minima in ", band_word(valence)));
    counted("bands is ", minima);
    text("I need 3 vectors as the principal axes of the mass tensor in");
    text("each minumum. Each vector must be specified by 3 components,");
    out::print({"which means I need ", needed, " numbers in total. However, the "});
    // The origin also changes this sentence, not just the closing line that taken_from prints.
    out::print({from == source::database ? "amount of numbers in the database is "
                                         : "amount of numbers in the input file is ",
                found, "."});
    place(keyword, specifier);
    taken_from(from, "Data were taken from input file at line no. ", line);
}

// Serves both lists a rebuild requires, the k-vectors and the principal axes. apply_minima asks
// for the k-vectors first, so when both are absent only their report appears.
void changed_bands(bool valence, std::string_view keyword, std::string_view specifier, std::string_view model,
                   std::string_view type, std::string_view name, bool with_axes, int minima, int needed) {
    if (valence)
        text(" You changed the number of valence bands of a default type", 59);
    else
        text(" You changed the number of conductions bands of a default type", 63);
    text(" material, so give me new numbers for:", 39);
    labelled(" keyword   : ", keyword);
    labelled(" specifier : ", specifier);
    if (valence)
        text(" Alternatively, change back the number of valence bands.", 64);
    else
        text(" Alternatively, change back the number of conductions bands.", 68);
    text(" What I know else:", 68);
    text(input_parser::cat(" material model  : ", model));
    labelled(" material type   : ", type);
    labelled(" material name   : ", name);
    // `minima` and `needed` are used only below this point; a report on the k-vectors may pass
    // anything for them.
    if (!with_axes) return;
    text(input_parser::cat(" Total number of partially equivalent minima in ", band_word(valence)));
    counted(" bands is ", minima);
    text(" I need 3 vectors as the principal axes of the mass tensor in");
    text(" each minumum. Each vector must be specified by 3 components,");
    out::print({" which means I need ", needed, " numbers in total. "});
}

// `set` is used twice, to pick the caller's wording and to pick the expected number. A new set
// needs an entry in `texts` as well as a case below; without the case the report would end after
// the number found.
void parameter_count(const parameter_texts& texts, parameter_set set, const expected_counts& expected,
                     std::string_view keyword, std::string_view specifier, source from, int line, int found) {
    const fixed_texts& t = texts[static_cast<std::size_t>(set)];
    text(t.first, t.first_width);
    text(t.second, t.second_width);
    place(keyword, specifier);
    taken_from(from, "Data were taken from input file at line no. ", line);
    counted("Number of parameters found    = ", found);
    // The first three numbers come from the same expected_counts fields that count_accepted
    // compares with, so the report shows the limit that was applied. The last two are fixed, and
    // must change together with exactly_6 and exactly_5 there.
    switch (set) {
    case parameter_set::kp6x6:
        counted("Number of parameters expected = ", expected.number_of_6x6kp_parameters);
        break;
    case parameter_set::kp8x8:
        counted("Number of parameters expected = ", expected.number_of_8x8kp_parameters);
        break;
    case parameter_set::uniax_vb:
        counted("Number of parameters expected = ", expected.number_uniax_vb_def_pots);
        break;
    case parameter_set::varshni:
        text("Number of parameters expected = 6");
        break;
    case parameter_set::luttinger:
        counted("Number of parameters expected = ", 5);
        break;
    }
}

} // namespace sq3::material_models::overrides::messages
