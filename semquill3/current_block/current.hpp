// The contacts of the current equations (the contact side of module
// current): one record per voltage-controlled ohmic, voltage-controlled
// Schottky and Fermi contact, built from the Poisson contacts by the current
// set-up, which also maps their cells (map_current_contacts). Until that
// set-up is built the list stays empty.
#pragma once

#include "grid_and_geometry/cell_owner_map.hpp"

#include <vector>

namespace sq3::current {

struct current_cluster {
    int poisson_cluster_number = 0;
    int num_points = 0;
    std::vector<int> grid_pointsv; // material grid point numbers
    int kind_point = 0;            // 2: quasi-Fermi level fixed by the applied voltage
    double voltage = 0.0;          // applied voltage times phi0
};

extern int num_current_clusters;
extern std::vector<current_cluster> current_clusterm; // element c - 1: contact c
// The current contact of every material grid point.
extern cell_owner_map current_contact_cells;

// Maps the cells of current_clusterm; called whenever the list is rebuilt.
void map_current_contacts();

void reset();

} // namespace sq3::current
