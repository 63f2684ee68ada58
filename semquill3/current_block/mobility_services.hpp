// The mobility of a carrier between grid nodes, as the current equations and
// the mobility output need it: along a 1D cell from the field across the
// cell and the doping of its two nodes (get_mobility_input), and along a
// grid edge of a 2D or 3D grid from the two end nodes, each seen from the
// octant that names the cell the edge runs through (get_mobility2d/3d).
//
// Octant o of a node is 1 + x + 2y + 4z, with x, y, z set for the cell on
// the upper side along that axis. Mobility in cm^2/Vs, velocity in cm/s.
#pragma once

#include <string_view>

namespace sq3::get_transport_on_halv {

// Mobility along x of cell i_material for "el" or "hl"; velocity, when
// given, receives the drift velocity (mobility times the field).
void get_mobility_input(int i_material, std::string_view chargeC, double& mobility,
                        double* velocity = nullptr);

} // namespace sq3::get_transport_on_halv

namespace sq3::current_functions {

double get_mobility3d(int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
                      std::string_view chargeC);
double get_mobility2d(int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
                      std::string_view chargeC);

} // namespace sq3::current_functions
