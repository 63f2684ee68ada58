#include "input_parser/grid/mod_grid_planes.hpp"

namespace sq3::mod_grid_planes {

std::vector<grid_type> grid_planes;
std::array<double, 3> x_min{0.0, 0.0, 0.0};

void reset() {
    grid_planes.clear();
    x_min = {0.0, 0.0, 0.0};
}

} // namespace sq3::mod_grid_planes
