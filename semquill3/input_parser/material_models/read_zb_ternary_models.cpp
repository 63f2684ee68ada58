#include "input_parser/material_models/read_zb_ternary_models.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/override_messages.hpp"
#include "input_parser/material_models/zb_override_rows.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <string>

namespace sq3::material_models {

using block_entries::entries;
using namespace overrides;
namespace msg = overrides::messages;
using msg::counted_list;

namespace {

constexpr std::string_view ternary_keyword = "$ternary-zb-default";
constexpr std::string_view binary_keyword = "$binary-zb-default";

constexpr msg::parameter_texts parameter_texts = {{
    {"Unexpected number of parameters for 6x6kp model in", 54, "ternary zincblende structure.", 33},
    {"Unexpected number of parameters for 8x8kp model in", 54, "ternary zincblende structure.", 33},
    {"Unexpected amount of numbers for parameters of uniaxial", 56,
     "valence band deformation potentials in zincblende structure.", 61},
    {"Unexpected number of parameters for Varshni parameters in", 58, "ternary zincblende structure.", 33},
    {"Unexpected number of parameters for Luttinger parameters in", 0, "ternary zincblende structure.", 0},
}};

} // namespace

void zb_ternary_reader::database_error(int number, const database_read& d) {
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

const type_material_info& zb_ternary_reader::material() const {
    return at1(module_type_material_info::material_info, state.material_index);
}

// Binary(1-x) for the numbers of the third pass and of its database fill.
const type_binary_zb_dflt& zb_ternary_reader::end_binary(int number) const {
    const bool one_minus_x = (number >= 11 && number <= 18) || (number >= 38 && number <= 53) ||
                             (number >= 62 && number <= 69) || number == 77 || number == 80 || number == 81 ||
                             (number >= 89 && number <= 93) || number == 101;
    const type_ternary_zb_dflt& t = at1(ternary_zb_dflt, state.record_index);
    return one_minus_x ? t.binary_1mx : t.binary_x;
}

void zb_ternary_reader::count_report(counted_list list, const type_binary_zb_dflt& b, bool binary_type_line,
                                     bool line_line) const {
    const std::size_t found =
        msg::counts_integers(list) ? state.integer_values.size() : state.real_values.size();
    msg::default_type_count(list, material().material_type,
                            binary_type_line ? std::optional<std::string_view>(b.binary_type) : std::nullopt,
                            b, static_cast<int>(found),
                            line_line ? std::optional<int>(state.line) : std::nullopt);
}

// The minima reports: of the input's entries (22 to 53) and of the
// database's (54 to 69), each binary(x) conduction, binary(x) valence,
// binary(1-x) conduction, binary(1-x) valence in turn.
void zb_ternary_reader::minima_report(int number) const {
    const working_state& s = state;
    const bool database = number >= 54;
    const int group = database ? (number - 54) / 4 : (number - 22) / 8;
    const int kind = database ? (number - 54) % 4 : (number - 22) % 8;
    // The database's four kinds are the input's counts, degeneracy, vectors and axes.
    const int input_kind = database ? std::array{0, 1, 4, 6}[static_cast<std::size_t>(kind)] : kind;
    const bool valence = group % 2 == 1;
    const auto from = database ? msg::source::database : msg::source::input_file;
    const type_binary_zb_dflt& b = end_binary(number);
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
        const auto in = [&](const std::vector<int>& v) {
            return s.band >= 1 && static_cast<std::size_t>(s.band) <= v.size() ? at1(v, s.band) : 0;
        };
        msg::minima_against_degeneracy(valence, in(counts), s.band, in(d), s.keyword, s.specifier, from,
                                       s.line);
        return;
    }
    case 4:
        msg::minima_vectors(valence, s.work_count / 3, found, s.work_count, s.keyword, s.specifier, from,
                            s.line);
        return;
    case 5:
    case 7:
        msg::changed_bands(valence, s.keyword, s.specifier, "binary-zb-default", material().material_type,
                           material().material_name, input_kind == 7, total_minima(counts),
                           9 * total_minima(counts));
        return;
    default:
        msg::minima_axes(valence, total_minima(counts), s.work_count, found, s.keyword, s.specifier, from,
                         s.line);
        return;
    }
}

// The parameter sets name where their values were read.
void zb_ternary_reader::parameter_report(msg::parameter_set set) const {
    msg::parameter_count(parameter_texts, set, state.expected, state.keyword, state.specifier,
                         state.from_database ? msg::source::database : msg::source::input_file, state.line,
                         static_cast<int>(state.real_values.size()));
}

void zb_ternary_reader::report(int number) const {
    const working_state& s = state;
    const auto found = static_cast<int>(s.real_values.size());
    if ((number >= 1 && number <= 8) || (number >= 11 && number <= 18)) {
        count_report(static_cast<counted_list>((number - 1) % 10), end_binary(number), true, true);
        return;
    }
    if (number >= 22 && number <= 69) {
        minima_report(number);
        return;
    }
    if (number >= 84 && number <= 93) {
        const int list = static_cast<int>(counted_list::static_dielectric_constants) + (number - 84) % 5;
        count_report(static_cast<counted_list>(list), end_binary(number), true, true);
        return;
    }
    switch (number) {
    case 9:
        msg::nondefault_values("ternary-zb-default", material().material_type, material().material_name,
                               s.keyword, s.specifier);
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
    case 82:
        parameter_report(msg::parameter_set::luttinger);
        return;
    case 100:
    case 101:
        msg::text(" You specified a nondefault binary type material as a constituent",
                  number == 100 ? 67 : 68);
        msg::text(" of a ternary type material. However, you do not apply it to the", 68);
        msg::text(" material number which corresponds to that ternary. Give me the", 68);
        msg::text(" correct material number. Don`t sleep while typing your input file", 68);
        msg::text(" entries.", number == 100 ? 10 : 68);
        msg::text(" material model  : ternary-zb-default");
        msg::labelled(" material type   : ", material().material_type);
        msg::labelled(" material name   : ", material().material_name);
        msg::labelled(" binary   name   : ", end_binary(number).binary_type);
        msg::text(" Currently I need input for:", 68);
        msg::labelled(" keyword   : ", s.keyword);
        msg::labelled(" specifier : ", s.specifier);
        msg::counted(" Last line examined (might be meaningless)  : ", s.line);
        return;
    default:
        // 10, 19, 20 and numbers below 1 select no report.
        if (number > 82) msg::text("Undefined call to SUBROUTINE ERROR :=(");
        return;
    }
}

void zb_ternary_reader::error(int number) {
    const std::string rule = "!" + std::string(73, '-') + "!";
    msg::text(rule);
    msg::text("!------ ERROR in Subroutine read_zb_ternary_models(...) ------------------!");
    msg::text(rule);
    report(number);
    stop();
}

namespace {

// Loads an end binary anew from the database entry of its binary type.
void reload(zb_ternary_reader& r, type_binary_zb_dflt& binary, side s) {
    database_checks checks;
    checks.routine = "read_zb_ternary_models";
    checks.conduction = s == binary_x ? std::array{54, 55, 56, 57} : std::array{62, 63, 64, 65};
    checks.valence = s == binary_x ? std::array{58, 59, 60, 61} : std::array{66, 67, 68, 69};
    checks.kp6x6 = 72;
    checks.kp8x8 = 73;
    checks.uniax = 74;
    checks.varshni = 75;
    checks.luttinger = 82;
    checks.expected = r.state.expected;
    checks.fail = [&r](int number, const database_read& where) { r.database_error(number, where); };
    reload_zb_binary(binary, checks);
}

// The first pass for material i: its "$ternary-zb-default" entry, then the
// database values of its end binaries.
void apply_ternary_entry(zb_ternary_reader& r, const type_material_info& m, type_ternary_zb_dflt& t) {
    t.ternary_type = m.material_type;
    t.material_name = m.material_name;
    const bool nondefault = !database_knows(ternary_keyword, "ternary-type", m.material_type);
    entries e(ternary_keyword);
    if (!find_first(r, e, "ternary-type", m.material_type)) return;
    if (!applies_to(r, e, m.material_number)) return;
    if (!read_text(r, e, "binary(x)", t.binary_x.binary_type) && nondefault) r.error(9);
    if (!read_text(r, e, "binary(1-x)", t.binary_1mx.binary_type) && nondefault) r.error(9);
    apply_rows<type_ternary_zb_dflt>(r, e, t, zb_ternary_rows, own_record, nondefault, 9);
    t.filled = true;
    reload(r, t.binary_x, binary_x);
    reload(r, t.binary_1mx, binary_1mx);
}

// The second (binary(x)) or third (binary(1-x)) pass for material i: the
// input's "$binary-zb-default" entry of the end binary's type.
void apply_end_binary_entry(zb_ternary_reader& r, const type_material_info& m, type_ternary_zb_dflt& t,
                            side s) {
    type_binary_zb_dflt& binary = s == binary_x ? t.binary_x : t.binary_1mx;
    const bool nondefault = !database_knows(binary_keyword, "binary-type", binary.binary_type);
    // Only the first entry of the type is read; an end binary the database
    // does not know needs one that applies.
    entries e(binary_keyword);
    if (!find_first(r, e, "binary-type", binary.binary_type)) {
        if (nondefault) r.error(9);
        return;
    }
    if (!applies_to(r, e, m.material_number)) {
        if (nondefault) r.error(s == binary_x ? 100 : 101);
        return;
    }
    if (!read_text(r, e, "binary-name", binary.material_name) && nondefault) r.error(9);
    apply_binary_entry<type_binary_zb_dflt>(r, e, binary, zb_binary_rows, s, zb_entry_numbers[s], nondefault,
                                            s == binary_1mx ? &t.binary_x : nullptr);
}

} // namespace

void read_zb_ternary_models() {
    zb_ternary_reader r;
    r.state.expected = zb_default_expectations("read_zb_ternary_models");
    const auto& info = module_type_material_info::material_info;

    // Each pass visits the zincblende ternaries in material order.
    const auto each_ternary = [&](const auto& visit) {
        for (std::size_t i = 1; i <= info.size(); ++i) {
            const type_material_info& m = at1(info, i);
            if (m.material_model_number != 2) continue;
            const int n = at1(material_to_nth_model, i);
            if (n < 1 || static_cast<std::size_t>(n) > ternary_zb_dflt.size()) continue; // kind not listed
            r.state.record_index = n;
            r.state.material_index = static_cast<int>(i);
            visit(m, at1(ternary_zb_dflt, n));
        }
    };
    each_ternary([&](const type_material_info& m, type_ternary_zb_dflt& t) { apply_ternary_entry(r, m, t); });
    // Every binary(x) record is final before the first binary(1-x) record
    // is compared with it.
    for (const side s : {binary_x, binary_1mx})
        each_ternary([&](const type_material_info& m, type_ternary_zb_dflt& t) {
            apply_end_binary_entry(r, m, t, s);
        });
}

} // namespace sq3::material_models
