#include "input_parser/material_models/override_readers.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/wz_override_rows.hpp"
#include "input_parser/material_models/zb_override_rows.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace sq3::material_models::overrides {

using block_entries::entries;
namespace msg = messages;
using msg::counted_list;

namespace {

const type_material_info& material_at(int index) {
    return at1(module_type_material_info::material_info, index);
}

// A count check with a report number of its own, if `number` is one.
const numbered_list* numbered(const report_texts& t, int number) {
    for (const numbered_list& l : t.lists)
        if (l.number == number) return &l;
    return nullptr;
}

// After the frame of a number without a report.
void no_report(const report_texts& t, int number) {
    if (number > t.silent_up_to) msg::text("Undefined call to SUBROUTINE ERROR :=(");
}

// The k-vectors and principal axes given without their counts.
void companion_missing(bool valence, std::string_view keyword, std::string_view specifier) {
    msg::text(" If the following specifier is present,");
    msg::labelled(" keyword   = ", keyword);
    msg::labelled(" specifier = ", specifier);
    msg::text(valence ? " then also 'number-of-minima-of-vband' is required."
                      : " then also 'number-of-minima-of-cband' is required.");
}

int entry_of(const std::vector<int>& v, int index) {
    return index >= 1 && static_cast<std::size_t>(index) <= v.size() ? at1(v, index) : 0;
}

// The opening lines of a report: a rule of `width` characters, the line that
// names the routine, the rule again.
void frame(std::size_t width, std::string_view routine_line) {
    const std::string rule = "!" + std::string(width - 2, '-') + "!";
    msg::text(rule);
    msg::text(routine_line);
    msg::text(rule);
}

// Visits the materials of material model `model` in material order with
// their records among `records`, the reader's state naming both.
template <class Record, class Visit>
void each_material(reader& r, int model, std::vector<Record>& records, const Visit& visit) {
    const auto& info = module_type_material_info::material_info;
    for (std::size_t i = 1; i <= info.size(); ++i) {
        const type_material_info& m = at1(info, i);
        if (m.material_model_number != model) continue;
        const int n = at1(material_to_nth_model, i);
        if (n < 1 || static_cast<std::size_t>(n) > records.size()) continue; // kind not listed
        r.state.record_index = n;
        r.state.material_index = static_cast<int>(i);
        visit(m, at1(records, n));
    }
}

// Every material number an entry of `keyword` applies to must be one of the
// input's materials: an entry for a number the device lacks would apply to
// nothing, silently. Checked once the readers of a crystal kind are done, so
// that their own reports of an entry that misses its material come first.
void check_applied_numbers(std::string_view keyword) {
    const auto& info = module_type_material_info::material_info;
    for (entries e(keyword); e.next();) {
        const std::vector<int>* numbers = nullptr;
        if (!e.get("apply-to-material-numbers", numbers)) continue;
        for (int n : *numbers) {
            const bool known = std::any_of(info.begin(), info.end(), [n](const type_material_info& m) {
                return m.material_number == n;
            });
            if (known) continue;
            out::print({"Error " + std::string(keyword) +
                        ": 'apply-to-material-numbers' names material number " + std::to_string(n) + ","});
            std::vector<int> defined;
            for (const type_material_info& m : info)
                defined.push_back(m.material_number);
            block_entries::values_line("but the input defines the material numbers:", defined);
            block_entries::place_lines(e, block_entries::labels::compact);
            stop();
        }
    }
}

} // namespace

// ---- the binary reader ----

template <class Binary> const type_material_info& binary_reader<Binary>::material() const {
    return material_at(state.material_index);
}

template <class Binary> const Binary& binary_reader<Binary>::record() const {
    return at1(crystal<Binary>::binaries(), state.record_index);
}

template <class Binary> int binary_reader<Binary>::total_minima(bool valence) const {
    return overrides::total_minima(valence ? record().number_of_minima_of_vband
                                           : record().number_of_minima_of_cband);
}

// A count against the default type's: what the record holds and what the
// entry gave.
template <class Binary> void binary_reader<Binary>::count_report(counted_list list) const {
    const std::size_t found =
        msg::counts_integers(list) ? state.integer_values.size() : state.real_values.size();
    msg::default_type_count(list, material().material_type, std::nullopt, msg::held_length(list, record()),
                            static_cast<int>(found), std::nullopt);
    // The report names no place: where the counted values stand in the
    // input file follows it.
    if (!state.from_database && state.line > 0) {
        out::print({"Input file: ", std::string(block_entries::input_file())});
        block_entries::place_lines(state.line, state.keyword, state.specifier,
                                   block_entries::labels::compact);
    }
}

template <class Binary> void binary_reader<Binary>::parameter_report(msg::parameter_set set) const {
    msg::parameter_count(crystal<Binary>::binary_texts.parameters, set, state.expected, state.keyword,
                         state.specifier, msg::source::input_file, state.line,
                         static_cast<int>(state.real_values.size()));
}

template <class Binary> void binary_reader<Binary>::report(int number) const {
    const report_texts& t = crystal<Binary>::binary_texts;
    const working_state& s = state;
    const auto found = static_cast<int>(s.real_values.size());
    const bool valence = number >= 18 && number <= 25;
    const auto input = msg::source::input_file;
    if (number >= 1 && number <= 8) {
        // The band lists, in the order of their numbers.
        count_report(number == 8 ? msg::list_of_number_8(s.specifier)
                                 : static_cast<counted_list>(number - 1));
        return;
    }
    if (const numbered_list* l = numbered(t, number)) {
        count_report(l->list);
        return;
    }
    if (t.luttinger != 0 && number == t.luttinger) {
        parameter_report(msg::parameter_set::luttinger);
        return;
    }
    switch (number) {
    case 9:
        msg::nondefault_values(t.model, material().material_type, material().material_name, s.keyword,
                               s.specifier);
        return;
    case 10:
    case 18:
        msg::minima_per_band(valence, s.work_count, static_cast<int>(s.integer_values.size()), s.keyword,
                             s.specifier, input, s.line);
        return;
    case 11:
    case 12:
    case 13:
    case 19:
    case 20:
    case 21: {
        const auto& d = valence ? record().valence_band_degeneracies : record().conduction_band_degeneracies;
        msg::minima_against_degeneracy(valence, s.work_count, s.band, entry_of(d, s.band), s.keyword,
                                       s.specifier, input, s.line);
        return;
    }
    case 14:
    case 22:
        msg::minima_vectors(valence, total_minima(valence), found, s.work_count, s.keyword, s.specifier,
                            input, s.line);
        return;
    case 15:
    case 23:
    case 17:
    case 25:
        msg::changed_bands(valence, s.keyword, s.specifier, t.binary_model, material().material_type,
                           material().material_name, number == 17 || number == 25, total_minima(valence),
                           s.work_count);
        return;
    case 16:
    case 24:
        msg::minima_axes(valence, total_minima(valence), s.work_count, found, s.keyword, s.specifier, input,
                         s.line);
        return;
    case 26:
        parameter_report(msg::parameter_set::kp6x6);
        return;
    case 27:
        parameter_report(msg::parameter_set::kp8x8);
        return;
    case 28:
        parameter_report(msg::parameter_set::uniax_vb);
        return;
    case 29:
        parameter_report(msg::parameter_set::varshni);
        return;
    case 30:
        count_report(counted_list::varshni_is);
        return;
    case 31:
        count_report(counted_list::lattice_constants);
        return;
    case 32:
        count_report(counted_list::lattice_temperature_coefficients);
        return;
    case 33:
    case 34:
        companion_missing(number == 34, s.keyword, s.specifier);
        return;
    default:
        no_report(t, number);
        return;
    }
}

template <class Binary> void binary_reader<Binary>::error(int number) {
    frame(69, crystal<Binary>::binary_texts.frame);
    out::print({"!------ ERROR NUMBER ierr = ", number, " --------------------------!"});
    msg::text("!" + std::string(67, '-') + "!");
    report(number);
    stop();
}

template <class Binary> void read_binary_overrides() {
    using C = crystal<Binary>;
    binary_reader<Binary> r;
    r.state.expected = C::expectations(C::binary_routine);
    const entry_numbers& numbers = binary_entry_numbers[own_record];
    each_material(r, C::binary_model, C::binaries(), [&](const type_material_info& m, Binary& record) {
        record.binary_type = m.material_type;
        record.material_name = m.material_name;
        const bool nondefault = !database_knows(C::binary_keyword, "binary-type", m.material_type);

        // Only the first entry of the type is read for the material.
        entries e(C::binary_keyword);
        if (!find_first(r, e, "binary-type", m.material_type)) return;
        if (!applies_to(r, e, m.material_number)) return;
        apply_binary_entry<Binary>(r, e, record, C::binary_rows, C::trailing_rows, own_record, numbers,
                                   nondefault);
    });
}

// ---- the ternary reader ----

template <class Ternary> void ternary_reader<Ternary>::database_error(int number, const database_read& d) {
    state.keyword = d.keyword;
    state.specifier = d.specifier;
    state.line = d.line;
    state.from_database = true;
    state.integer_values.assign(static_cast<std::size_t>(d.integer_count), 0);
    state.real_values.assign(static_cast<std::size_t>(d.real_count), 0.0);
    state.band = d.band;
    state.work_count = d.expected_count;
    error(number);
}

template <class Ternary> const type_material_info& ternary_reader<Ternary>::material() const {
    return material_at(state.material_index);
}

// Binary(1-x) for the numbers of the third pass and of its database fill.
template <class Ternary> side ternary_reader<Ternary>::side_of(int number) const {
    const report_texts& t = crystal<Binary>::ternary_texts;
    if (const numbered_list* l = numbered(t, number)) return l->s;
    if (number >= 54 && number <= 69)
        return t.database_groups.at(static_cast<std::size_t>(number - 54) / 4).first;
    const bool one_minus_x = (number >= 11 && number <= 18) || (number >= 38 && number <= 53) ||
                             number == 77 || number == 80 || number == 81 || number == 101;
    return one_minus_x ? binary_1mx : binary_x;
}

template <class Ternary>
const typename Ternary::end_binary& ternary_reader<Ternary>::end_binary(int number) const {
    const Ternary& t = at1(crystal<Binary>::ternaries(), state.record_index);
    return side_of(number) == binary_1mx ? t.binary_1mx : t.binary_x;
}

template <class Ternary>
void ternary_reader<Ternary>::count_report(counted_list list, const Binary& b, bool binary_type_line,
                                           bool line_line) const {
    const std::size_t found =
        msg::counts_integers(list) ? state.integer_values.size() : state.real_values.size();
    msg::default_type_count(list, material().material_type,
                            binary_type_line ? std::optional<std::string_view>(b.binary_type) : std::nullopt,
                            msg::held_length(list, b), static_cast<int>(found),
                            line_line ? std::optional<int>(state.line) : std::nullopt);
}

// The minima reports: of the input's entries (22 to 53: binary(x)
// conduction, binary(x) valence, binary(1-x) conduction, binary(1-x)
// valence, eight numbers each) and of the database's (54 to 69, four
// numbers to a group in the crystal's order).
template <class Ternary> void ternary_reader<Ternary>::minima_report(int number) const {
    const working_state& s = state;
    const bool database = number >= 54;
    const int kind = database ? (number - 54) % 4 : (number - 22) % 8;
    // The database's four kinds are the input's counts, degeneracy, vectors and axes.
    const int input_kind = database ? std::array{0, 1, 4, 6}[static_cast<std::size_t>(kind)] : kind;
    const bool valence = database ? crystal<Binary>::ternary_texts.database_groups
                                        .at(static_cast<std::size_t>(number - 54) / 4)
                                        .second
                                  : (number - 22) / 8 % 2 == 1;
    const auto from = database ? msg::source::database : msg::source::input_file;
    const Binary& b = end_binary(number);
    const std::vector<int>& counts = valence ? b.number_of_minima_of_vband : b.number_of_minima_of_cband;
    const auto found = static_cast<int>(s.real_values.size());
    switch (input_kind) {
    case 0:
        msg::minima_per_band(valence, s.work_count, static_cast<int>(s.integer_values.size()), s.keyword,
                             s.specifier, from, s.line);
        return;
    case 1:
    case 2:
    case 3: {
        const auto& d = valence ? b.valence_band_degeneracies : b.conduction_band_degeneracies;
        msg::minima_against_degeneracy(valence, entry_of(counts, s.band), s.band, entry_of(d, s.band),
                                       s.keyword, s.specifier, from, s.line);
        return;
    }
    case 4:
        msg::minima_vectors(valence, s.work_count / 3, found, s.work_count, s.keyword, s.specifier, from,
                            s.line);
        return;
    case 5:
    case 7:
        msg::changed_bands(valence, s.keyword, s.specifier, crystal<Binary>::ternary_texts.binary_model,
                           material().material_type, material().material_name, input_kind == 7,
                           total_minima(counts), 9 * total_minima(counts));
        return;
    default:
        msg::minima_axes(valence, total_minima(counts), s.work_count, found, s.keyword, s.specifier, from,
                         s.line);
        return;
    }
}

// The parameter sets name where their values were read.
template <class Ternary> void ternary_reader<Ternary>::parameter_report(msg::parameter_set set) const {
    msg::parameter_count(crystal<Binary>::ternary_texts.parameters, set, state.expected, state.keyword,
                         state.specifier,
                         state.from_database ? msg::source::database : msg::source::input_file, state.line,
                         static_cast<int>(state.real_values.size()));
}

template <class Ternary> void ternary_reader<Ternary>::report(int number) const {
    const report_texts& t = crystal<Binary>::ternary_texts;
    const working_state& s = state;
    const auto found = static_cast<int>(s.real_values.size());
    if ((number >= 1 && number <= 8) || (number >= 11 && number <= 18)) {
        const auto list = static_cast<counted_list>((number - 1) % 10);
        count_report(list == counted_list::vb_degeneracies ? msg::list_of_number_8(s.specifier) : list,
                     end_binary(number), true, true);
        return;
    }
    if (number >= 22 && number <= 69) {
        minima_report(number);
        return;
    }
    if (const numbered_list* l = numbered(t, number)) {
        count_report(l->list, end_binary(number), true, true);
        return;
    }
    if (t.luttinger != 0 && number == t.luttinger) {
        parameter_report(msg::parameter_set::luttinger);
        return;
    }
    switch (number) {
    case 9:
        msg::nondefault_values(t.model, material().material_type, material().material_name, s.keyword,
                               s.specifier);
        msg::counted(" Last line examined (might be meaningless)  : ", s.line);
        return;
    case 21:
        msg::text(" Number of values in input file are inconsistent with defaults they", 68);
        msg::text(" should replace! To specify something that deviates from the default");
        msg::text(" with respect to the number of values I expect, you  must specify a", 68);
        msg::text(" material type which is not known as a default type. In case you've", 68);
        msg::text(" simply forgotten to specify a number, correct the input file.", 68);
        msg::labelled(" keyword         : ", s.keyword);
        msg::labelled(" specifier       : ", s.specifier);
        msg::labelled(" material type   : ", material().material_type);
        msg::counted(" Numbers found   : ", found);
        msg::counted(" Line number     : ", s.line);
        msg::text(" Check the data base for the number of values I would like to have.", 68);
        return;
    case 70:
        msg::text("Number of conduction bands of binaries for ternary differ!");
        msg::counted("Material Number = ", s.material_index);
        return;
    case 71:
        msg::text("Number of euquivalent minima attached to conduction bands differ for binaries");
        msg::text("which constitute ternary!");
        msg::counted("Material Number = ", s.material_index);
        return;
    case 72:
        parameter_report(msg::parameter_set::kp6x6);
        return;
    case 73:
        parameter_report(msg::parameter_set::kp8x8);
        return;
    case 74:
        parameter_report(msg::parameter_set::uniax_vb);
        return;
    case 75:
        parameter_report(msg::parameter_set::varshni);
        return;
    case 76:
    case 77:
        count_report(counted_list::varshni_are, end_binary(number), false, false);
        return;
    case 78:
    case 80:
        count_report(counted_list::lattice_constants, end_binary(number), false, true);
        return;
    case 79:
    case 81:
        count_report(counted_list::lattice_temperature_coefficients, end_binary(number), false, true);
        return;
    case 100:
    case 101:
        msg::text(" You specified a nondefault binary type material as a constituent",
                  number == 100 ? 67 : 68);
        msg::text(" of a ternary type material. However, you do not apply it to the", 68);
        msg::text(" material number which corresponds to that ternary. Give me the", 68);
        msg::text(" correct material number. Don`t sleep while typing your input file", 68);
        msg::text(" entries.", number == 100 ? 10 : 68);
        msg::text(input_parser::cat(" material model  : ", t.model));
        msg::labelled(" material type   : ", material().material_type);
        msg::labelled(" material name   : ", material().material_name);
        msg::labelled(" binary   name   : ", end_binary(number).binary_type);
        msg::text(" Currently I need input for:", 68);
        msg::labelled(" keyword   : ", s.keyword);
        msg::labelled(" specifier : ", s.specifier);
        msg::counted(" Last line examined (might be meaningless)  : ", s.line);
        return;
    default:
        no_report(t, number);
        return;
    }
}

template <class Ternary> void ternary_reader<Ternary>::error(int number) {
    frame(75, crystal<Binary>::ternary_texts.frame);
    report(number);
    stop();
}

namespace {

// Loads an end binary anew from the database entry of its binary type,
// the checks numbered by the end binary.
template <class Ternary>
void reload(ternary_reader<Ternary>& r, typename Ternary::end_binary& binary, side s) {
    using C = crystal<typename Ternary::end_binary>;
    const report_texts& t = C::ternary_texts;
    database_checks checks;
    checks.routine = C::ternary_routine;
    for (std::size_t g = 0; g < t.database_groups.size(); ++g) {
        if (t.database_groups.at(g).first != s) continue;
        const int first = 54 + 4 * static_cast<int>(g);
        (t.database_groups.at(g).second ? checks.valence : checks.conduction) = {first, first + 1, first + 2,
                                                                                 first + 3};
    }
    checks.kp6x6 = 72;
    checks.kp8x8 = 73;
    checks.uniax = 74;
    checks.varshni = 75;
    checks.luttinger = t.luttinger;
    checks.expected = r.state.expected;
    checks.fail = [&r](int number, const database_read& where) { r.database_error(number, where); };
    C::reload(binary, checks);
}

// The first pass for one alloy: its "$ternary-??-default" entry, then the
// database values of its end binaries.
template <class Ternary>
void apply_ternary_entry(ternary_reader<Ternary>& r, const type_material_info& m, Ternary& t) {
    using C = crystal<typename Ternary::end_binary>;
    t.ternary_type = m.material_type;
    t.material_name = m.material_name;
    const bool nondefault = !database_knows(C::ternary_keyword, "ternary-type", m.material_type);
    entries e(C::ternary_keyword);
    if (!find_first(r, e, "ternary-type", m.material_type)) return;
    if (!applies_to(r, e, m.material_number)) return;
    if (!read_text(r, e, "binary(x)", t.binary_x.binary_type) && nondefault) r.error(9);
    if (!read_text(r, e, "binary(1-x)", t.binary_1mx.binary_type) && nondefault) r.error(9);
    apply_rows<Ternary>(r, e, t, C::ternary_rows, own_record, nondefault, 9);
    t.filled = true;
    reload(r, t.binary_x, binary_x);
    reload(r, t.binary_1mx, binary_1mx);
}

// The second (binary(x)) or third (binary(1-x)) pass for one alloy: the
// input's binary entry of the end binary's type.
template <class Ternary>
void apply_end_binary_entry(ternary_reader<Ternary>& r, const type_material_info& m, Ternary& t, side s) {
    using Binary = typename Ternary::end_binary;
    using C = crystal<Binary>;
    Binary& binary = s == binary_x ? t.binary_x : t.binary_1mx;
    const bool nondefault = !database_knows(C::binary_keyword, "binary-type", binary.binary_type);
    // Only the first entry of the type is read; an end binary the database
    // does not know needs one that applies.
    entries e(C::binary_keyword);
    if (!find_first(r, e, "binary-type", binary.binary_type)) {
        if (nondefault) r.error(9);
        return;
    }
    if (!applies_to(r, e, m.material_number)) {
        if (nondefault) r.error(s == binary_x ? 100 : 101);
        return;
    }
    if (!read_text(r, e, "binary-name", binary.material_name) && nondefault) r.error(9);
    apply_binary_entry<Binary>(r, e, binary, C::binary_rows, C::trailing_rows, s, binary_entry_numbers[s],
                               nondefault, s == binary_1mx ? &t.binary_x : nullptr);
}

} // namespace

template <class Ternary> void read_ternary_overrides() {
    using C = crystal<typename Ternary::end_binary>;
    ternary_reader<Ternary> r;
    r.state.expected = C::expectations(C::ternary_routine);

    // Each pass visits the alloys in material order.
    const auto each_ternary = [&](const auto& visit) {
        each_material(r, C::ternary_model, C::ternaries(), visit);
    };
    each_ternary([&](const type_material_info& m, Ternary& t) { apply_ternary_entry(r, m, t); });
    // Every binary(x) record is final before the first binary(1-x) record
    // is compared with it.
    for (const side s : {binary_x, binary_1mx})
        each_ternary([&](const type_material_info& m, Ternary& t) { apply_end_binary_entry(r, m, t, s); });
    check_applied_numbers(C::binary_keyword);
    check_applied_numbers(C::ternary_keyword);
}

template class binary_reader<type_binary_zb_dflt>;
template class binary_reader<type_binary_wz_dflt>;
template class ternary_reader<type_ternary_zb_dflt>;
template class ternary_reader<type_ternary_wz_dflt>;
template void read_binary_overrides<type_binary_zb_dflt>();
template void read_binary_overrides<type_binary_wz_dflt>();
template void read_ternary_overrides<type_ternary_zb_dflt>();
template void read_ternary_overrides<type_ternary_wz_dflt>();

} // namespace sq3::material_models::overrides
