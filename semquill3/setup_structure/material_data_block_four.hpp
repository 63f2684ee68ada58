// The spontaneous (pyroelectric) and strain-induced (piezoelectric)
// polarization of the material grid turned into bound charges on the
// physical grid: the module polarizations (store_data/polarizations.hpp).
//
// Faces of the octants of a node (octant o = 1 + bx + 2 by + 4 bz, b = 1 on
// the upper side along that axis): row f of the face table holds the two
// octants A (lower side) and B and the axis normal to the face.
//   2D: f = 1 (1|2, axis 1), 2 (1|3, axis 2), 3 (3|4, axis 1), 4 (2|4, axis 2)
//   3D: 1-4 normal to axis 3 (1|5, 2|6, 3|7, 4|8), 5-8 normal to axis 2
//       (1|3, 2|4, 5|7, 6|8), 9-12 normal to axis 1 (1|2, 3|4, 5|6, 7|8).
#pragma once

#include <array>
#include <span>
#include <vector>

namespace sq3::material_data_block_four {

// Fill the three arrays of their kind; the program driver calls both once
// per outer sweep step. With "pyro-charge-at-boundaries" ("piezo-...") the
// charges at the outer faces of the domain are kept, otherwise they are 0.
void setup_pyroelectricity();
void setup_piezoelectricity();

// The face table of the domain's dimension (rows A, B, axis); stops in 1D.
std::vector<std::array<int, 3>> getinterfacemapping();
// area[f - 1] = area of face f of node (i, j, k) (a length in 2D), 0 for a
// face outside the domain; area needs n_if entries.
void calculateareaofinterface(int i, int j, int k, std::span<double> area);

} // namespace sq3::material_data_block_four
