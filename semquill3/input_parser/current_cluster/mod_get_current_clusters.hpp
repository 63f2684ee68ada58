// The current-cluster input: "$current-regions" and "$current-cluster"
// checked and turned into the run-wide current-cluster modules
// (mod_current_cluster_grid_points, mod_belongs_to_current_cluster).
//
// The regions 1 .. N of "$current-regions" are joined by the default current
// region N + 1, which has the database's minimum priority and holds every
// material grid point that no input region claims. Vectors are indexed from
// 1 through at1: element r - 1 belongs to current region r.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"

#include <vector>

namespace sq3::mod_check_current_regions {

// Reads and checks every "$current-regions" entry and returns the priority
// of every current region, the default region last (so the vector always has
// N + 1 elements). The region numbers must be exactly 1 .. N; any violation
// ends the run with its message.
void check_current_regions(const domain_boundaries_type& domain_coordinates,
                           std::vector<int>& current_region_priorities);

} // namespace sq3::mod_check_current_regions

namespace sq3::mod_check_current_clusters {

// Reads "$current-cluster": the number of clusters K (0 without the block)
// and, when K > 0, the cluster of every current region, the default one
// included. Cluster numbers must be exactly 1 .. K and every region in
// exactly one cluster; violations end the run.
void check_current_clusters(const std::vector<int>& current_region_priorities,
                            int& number_of_current_clusters, std::vector<int>& current_region_to_cluster);

} // namespace sq3::mod_check_current_clusters

namespace sq3::mod_cluster_current_regions {

// Places the current regions on the material grid by priority, fills the
// current-cluster modules, prints the point count of every cluster and
// writes the map file that "current-cluster-numbers" of "$output-geometry"
// names. With K = 0 nothing is read, printed or written.
void cluster_current_regions(const domain_boundaries_type& domain_coordinates,
                             const std::vector<int>& current_region_priorities,
                             int number_of_current_clusters,
                             const std::vector<int>& current_region_to_cluster, bool warning_flag);

} // namespace sq3::mod_cluster_current_regions

namespace sq3::mod_get_current_clusters {

// The whole current-cluster input, in its fixed order: regions, clusters,
// grid points (with the run-wide warnings switch). Returns the number of
// current clusters.
int get_current_clusters(const domain_boundaries_type& domain_coordinates);

} // namespace sq3::mod_get_current_clusters
