/*
 * Defines the vectors of both namespaces and gives each namespace a reset that empties its own.
 */
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_belongs_to_cluster {

std::vector<int> belongs_to_cluster;

void reset() {
    belongs_to_cluster.clear();
}

// Declared after the vector, so the vector already exists when the registrar is constructed during
// static initialisation.
const run_state::registrar registered{reset};

} // namespace sq3::mod_belongs_to_cluster

namespace sq3::mod_cluster_grid_points {

std::vector<type_cluster_grid_points> cluster_grid_points;
std::vector<double> fermilevel_el_clusterv;
std::vector<double> fermilevel_hl_clusterv;

void reset() {
    cluster_grid_points.clear();
    fermilevel_el_clusterv.clear();
    fermilevel_hl_clusterv.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_cluster_grid_points
