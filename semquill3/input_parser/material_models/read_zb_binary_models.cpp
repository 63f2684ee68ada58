#include "input_parser/material_models/read_zb_binary_models.hpp"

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

constexpr std::string_view keyword = "$binary-zb-default";

constexpr msg::parameter_texts parameter_texts = {{
    {"Unexpected number of parameters for 6x6kp model in", 54, "binary zincblende structure.", 32},
    {"Unexpected number of parameters for 8x8kp model in", 54, "binary zincblende structure.", 32},
    {"Unexpected amount of numbers for parameters of uniaxial ", 0,
     "valence band deformation potentials in zincblende structure. ", 0},
    {"Unexpected number of parameters for Varshni parameters in", 0, "binary zincblende structure.", 32},
    {"Unexpected number of parameters for Luttinger parameters in", 0, "binary zincblende structure.", 32},
}};

} // namespace

const type_material_info& zb_binary_reader::material() const {
    return at1(module_type_material_info::material_info, state.material_index);
}

const type_binary_zb_dflt& zb_binary_reader::record() const {
    return at1(binary_zb_dflt, state.record_index);
}

int zb_binary_reader::total_minima(bool valence) const {
    return overrides::total_minima(valence ? record().number_of_minima_of_vband
                                           : record().number_of_minima_of_cband);
}

// A count against the default type's: what the record holds and what the
// entry gave.
void zb_binary_reader::count_report(counted_list list) const {
    const std::size_t found =
        msg::counts_integers(list) ? state.integer_values.size() : state.real_values.size();
    msg::default_type_count(list, material().material_type, std::nullopt, record(), static_cast<int>(found),
                            std::nullopt);
}

void zb_binary_reader::parameter_report(msg::parameter_set set) const {
    msg::parameter_count(parameter_texts, set, state.expected, state.keyword, state.specifier,
                         msg::source::input_file, state.line, static_cast<int>(state.real_values.size()));
}

void zb_binary_reader::report(int number) const {
    const working_state& s = state;
    const auto found = static_cast<int>(s.real_values.size());
    const bool valence = number >= 18 && number <= 25;
    const auto input = msg::source::input_file;
    switch (number) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        // The band lists, in the order of their numbers.
        count_report(static_cast<counted_list>(number - 1));
        return;
    case 9:
        msg::nondefault_values("binary-zb-default", material().material_type, material().material_name,
                               s.keyword, s.specifier);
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
        const int degeneracy =
            s.band >= 1 && static_cast<std::size_t>(s.band) <= d.size() ? at1(d, s.band) : 0;
        msg::minima_against_degeneracy(valence, s.work_count, s.band, degeneracy, s.keyword, s.specifier,
                                       input, s.line);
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
        msg::changed_bands(valence, s.keyword, s.specifier, "binary-zb-default", material().material_type,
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
        msg::text(" If the following specifier is present,");
        msg::labelled(" keyword   = ", s.keyword);
        msg::labelled(" specifier = ", s.specifier);
        msg::text(number == 33 ? " then also 'number-of-minima-of-cband' is required."
                               : " then also 'number-of-minima-of-vband' is required.");
        return;
    case 35:
        parameter_report(msg::parameter_set::luttinger);
        return;
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
        count_report(static_cast<counted_list>(static_cast<int>(counted_list::static_dielectric_constants) +
                                               number - 36));
        return;
    default:
        msg::text("Undefined call to SUBROUTINE ERROR :=(");
        return;
    }
}

void zb_binary_reader::error(int number) {
    const std::string rule = "!" + std::string(67, '-') + "!";
    msg::text(rule);
    msg::text("!------ ERROR in subroutine read_zb_binary_models(...) -------------!");
    msg::text(rule);
    out::print({"!------ ERROR NUMBER ierr = ", number, " --------------------------!"});
    msg::text(rule);
    report(number);
    stop();
}

void read_zb_binary_models() {
    zb_binary_reader r;
    r.state.expected = zb_default_expectations("read_zb_binary_models");
    const auto& info = module_type_material_info::material_info;
    const entry_numbers& numbers = zb_entry_numbers[own_record];
    for (std::size_t i = 1; i <= info.size(); ++i) {
        const type_material_info& m = at1(info, i);
        if (m.material_model_number != 1) continue;
        const int n = at1(material_to_nth_model, i);
        if (n < 1 || static_cast<std::size_t>(n) > binary_zb_dflt.size()) continue; // kind not listed
        type_binary_zb_dflt& record = at1(binary_zb_dflt, n);
        r.state.record_index = n;
        r.state.material_index = static_cast<int>(i);
        record.binary_type = m.material_type;
        record.material_name = m.material_name;
        const bool nondefault = !database_knows(keyword, "binary-type", m.material_type);

        // Only the first entry of the type is read for the material.
        entries e(keyword);
        if (!find_first(r, e, "binary-type", m.material_type)) continue;
        if (!applies_to(r, e, m.material_number)) continue;
        apply_binary_entry<type_binary_zb_dflt>(r, e, record, zb_binary_rows, own_record, numbers,
                                                nondefault);
    }
}

} // namespace sq3::material_models
