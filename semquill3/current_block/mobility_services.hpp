// The mobility of a carrier along a grid edge of a 2D or 3D grid, as the
// current equations and the mobility output need it, from the two end nodes,
// each seen from the octant that names the cell the edge runs through. (A 1D
// cell takes get_transport_on_halv::get_mobility_input.) In 2D the model
// also gets the perpendicular field, the carrier densities and the donor and
// acceptor concentrations; the carrier's density comes from the density
// cache of the coupled current-Poisson method (shortcut_current) while that
// holds it.
//
// Octant o of a node is 1 + x + 2y + 4z, with x, y, z set for the cell on
// the upper side along that axis. Mobility in cm^2/Vs.
#pragma once

#include <string_view>

namespace sq3::current_functions {

double get_mobility3d(int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
                      std::string_view chargeC);
double get_mobility2d(int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
                      std::string_view chargeC);

} // namespace sq3::current_functions
