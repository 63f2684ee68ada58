// What the steps of the current-model reader share while it runs: the
// material lists of the clusters and models and the settings taken from the
// input, per current cluster, current model and simple-drift model. Nothing
// here outlives get_current_models.
//
// Tables are indexed from 1 through at1: element c of a table is current
// cluster c (current model c, simple-drift model c), element i of a
// material list is its row i.
#pragma once

#include "input_parser/current_cluster/mod_transport_models.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_get_current_models {

// A list of materials as a simple-drift record holds it: the names, the
// alloy flags, and for an alloy the rows of its two end binaries.
struct material_list {
    std::vector<std::string> names;
    std::vector<bool> is_alloy;
    std::vector<std::array<int, 2>> end_binaries;

    int size() const { return static_cast<int>(names.size()); }
    // The row of `name` (trailing blanks not counting); 0 when absent.
    int find(std::string_view name) const;
    // Appends a material and returns its row.
    int append(std::string_view name, bool alloy);
    // Appends an alloy with its two end binaries, each listed once; a
    // material already listed is left as it is.
    void add(std::string_view name, bool alloy, std::string_view binary_x, std::string_view binary_1mx);
};

// The drift-diffusion settings of one current model ("$simple-drift-models").
struct drift_settings {
    std::string mobility_model; // "mobility-model" as given
    std::string charge_carriers = "el - hl";
    bool srh = false, auger = false, direct = false;
    std::array<double, 2> minimum_density{1e-4, 1e-4}; // m^-3
};

struct drift_for_current_type {
    drift_settings settings;
    int simple_drift_number = 0;
};

struct model_for_cluster_type {
    std::string transport_model; // blank until a "$current-models" entry lists the cluster
    int current_model_number = 0;
};

// Everything the steps of the build pass on.
struct build_tables {
    int n_current_models = 0, n_simple_drift = 0;
    std::vector<material_list> mat_in_cluster; // per current cluster
    std::vector<model_for_cluster_type> model_for_cluster;
    std::vector<drift_for_current_type> drift_for_current; // per current model
    std::vector<material_list> sim_drift_materials;        // per simple-drift model
    std::vector<drift_settings> sim_drift_settings;
    std::vector<bool> active_drift;
};

// The settings part of check_for_unique_clustering: the checks of the
// cluster and current-model lists, the material lists of the clusters and
// the settings of both blocks.
void check_model_links(build_tables& t);
void collect_cluster_materials(build_tables& t);
void read_transport_assignment(build_tables& t);
void read_drift_settings(build_tables& t);

// The material lists of the seven mobility-model families, from the
// database blocks (a repeated name ends the run) and, for five of them, the
// input's blocks; element k - 1 belongs to family k of mobility_families.
using family_material_lists = std::array<std::vector<std::string>, 7>;
family_material_lists mobility_material_lists();

// Every material of every active cluster has a block of its cluster's
// mobility-model family; the first that has none ends the run.
void check_cluster_materials(const build_tables& t, const family_material_lists& lists);

// A mobility model of a simple-drift model in use must be a family's.
void check_mobility_family(std::string_view mobility_model);

// The parameters of one simple-drift record in use: the mobility matrix,
// then the SRH, Auger and direct-recombination matrices, database values
// overridden by the input's; a missing or ill-signed value ends the run.
void read_mobility_parameters(simple_drift_type& record);
void read_recombination_parameters(simple_drift_type& record);

} // namespace sq3::mod_get_current_models
