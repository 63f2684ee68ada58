// The quantum clusters of the input as the grid sees them: how many are
// defined, which are active, their material grid points, their constant
// Fermi levels, and the quantum cluster of every material grid point.
// Filled once by cluster_quantum_regions while the input is read; until
// then (and for an input without "$quantum-cluster") no quantum cluster is
// defined and every vector is empty.
#pragma once

#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <array>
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
// Element q - 1: the material grid points of quantum cluster q, ascending.
extern std::vector<type_cluster_grid_points> qm_cluster_grid_points;

// The constant Fermi level (eV) asked for each quantum cluster; 0.0 means none.
struct fermilevel_constant_charge {
    std::vector<double> fermi_levelv; // element q - 1: cluster q
};
// Element 0 electrons ("apply-constant-el-Fermi-level"), element 1 holes.
extern std::array<fermilevel_constant_charge, 2> fermilevelconstantchargev;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_qm_cluster_grid_points
