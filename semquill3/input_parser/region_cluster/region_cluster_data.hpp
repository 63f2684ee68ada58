// What the region clustering leaves for the rest of the run: the region
// cluster of every material grid point, the point list of every cluster and
// the constant Fermi levels given per cluster.
#pragma once

#include <vector>

namespace sq3 {

// The material grid points of one region cluster.
struct type_cluster_grid_points {
    std::vector<int> grid_points; // point numbers (1-based, geometry numbering), ascending
};

} // namespace sq3

namespace sq3::mod_belongs_to_cluster {

// Element p - 1: the region cluster (1 .. C) of material grid point p.
extern std::vector<int> belongs_to_cluster;

void reset();

} // namespace sq3::mod_belongs_to_cluster

namespace sq3::mod_cluster_grid_points {

// Element c - 1: the points of cluster c. Together the lists hold every point once.
extern std::vector<type_cluster_grid_points> cluster_grid_points;
// Element c - 1: "apply-constant-el-Fermi-level" / "-hl-" of cluster c in eV, 0 where none is given.
extern std::vector<double> fermilevel_el_clusterv;
extern std::vector<double> fermilevel_hl_clusterv;

void reset();

} // namespace sq3::mod_cluster_grid_points
