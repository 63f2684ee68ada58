// The per-material parameters of the simple-drift models in use: the
// material lists of the mobility-model families, the check that every
// material of a cluster has a block of its family, and the mobility and
// recombination matrices, read from the database's blocks and overridden by
// the input's. Both kinds of matrix are filled by one reader; they differ in
// the words of their messages, in that a recombination kind that is switched
// off reads nothing, and in that only the mobility families insist on
// "number-of-parameters".
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/current_model_tables.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/transport_parameter_tables.hpp"
#include "input_parser/model_names.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>

namespace sq3::mod_get_current_models {

namespace {

using block_entries::entries;
using block_entries::source;
using transport_parameter_tables::mobility_families;
using transport_parameter_tables::mobility_family;
using transport_parameter_tables::parameter_table;
using transport_parameter_tables::transport_table;
namespace cg = mod_current_cluster_grid_points;

constexpr std::size_t name_width = 40; // "material-name" values

// The "material-name" of the entry the walk stands on: at most 40
// characters (a longer one in the input ends the run with a located
// message; the database's is taken by its first 40), trailing blanks removed.
bool material_name(entries& e, source from, std::string& name) {
    if (!e.get("material-name", name)) return false;
    if (name.size() > name_width) {
        if (from == source::input_file)
            input_parser::too_long_input("value", block_entries::input_file(), e.line(), e.keyword(),
                                         "material-name", name_width, name.size());
        name.resize(name_width);
    }
    name = std::string(input_parser::rtrim(name));
    return true;
}

bool listed(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string section_keyword(const mobility_family& f) {
    return input_parser::cat("$", f.name);
}

// The words of a sign violation, of one file.
struct sign_words {
    std::string_view head; // "ERROR IN DATABASE! LINE:"
    std::string_view keyword_label, specifier_label, value_line;
};

// Everything in which the mobility stage and the recombination stage differ.
struct stage_words {
    sign_words database, input;
    bool padded; // keyword and specifier of the sign message as 40-character fields
    // The count-mismatch message: line 6 starts with count_lead, lines 7 to 9 follow.
    std::string_view count_lead, count_tail[3];
    bool count_padded;
};

constexpr stage_words mobility_words = {
    {"ERROR IN DATABASE! LINE:", "Keyword:", "Specifier:", "Value should be >= 0 !!!"},
    {"ERROR IN INPUT FILE  LINE:", "keyword:", "specifier:", "value should be >= 0 !!!"},
    true,
    " Number of parameters in ",
    {" module 'get_current_models'!", " If you change something in the database, you have to adapt",
     " the corresponding entries in the module."},
    true};

constexpr stage_words recombination_words = {
    {"ERROR IN DATABASE LINE:", "keyword:", "specifier:", "value should be >= 0 !!!"},
    {"ERROR IN INPUT FILE  LINE:", "keyword:", "specifier:", "value should be >= 0 !!!"},
    false,
    "Number of parameters in ",
    {"module 'get_current_models'!", "If you change something in the database, youu have to adapt",
     "the corresponding entries in the module"},
    false};

std::string field_text(std::string_view text, bool padded) {
    return padded ? input_parser::padded(text, 40) : std::string(text);
}

// A sign-checked value must be positive: every such value divides. Zero
// stops the run like a negative value, with the same message.
void check_sign(double value, const sign_words& w, bool padded, int line, std::string_view keyword,
                std::string_view specifier) {
    if (value > 0) return;
    const std::string stars(47, '*');
    out::line("");
    out::print({stars});
    out::print({w.head, line});
    out::print({input_parser::cat(w.keyword_label, field_text(keyword, padded))});
    out::print({input_parser::cat(w.specifier_label, field_text(specifier, padded))});
    out::print({w.value_line});
    out::print({stars});
    stop();
}

// "number-of-parameters" of the section's first database block against the
// table's count; a mismatch is reported and the run goes on with the table.
// Returns whether the block gives the value.
bool check_count(std::string_view keyword, std::string_view family, int rows, const stage_words& w) {
    entries e(keyword, source::database);
    e.next();
    int declared = 0;
    if (!e.get("number-of-parameters", declared)) return false;
    if (declared == rows) return true;
    out::line("");
    out::print({std::string(59, '*')});
    out::print({" ERROR in database line:", e.line()});
    out::print({input_parser::cat(" keyword: ", field_text(keyword, w.count_padded))});
    out::print({input_parser::cat(" specifier: ", field_text("number-of-parameters", w.count_padded))});
    out::print({input_parser::cat(w.count_lead, family, " inconsistent with ")});
    for (auto l : w.count_tail)
        out::print({l});
    return true;
}

// The values of every row of the record from the blocks of `keyword` in one
// file: the first block that names the row's material gives them (a block
// without "material-name" ends the search), each under the plain name of its
// position for a binary and the bowing name for an alloy. A value found
// replaces what the row held and is marked present.
void fill_rows(source from, std::string_view keyword, const simple_drift_type& r, const parameter_table& t,
               array2<double>& values, array2<char>& present, const stage_words& w) {
    const sign_words& sign = from == source::database ? w.database : w.input;
    for (int i = 1; i <= r.num_materials; ++i) {
        const std::string_view material = input_parser::rtrim(at1(r.material_namesv, i));
        entries e(keyword, from);
        bool found = false;
        while (!found && e.next()) {
            std::string name;
            if (!material_name(e, from, name)) break;
            found = name == material;
        }
        if (!found) continue;
        const bool alloy = at1(r.is_alloyv, i);
        for (int j = 1; j <= t.rows(); ++j) {
            const std::string& specifier = t.name(j, alloy);
            double v = 0;
            if (!e.get(specifier, v)) continue;
            values(i, j) = v;
            present(i, j) = 1;
            if (at1(t.control, j) == 1 && !alloy) check_sign(v, sign, w.padded, e.line(), keyword, specifier);
        }
    }
}

// The report of every value still missing, row after row, then the stop.
void check_complete(const simple_drift_type& r, const parameter_table& t, const array2<char>& present,
                    std::string_view head, std::string_view material_label) {
    bool header = false;
    for (int i = 1; i <= r.num_materials; ++i)
        for (int j = 1; j <= t.rows(); ++j) {
            if (present(i, j)) continue;
            if (!header) out::print({std::string(56, '*')});
            header = true;
            out::line("");
            out::print({std::string(63, '*')});
            out::print({head});
            out::print({input_parser::cat("specifier: ", t.name(j, at1(r.is_alloyv, i)), " missing for")});
            out::print({input_parser::cat(material_label, input_parser::rtrim(at1(r.material_namesv, i)))});
        }
    if (header) stop();
}

std::string_view no_parameters_line(const mobility_family& f) {
    if (f.parameters == transport_table::lom)
        return "Mobility model-lom : no parameters specified for material:";
    if (f.parameters == transport_table::dar)
        return "Mobility model-dar : no parameters specified for material:";
    return {};
}

std::size_t family_index(const mobility_family& f) {
    return static_cast<std::size_t>(&f - mobility_families.data());
}

} // namespace

family_material_lists mobility_material_lists() {
    family_material_lists lists;
    for (const mobility_family& f : mobility_families) {
        auto& list = lists[family_index(f)];
        const std::string keyword = section_keyword(f);
        for (entries e(keyword, source::database); e.next();) {
            std::string name;
            if (!material_name(e, source::database, name)) continue;
            if (listed(list, name)) {
                out::print({input_parser::cat("Material: ", name, "  assigned twice in ", f.name, "!")});
                out::print({"Need unique declaration, please!"});
                stop();
            }
            list.push_back(std::move(name));
        }
    }
    // The input's blocks add materials, the surface models' excepted.
    for (const mobility_family& f : mobility_families) {
        if (!f.input_lists_materials) continue;
        auto& list = lists[family_index(f)];
        for (entries e(section_keyword(f)); e.next();) {
            std::string name;
            if (material_name(e, source::input_file, name) && !listed(list, name))
                list.push_back(std::move(name));
        }
    }
    return lists;
}

void check_cluster_materials(const build_tables& t, const family_material_lists& lists) {
    for (int c = 1; c <= cg::n_current_clusters_defined; ++c) {
        if (!cg::cluster_active[static_cast<std::size_t>(c - 1)]) continue;
        const int m = at1(t.model_for_cluster, c).current_model_number;
        const mobility_family* f =
            transport_parameter_tables::family_of(at1(t.drift_for_current, m).settings.mobility_model);
        if (!f) continue; // an unknown model is reported when its simple-drift model is built
        const auto& list = lists[family_index(*f)];
        for (const std::string& name : at1(t.mat_in_cluster, c).names) {
            if (listed(list, name)) continue;
            const std::string_view own = no_parameters_line(*f);
            out::print({own.empty() ? input_parser::cat(f->name, ": No parameters specified for material:")
                                    : std::string(own)});
            out::print({input_parser::padded(name, 89)});
            stop();
        }
    }
}

void check_mobility_family(std::string_view mobility_model) {
    if (transport_parameter_tables::family_of(mobility_model)) return;
    out::print({input_parser::cat("Mobility model: ", input_parser::rtrim(mobility_model),
                                  " not implemented yet.")});
    for (std::string_view l : {"Possible models: mobility-model-simba-0   mobility-model-simba-0e",
                               "                 mobility-model-simba-1   mobility-model-simba-1e",
                               "                 mobility-model-simba-2   mobility-model-simba-2e",
                               "                 mobility-model-simba-3   mobility-model-simba-3e",
                               "                 mobility-model-simba-4   mobility-model-simba-4e",
                               "                 mobility-model-simba-5   mobility-model-simba-5e",
                               "                 mobility-model-lom       mobility-model-dar",
                               "                 mobility-model-constant  mobility-model-arora",
                               "                 mobility-model-masetti   mobility-model-minimos"})
        out::print({l});
    stop();
}

void read_mobility_parameters(simple_drift_type& r) {
    const mobility_family& f = *transport_parameter_tables::family_of(r.mobility_modelc);
    const parameter_table& t = transport_parameter_tables::table(f.parameters);
    const int n = r.num_materials, p = t.rows();
    r.num_mobility_parameters = p;
    r.mobility_parametersm.allocate({n, p}, 0.0);
    array2<char> present({n, p}, 0);

    const std::string keyword = section_keyword(f);
    if (!check_count(keyword, f.name, p, mobility_words)) {
        // The count belongs to the family; the line names the model's first material.
        out::print(
            {input_parser::cat("Parameter :", "number-of-parameters", " not present for mobility model:")});
        out::print({f.name});
        out::print({input_parser::cat(
            f.name, "  and material:", n > 0 ? input_parser::rtrim(at1(r.material_namesv, 1)) : "")});
        stop();
    }
    fill_rows(source::database, keyword, r, t, r.mobility_parametersm, present, mobility_words);
    fill_rows(source::input_file, keyword, r, t, r.mobility_parametersm, present, mobility_words);
    check_complete(r, t, present, input_parser::cat(" ERROR IN ", f.name), "material: ");
}

void read_recombination_parameters(simple_drift_type& r) {
    struct kind {
        transport_table table;
        bool on;
        int* count;
        array2<double>* values;
        std::string_view head, material_label;
    };
    const kind kinds[] = {
        {transport_table::srh, r.srh_recombinationl, &r.num_srh_parameters, &r.srh_parametersm,
         " ERROR IN SRH-recombination ", "material:  "},
        {transport_table::auger, r.auger_recombinationl, &r.num_auger_parameters, &r.auger_parametersm,
         " ERROR IN Auger-recombination ", "material:  "},
        {transport_table::direct, r.direct_recombinationl, &r.num_direct_parameters, &r.direct_parametersm,
         " ERROR IN direct-RECOMBINATION ", "material: "},
    };
    const int n = r.num_materials;
    for (const kind& k : kinds) {
        const parameter_table& t = transport_parameter_tables::table(k.table);
        *k.count = t.rows();
        k.values->allocate({n, t.rows()}, 0.0);
    }
    for (const kind& k : kinds) {
        const parameter_table& t = transport_parameter_tables::table(k.table);
        check_count(t.keyword, t.keyword.substr(1), t.rows(), recombination_words);
        // A kind that is switched off needs nothing and reads nothing.
        array2<char> present({n, t.rows()}, k.on ? 0 : 1);
        if (!k.on || n == 0) continue;
        fill_rows(source::database, t.keyword, r, t, *k.values, present, recombination_words);
        fill_rows(source::input_file, t.keyword, r, t, *k.values, present, recombination_words);
        check_complete(r, t, present, k.head, k.material_label);
    }
}

} // namespace sq3::mod_get_current_models
