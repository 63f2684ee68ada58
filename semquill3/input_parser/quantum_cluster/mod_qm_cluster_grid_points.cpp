/*
 * Defines the storage of the two quantum-cluster modules and hands each one's reset to run_state
 * during static initialization.
 */
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_belongs_to_quantum_cluster {

std::vector<int> belongs_to_quantum_cluster;

void reset() {
    belongs_to_quantum_cluster.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_belongs_to_quantum_cluster

namespace sq3::mod_qm_cluster_grid_points {

int n_qm_clusters_defined = 0;
std::vector<bool> cluster_active;
std::vector<type_cluster_grid_points> qm_cluster_grid_points;
std::array<fermilevel_constant_charge, 2> fermilevelconstantchargev;

void reset() {
    n_qm_clusters_defined = 0;
    cluster_active.clear();
    qm_cluster_grid_points.clear();
    // The array keeps its two carrier elements for good, so the vector inside each is emptied
    // rather than the array.
    for (auto& f : fermilevelconstantchargev)
        f.fermi_levelv.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_qm_cluster_grid_points
