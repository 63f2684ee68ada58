// The current-model reader: the two registries of the database, the model
// numbers and names of "$current-models" and "$simple-drift-models", and the
// build of current_model and simple_drift from them.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/current_cluster/current_model_tables.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_get_current_models.hpp"
#include "input_parser/model_names.hpp"
#include "input_parser/text_util.hpp"

#include <unordered_set>

namespace sq3::mod_get_current_models {

namespace {

using block_entries::entries;
using block_entries::source;
using model_names::name_list;
namespace cg = mod_current_cluster_grid_points;

// The "model-name" of every entry of a registry, in entry order; an empty
// registry ends the run.
name_list read_registry(std::string_view keyword, std::string_view empty_message) {
    name_list registry;
    for (entries e(keyword, source::database); e.next();) {
        std::string name;
        if (!e.get("model-name", name)) continue;
        model_names::named_number n;
        n.name = std::string(model_names::field(name));
        e.get("model-type-number", n.number);
        registry.push_back(std::move(n));
    }
    if (registry.empty()) {
        out::print({empty_message});
        out::print({"Cannot calculate current without model!"});
        stop();
    }
    return registry;
}

// What tells the check of "$current-models" from that of "$simple-drift-models".
struct block_words {
    std::string_view keyword;
    std::string_view subject;      // "current models", the start of the numbering messages
    std::string_view name_spec;    // the specifier of the model name
    std::string_view name_subject; // "transport model", the start of the unknown-name message
};
constexpr block_words current_words = {"$current-models", "current models", "transport-model-name",
                                       "transport model"};
constexpr block_words drift_words = {"$simple-drift-models", "simple-drift-models", "mobility-model",
                                     "Mobility model"};

void number_lines(const block_words& w, int number, int line) {
    out::print({"Keyword        : " + input_parser::padded(w.keyword, 40)});
    out::print({"Specifier      : " + input_parser::padded("model-number", 40)});
    out::print({"model-number   : ", number});
    out::print({"Line           : ", line});
}

// The number of entries with a "model-number"; their numbers must be
// unique and run from 1 to that count (they index the per-model tables),
// and every model name must be in the registry.
int check_model_names(const block_words& w, const name_list& registry) {
    int count = 0;
    for (entries e(w.keyword); e.next();) {
        int number = 0;
        if (e.get("model-number", number)) ++count;
    }
    // Uniqueness, checked by value and never sized by it; then the range.
    std::unordered_set<int> seen;
    for (entries e(w.keyword); e.next();) {
        int number = 0;
        if (!e.get("model-number", number) || seen.insert(number).second) continue;
        out::print({input_parser::cat(w.subject, " in input file are not numbered unique. ")});
        out::print({"Found current model number already in use. "});
        number_lines(w, number, e.line());
        stop();
    }
    for (entries e(w.keyword); e.next();) {
        int number = 0;
        if (!e.get("model-number", number) || (number >= 1 && number <= count)) continue;
        out::print(
            {input_parser::cat(w.subject, " in input file must be numbered 1, 2, 3, ... without gaps. ")});
        out::print({"Found model number outside 1 to the number of entries:", count});
        number_lines(w, number, e.line());
        stop();
    }
    model_names::check_entry_names(w.keyword, w.name_spec, registry, w.name_subject);
    return count;
}

// The build, with current clusters only: the links between clusters,
// current models and simple-drift models, the material lists, the settings,
// the two run-wide tables and the parameters of every simple-drift model in use.
void check_for_unique_clustering(int n_current_models, int n_simple_drift) {
    const int k = cg::n_current_clusters_defined;
    if (k == 0) return;
    build_tables t;
    t.n_current_models = n_current_models;
    t.n_simple_drift = n_simple_drift;
    check_model_links(t);
    collect_cluster_materials(t);
    read_transport_assignment(t);
    read_drift_settings(t);
    const family_material_lists families = mobility_material_lists();
    check_cluster_materials(t, families);

    auto& current_model = mod_current_model::current_model;
    current_model.assign(static_cast<std::size_t>(k), current_model_type{});
    for (int c = 1; c <= k; ++c) {
        auto& record = at1(current_model, c);
        if (!cg::cluster_active[static_cast<std::size_t>(c - 1)]) {
            record = {"deactivated", 0};
            continue;
        }
        const auto& assigned = at1(t.model_for_cluster, c);
        record.transport_modelc = assigned.transport_model;
        record.simple_drift_number =
            at1(t.drift_for_current, assigned.current_model_number).simple_drift_number;
    }

    // Each active cluster passes its current model's settings to its
    // simple-drift model, and its materials, in the order of its list.
    t.sim_drift_materials.assign(static_cast<std::size_t>(n_simple_drift), material_list{});
    t.sim_drift_settings.assign(static_cast<std::size_t>(n_simple_drift), drift_settings{});
    t.active_drift.assign(static_cast<std::size_t>(n_simple_drift), false);
    for (int c = 1; c <= k; ++c) {
        if (!cg::cluster_active[static_cast<std::size_t>(c - 1)]) continue;
        const auto& drift = at1(t.drift_for_current, at1(t.model_for_cluster, c).current_model_number);
        const int s = drift.simple_drift_number;
        at1(t.sim_drift_settings, s) = drift.settings;
        at1(t.active_drift, s) = true;
        check_mobility_family(drift.settings.mobility_model);
        const material_list& from = at1(t.mat_in_cluster, c);
        material_list& to = at1(t.sim_drift_materials, s);
        for (int i = 1; i <= from.size(); ++i) {
            const bool alloy = at1(from.is_alloy, i);
            const auto& ends = at1(from.end_binaries, i);
            to.add(at1(from.names, i), alloy, alloy ? at1(from.names, ends[0]) : "",
                   alloy ? at1(from.names, ends[1]) : "");
        }
    }

    auto& simple_drift = mod_transport_models::simple_drift;
    simple_drift.assign(static_cast<std::size_t>(n_simple_drift), simple_drift_type{});
    for (int s = 1; s <= n_simple_drift; ++s) {
        if (!at1(t.active_drift, s)) continue; // the deactivated record
        simple_drift_type& r = at1(simple_drift, s);
        material_list& m = at1(t.sim_drift_materials, s);
        const drift_settings& d = at1(t.sim_drift_settings, s);
        r.num_materials = m.size();
        r.material_namesv = std::move(m.names);
        r.is_alloyv = std::move(m.is_alloy);
        r.end_binariesv = std::move(m.end_binaries);
        r.mobility_modelc = d.mobility_model;
        r.charge_carriersc = d.charge_carriers;
        r.srh_recombinationl = d.srh;
        r.auger_recombinationl = d.auger;
        r.direct_recombinationl = d.direct;
        r.minimum_densityv = d.minimum_density;
    }
    for (int s = 1; s <= n_simple_drift; ++s) {
        if (!at1(t.active_drift, s)) continue;
        read_mobility_parameters(at1(simple_drift, s));
        read_recombination_parameters(at1(simple_drift, s));
    }
}

} // namespace

void get_current_models() {
    const name_list transport =
        read_registry("$transport-models", "No transport models specified in database.in!");
    const name_list mobility =
        read_registry("$mobility-models", "No mobility models specified in database.in!");
    const int n_current_models = check_model_names(current_words, transport);
    const int n_simple_drift = check_model_names(drift_words, mobility);
    check_for_unique_clustering(n_current_models, n_simple_drift);
}

} // namespace sq3::mod_get_current_models
