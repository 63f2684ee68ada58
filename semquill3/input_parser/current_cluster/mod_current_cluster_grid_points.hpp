// The current clusters of the input as the grid sees them: how many are
// defined, which are active, their material grid points, and the current
// cluster of every material grid point. Filled once by
// cluster_current_regions while the input is read and only read afterwards;
// for an input without "$current-cluster" no current cluster is defined and
// every vector is empty.
#pragma once

#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <vector>

namespace sq3::mod_belongs_to_current_cluster {

// Element p - 1: the current cluster (1 .. K) of material grid point p.
// Empty when no current cluster is defined.
extern std::vector<int> belongs_to_current_cluster;

void reset();

} // namespace sq3::mod_belongs_to_current_cluster

namespace sq3::mod_current_cluster_grid_points {

// K, the number of current clusters; 0 when none is defined.
extern int n_current_clusters_defined;
// Element c - 1: current cluster c takes part in the current calculation
// (false when "deactivate-cluster" switched it off).
extern std::vector<bool> cluster_active;
// Element c - 1: the material grid points of current cluster c, ascending.
extern std::vector<type_cluster_grid_points> current_cluster_grid_points;

// The active-current test: some current cluster is defined and active.
bool any_active_current_cluster();

void reset();

} // namespace sq3::mod_current_cluster_grid_points
