// The contacts of the current equations (the contact side of module
// current): one record per voltage-controlled ohmic, voltage-controlled
// Schottky and Fermi contact, built from the Poisson contacts by
// define_current_clusters, which also maps their cells
// (map_current_contacts); and the boundary arrays of the outer faces of the
// domain.
//
// Boundary arrays: per outer face, boundary node and part of the node's box
// face a kind code and a value. Side 1 is the face at the first node index
// of the axis, side 2 the face at the last. The part (whichinterface)
// numbers the 2 (2D) or 4 (3D) octants of a boundary node that touch the
// face. Kind 3 makes the face carry its value; every other kind means a zero
// normal current. Values in A/m^2 (1D), like the face currents.
#pragma once

#include "grid_and_geometry/cell_owner_map.hpp"
#include "numerical_library/farray.hpp"

#include <array>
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

// 1D: entry 1 the left end (first node), entry 2 the right end (last node).
extern std::array<int, 2> currentbnd1dv;
extern std::array<double, 2> bndval1dv;
// 2D and 3D: (side, j, k, part), (side, i, k, part), 3D (side, i, j, part).
extern array4<int> currentbnd_xm, currentbnd_ym, currentbnd_zm;
extern array4<double> bndval_xm, bndval_ym, bndval_zm;

void reset();

} // namespace sq3::current
