// The quantum clusters of the input as the grid sees them: how many are
// defined, which are active, and the quantum cluster of every material grid
// point. Until the quantum-cluster reader fills them, no quantum cluster is
// defined.
#pragma once

#include <vector>

namespace sq3::mod_belongs_to_quantum_cluster {

// Element p - 1: the quantum cluster of material grid point p, 0 outside all.
// Empty when no quantum cluster is defined.
extern std::vector<int> belongs_to_quantum_cluster;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_belongs_to_quantum_cluster

namespace sq3::mod_qm_cluster_grid_points {

extern int n_qm_clusters_defined;
// Element q - 1: quantum cluster q is active.
extern std::vector<bool> cluster_active;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_qm_cluster_grid_points
