// The quantum-cluster input: "$quantum-regions" and "$quantum-cluster" turned
// into the run-wide quantum-cluster modules (mod_qm_cluster_grid_points and
// mod_belongs_to_quantum_cluster). Vectors here are indexed from 1 through
// at1: element r - 1 belongs to quantum region r.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"

#include <vector>

namespace sq3::mod_check_quantum_clusters {

// Reads "$quantum-cluster": returns the number of clusters n (0 without the
// block) and, when n > 0, the cluster of every quantum region (one element
// per element of quantum_region_priorities). Cluster numbers must be exactly
// 1 to n, every region in exactly one cluster; violations end the run.
void check_quantum_clusters(const std::vector<int>& quantum_region_priorities, int& n,
                            std::vector<int>& quareg_to_cluster);

} // namespace sq3::mod_check_quantum_clusters

namespace sq3::mod_cluster_quantum_regions {

// The warning about a point that two quantum regions of equal priority hold.
inline constexpr mod_cluster_regions::overlap_words quantum_region_overlap = {
    "-- WARNING --- QUANTUM REGION --- WARNING --- WARNING -------",
    "New quantum region number: ", "Old quantum region number: "};

// Places the quantum regions on the material grid by priority, fills the
// two quantum-cluster modules, prints the point count of every cluster and
// writes the map file that "quantum-cluster-numbers" of "$output-geometry"
// names. With n = 0 nothing is read, printed or written.
void cluster_quantum_regions(const domain_boundaries_type& domain_borders,
                             const std::vector<int>& quantum_region_priorities, int n,
                             const std::vector<int>& quareg_to_cluster, bool warning_flag);

} // namespace sq3::mod_cluster_quantum_regions

namespace sq3::mod_get_quantum_clusters {

// The whole quantum-cluster input, in its fixed order: regions, clusters,
// grid points (with the run-wide warnings switch).
void get_quantum_clusters(const domain_boundaries_type& domain_borders);

} // namespace sq3::mod_get_quantum_clusters
