// The geometry (material) grid: per domain axis the coordinates of the grid
// points, which are the centres between consecutive grid planes, ascending,
// in nm, and the lowest and highest plane of every axis (the borders of the
// domain). The other planes are not kept: they follow from x_min and the
// centres. Written once by get_grid_info.
#pragma once

#include <array>
#include <vector>

namespace sq3 {

struct grid_type {
    std::vector<double> coordinates; // cell centres along one axis, ascending, in nm
};

} // namespace sq3

namespace sq3::mod_grid_planes {

// Element d - 1 belongs to domain axis d.
extern std::vector<grid_type> grid_planes;
// Element d - 1: the lowest plane of domain axis d (the lower domain border);
// elements above domain_dimension stay 0.
extern std::array<double, 3> x_min;
// Element d - 1: the highest plane of domain axis d (the upper domain border).
extern std::array<double, 3> x_max;

void reset();

} // namespace sq3::mod_grid_planes
