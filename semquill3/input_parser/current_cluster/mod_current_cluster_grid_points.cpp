/*
 * Holds the current-cluster tables that the rest of the program shares, in two namespaces. Each
 * has a reset that empties its tables, handed to run_state by a constant constructed during static
 * initialisation.
 */
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"

#include "common/run_state.hpp"

#include <algorithm>

namespace sq3::mod_belongs_to_current_cluster {

std::vector<int> belongs_to_current_cluster;

void reset() {
    belongs_to_current_cluster.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_belongs_to_current_cluster

namespace sq3::mod_current_cluster_grid_points {

int n_current_clusters_defined = 0;
std::vector<bool> cluster_active;
std::vector<type_cluster_grid_points> current_cluster_grid_points;

bool any_active_current_cluster() {
    return n_current_clusters_defined > 0 &&
           std::find(cluster_active.begin(), cluster_active.end(), true) != cluster_active.end();
}

// The count goes back to 0 together with the vectors, because loops elsewhere run to the count and
// index the vectors with it.
void reset() {
    n_current_clusters_defined = 0;
    cluster_active.clear();
    current_cluster_grid_points.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_current_cluster_grid_points
