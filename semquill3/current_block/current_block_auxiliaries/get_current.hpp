// Current densities (A/m^2) of the solved quasi-Fermi levels for the output:
// one component on one grid edge, and the average of one component over a
// material grid cell. Each asks extract_current with the minimum-density
// floor on.
//
// An edge is named by its lower node along the flow axis (i_prime,
// j_prime or k_prime; the edge joins it to the next node). The octant
// (1 + x + 2y + 4z) must lie on the edge's side of the flow axis; across
// it, it picks one of the cells around the edge, and a cell outside the grid
// is replaced by the one on the other side of the edge.
#pragma once

#include <string_view>

namespace sq3::get_current {

// The x component on the edge (i_prime, j, k) - (i_prime + 1, j, k); octant
// 2 or 4 in 2D, 2, 4, 6 or 8 in 3D, anything in 1D.
double get_current_x(int i_prime, int j, int k, int octant, std::string_view chargec);
// The y component on (i, j_prime, k) - (i, j_prime + 1, k); octant 3 or 4
// in 2D, 3, 4, 7 or 8 in 3D.
double get_current_y(int i, int j_prime, int k, int octant, std::string_view chargec);
// The z component on (i, j, k_prime) - (i, j, k_prime + 1); octant 5 to 8.
double get_current_z(int i, int j, int k_prime, int octant, std::string_view chargec);

// The component along directionc ("x", "y" or "z") of material grid cell
// (i, j, k): the mean over its corners of each corner's edge along that
// axis, taken inside the cell and in the axis direction; 0 for an axis the
// domain does not have.
double getcurrentcomponent(int i, int j, int k, std::string_view chargec, std::string_view directionc);

} // namespace sq3::get_current
