/*
 * Holds the geometry grid and the domain borders as shared state, with reset returning them to
 * empty and zero.
 */
#include "input_parser/grid/mod_grid_planes.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_grid_planes {

std::vector<grid_type> grid_planes;
std::array<double, 3> x_min{0.0, 0.0, 0.0};
std::array<double, 3> x_max{0.0, 0.0, 0.0};

void reset() {
    grid_planes.clear();
    x_min = {0.0, 0.0, 0.0};
    x_max = {0.0, 0.0, 0.0};
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_grid_planes
