// The entries of "$current-models" and "$simple-drift-models": the links
// between current clusters, current models and simple-drift models, the
// material lists of the clusters, and the settings each entry gives.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/current_model_tables.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/model_names.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"

#include <initializer_list>
#include <optional>

namespace sq3::mod_get_current_models {

namespace {

using block_entries::entries;
namespace cg = mod_current_cluster_grid_points;

constexpr std::string_view models_keyword = "$current-models";
constexpr std::string_view drift_keyword = "$simple-drift-models";

// The empty list that int_list hands back by reference. It sits at namespace scope so that the
// reference stays valid after the call; a local vector would leave it dangling.
const std::vector<int> no_numbers;

// An absent specifier gives an empty list instead of an error, so the callers' loops over the
// numbers simply run zero times. The result is a reference, not a copy.
const std::vector<int>& int_list(entries& e, std::string_view specifier) {
    const std::vector<int>* v = nullptr;
    return e.get(specifier, v) ? *v : no_numbers;
}

// Takes the 1-based cluster number and shifts it to the 0-based element. The subscript is
// unchecked, so c must already lie in 1 .. n_current_clusters_defined.
bool active(int c) {
    return cg::cluster_active[static_cast<std::size_t>(c - 1)];
}

// The three lines on a number listed twice in one entry.
[[noreturn]] void listed_twice(int number, int line) {
    out::print({"ERROR - cluster number ", number, "already used in"});
    out::print({"in this current model definition."});
    out::print({"Input found in line no. ", line});
    stop();
}

// Every number of every entry's list lies in 1 .. upper and stands once in
// its list; the numbers met are marked.
void check_lists(std::string_view keyword, std::string_view specifier, int upper, bool clusters,
                 std::vector<bool>& used) {
    // Sizes the marks to the permitted numbers and clears whatever the caller's vector held.
    // Numbers that no entry lists stay false, which is how check_model_links finds the missing
    // links.
    used.assign(static_cast<std::size_t>(upper), false);
    for (entries e(keyword); e.next();) {
        const std::vector<int>* list = nullptr;
        // An entry without the list is no error here; it just marks nothing.
        if (!e.get(specifier, list)) continue;
        const int line = e.line();
        for (std::size_t i = 0; i < list->size(); ++i) {
            const int n = (*list)[i];
            if (n < 1) {
                if (clusters) {
                    out::print({"ERROR - undefined cluster number ", n});
                    out::print({"current cluster number must be positive!"});
                } else {
                    out::print({"ERROR - undefined current-model-number number ", n});
                    out::print({"current-model-number must be positive!"});
                }
                out::print({"Input found in line no. ", line});
                stop();
            }
            // Both range tests come before the marking below, because n is used as an index into
            // used, which has exactly upper elements.
            if (n > upper) {
                if (clusters) {
                    out::print({"ERROR - undefined cluster number ", n});
                    out::print({"applied to current model."});
                    out::print({"Maximum defined cluster number is ", upper});
                } else {
                    out::print({"ERROR - undefined current-model-number", n});
                    out::print({"applied to current model."});
                }
                out::print({"Input found in line no. ", line});
                stop();
            }
            // Looks only at the rest of the same list, so the same number in two entries passes.
            // With {2, 3, 2} the first 2 meets the one at index 2 and the run ends before the 3 is
            // examined.
            for (std::size_t j = i + 1; j < list->size(); ++j)
                if ((*list)[j] == n) listed_twice(n, line);
            at1(used, n) = true;
        }
    }
}

void hint_lines() {
    out::print({"Computers do what you want - sometimes. However, a hint"});
    out::print({"what you want - if you know - would be useful. "});
}

// The framed message on a bad value of the entry's last fetch: its line
// and keyword, then `lines`, between lines of `stars` asterisks.
[[noreturn]] void framed_value_error(const entries& e, std::size_t stars,
                                     std::initializer_list<std::string> lines) {
    const std::string frame(stars, '*');
    out::line("");
    out::print({frame});
    out::print({"ERROR in input file."});
    out::print({"Line:      ", e.line()});
    out::print({input_parser::cat("Keyword:   ", e.keyword())});
    for (const std::string& l : lines)
        out::print({l});
    out::print({frame});
    stop();
}

// "yes", "YES", "Yes" on, "no", "NO", "No" off, absent off; anything else ends the run.
bool switch_value(entries& e, std::string_view specifier) {
    std::string value;
    if (!e.get(specifier, value)) return false;
    // yes_no gives an empty optional for a word it does not know, so control falls through to the
    // message. A plain "no" is a filled optional holding false and returns normally.
    if (const std::optional<bool> on = block_entries::yes_no(input_parser::rtrim(value))) return *on;
    framed_value_error(e, 63,
                       {input_parser::cat("Specifier: ", specifier, " should be either 'yes' or 'no'.")});
}

// "charge-carriers": absent "el - hl"; the three words, compared exactly.
std::string charge_carriers(entries& e) {
    std::string value;
    if (!e.get("charge-carriers", value)) return "el - hl";
    // Trailing blanks are dropped before the comparison, but case counts: "holes-only" followed by
    // blanks becomes "hl-only", while "Holes-only" ends the run.
    const std::string_view v = input_parser::rtrim(value);
    if (v == "electrons-only") return "el-only";
    if (v == "holes-only") return "hl-only";
    if (v == "electrons-and-holes") return "el - hl";
    framed_value_error(e, 65,
                       {"Specifier: charge-carriers should be either 'electrons-only',",
                        "           'holes-only' or 'electrons-and-holes' (default)."});
}

} // namespace

// Compares with trailing blanks removed on both sides and returns the first match. Rows count from
// 1, the second name giving 2, which leaves 0 free to mean absent.
int material_list::find(std::string_view name) const {
    const std::string_view n = input_parser::rtrim(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (input_parser::rtrim(names[i]) == n) return static_cast<int>(i + 1);
    return 0;
}

// The three vectors grow together, so one row number is valid in all of them. The end binaries
// start as {0, 0}, which is no row, and stay so for a material that is not an alloy. Duplicates
// are not looked for here; add does that first.
int material_list::append(std::string_view name, bool alloy) {
    names.emplace_back(input_parser::rtrim(name));
    is_alloy.push_back(alloy);
    end_binaries.push_back({0, 0});
    return size();
}

// The alloy takes its row before its binaries do. Adding an alloy with binaries X and Y to an
// empty list gives rows 1, 2 and 3 and the ends {2, 3}; if X was already row 1, the alloy becomes
// row 2, Y row 3 and the ends {1, 3}.
void material_list::add(std::string_view name, bool alloy, std::string_view binary_x,
                        std::string_view binary_1mx) {
    if (find(name) != 0) return;
    const int row = append(name, alloy);
    if (!alloy) return;
    std::array<int, 2> ends{};
    int k = 0;
    for (std::string_view binary : {binary_x, binary_1mx}) {
        // The search is repeated for each binary, so two equal names share one row: the second
        // search finds what the first pass appended.
        const int at = find(binary);
        ends[static_cast<std::size_t>(k++)] = at != 0 ? at : append(binary, false);
    }
    // The ends are gathered in a local array and stored last, because append also grows
    // end_binaries and could move its elements while the binaries are being added.
    at1(end_binaries, row) = ends;
}

// Has to run before read_transport_assignment and read_drift_settings, which use the listed
// numbers directly as table indices. A bad number in a list stops the run at once, whereas missing
// links are collected first, so one run can report several.
void check_model_links(build_tables& t) {
    const int k = cg::n_current_clusters_defined;
    std::vector<bool> clusters_used, current_models_used;
    check_lists(models_keyword, "cluster-numbers", k, true, clusters_used);
    check_lists(drift_keyword, "current-model-numbers", t.n_current_models, false, current_models_used);

    // Every active cluster needs a current model, every current model a
    // simple-drift model; all that lack one are named before the stop.
    bool missing = false;
    for (int c = 1; c <= k; ++c) {
        // A deactivated cluster may go without a model, since it takes no part in the current
        // calculation.
        if (!active(c) || at1(clusters_used, c)) continue;
        out::print({"ERROR - I need a model for active current-cluster ", c});
        hint_lines();
        missing = true;
    }
    // Unlike the clusters, no current model is exempt: one that serves only deactivated clusters
    // still has to be listed by a simple-drift entry.
    for (int m = 1; m <= t.n_current_models; ++m) {
        if (at1(current_models_used, m)) continue;
        out::print({"ERROR - I need a transport model for each current model ", m});
        hint_lines();
        missing = true;
    }
    if (missing) stop();
}

// Goes from each grid point of a current cluster to its region cluster, from there to the material
// number, and then to the material's record. The order in which materials are first met fixes the
// row order of the list.
void collect_cluster_materials(build_tables& t) {
    const int k = cg::n_current_clusters_defined;
    const auto& info = module_type_material_info::material_info;
    const auto& cluster_to_material = module_cluster_to_material::cluster_to_material;
    const auto& belongs = mod_belongs_to_cluster::belongs_to_cluster;
    // Every cluster gets an element, so that the index c fits all of them; the list of a
    // deactivated cluster stays empty.
    t.mat_in_cluster.assign(static_cast<std::size_t>(k), material_list{});
    // A material number is looked at once per cluster, however many points it has.
    std::vector<int> seen_in(info.size(), 0);
    for (int c = 1; c <= k; ++c) {
        if (!active(c)) continue;
        material_list& list = at1(t.mat_in_cluster, c);
        for (int p : at1(cg::current_cluster_grid_points, c).grid_points) {
            const int m = at1(cluster_to_material, at1(belongs, p));
            // The mark is the number of the last cluster that met the material, so nothing needs
            // clearing between clusters. A material marked 1 by cluster 1 differs from 2 when
            // cluster 2 reaches it and is taken again; the initial 0 matches no cluster.
            if (at1(seen_in, m) == c) continue;
            at1(seen_in, m) = c;
            const type_material_info& material = at1(info, m);
            // The model number selects the table and nth_model the record within it. Only cases 2
            // and 4 are alloys, and their records supply the names of the two binaries that add
            // needs.
            switch (material.material_model_number) {
            case 1:
            case 3:
                list.add(material.material_name, false, "", "");
                break;
            case 2: {
                const auto& r = at1(material_models::ternary_zb_dflt, material.nth_model);
                list.add(material.material_name, true, r.binary_x.material_name, r.binary_1mx.material_name);
                break;
            }
            case 4: {
                const auto& r = at1(material_models::ternary_wz_dflt, material.nth_model);
                list.add(material.material_name, true, r.binary_x.material_name, r.binary_1mx.material_name);
                break;
            }
            default:
                out::print({"Material model,", material.nth_model});
                out::print({"not implemented yet."});
                stop();
            }
        }
    }
}

// Fills one record per current cluster. If several entries list the same cluster, the last one
// read stays.
void read_transport_assignment(build_tables& t) {
    t.model_for_cluster.assign(static_cast<std::size_t>(cg::n_current_clusters_defined),
                               model_for_cluster_type{});
    for (entries e(models_keyword); e.next();) {
        int number = 0;
        if (!e.get("model-number", number)) continue;
        const std::vector<int>& clusters = int_list(e, "cluster-numbers");
        std::string name;
        model_names::get_name(e, "transport-model-name", name);
        // A deactivated cluster that is listed gets the fixed word and number 0 instead of the
        // entry's values. The number of an active one later indexes drift_for_current.
        for (int c : clusters)
            at1(t.model_for_cluster, c) =
                active(c) ? model_for_cluster_type{std::string(input_parser::rtrim(name)), number}
                          : model_for_cluster_type{"deactivated", 0};
    }
}

// The settings are kept per current model, although an entry describes a simple-drift model: every
// model the entry lists receives its own copy, along with the entry's number.
// get_current_models.cpp later carries them over to the simple-drift records through the active
// clusters.
void read_drift_settings(build_tables& t) {
    t.drift_for_current.assign(static_cast<std::size_t>(t.n_current_models), drift_for_current_type{});
    for (entries e(drift_keyword); e.next();) {
        int s = 0;
        if (!e.get("model-number", s)) continue;
        const std::vector<int>& models = int_list(e, "current-model-numbers");
        std::string mobility;
        model_names::get_name(e, "mobility-model", mobility);
        for (int m : models) {
            auto& d = at1(t.drift_for_current, m);
            d.settings.mobility_model = std::string(input_parser::rtrim(mobility));
            d.simple_drift_number = s;
        }
        // Fetched outside the loop over the models, so a wrong word ends the run even when the
        // entry lists no current model.
        const std::string carriers = charge_carriers(e);
        for (int m : models)
            at1(t.drift_for_current, m).settings.charge_carriers = carriers;

        // Minimum densities, given in cm^-3 and kept in m^-3.
        constexpr std::array<std::string_view, 2> carrier_words = {"electrons", "holes"};
        // k selects both the specifier and the array slot: 0 is minimum-density-electrons, 1 is
        // minimum-density-holes.
        for (std::size_t k = 0; k < carrier_words.size(); ++k) {
            double given = 0;
            const bool present = e.get(input_parser::cat("minimum-density-", carrier_words[k]), given);
            // One cm^-3 is 1e6 m^-3, so a given 1e10 is stored as 1e16. The default is already in
            // m^-3 and must not be scaled; it is printed below as 1e-10 cm^-3.
            const double stored = present ? given * 1e6 : 1e-4;
            for (int m : models) {
                at1(t.drift_for_current, m).settings.minimum_density[k] = stored;
                out::write("(A,A9,A,EN18.6,A)",
                           {" Minimum density for ", std::string(carrier_words[k]),
                            " set to: ", stored * 1e-6,
                            present ? " [1/cm^3]  (drift-diffusion model)"
                                    : " [1/cm^3]  (drift-diffusion model) (default value)"});
            }
        }

        // All three switches are read before any is stored, and an absent one switches its process
        // off.
        const bool srh = switch_value(e, "SRH-recombination");
        const bool auger = switch_value(e, "Auger-recombination");
        const bool direct = switch_value(e, "direct-recombination");
        for (int m : models) {
            auto& d = at1(t.drift_for_current, m).settings;
            d.srh = srh;
            d.auger = auger;
            d.direct = direct;
        }
    }
}

} // namespace sq3::mod_get_current_models
