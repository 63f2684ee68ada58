// Profiles written into the output directory: grids, doping and alloy.
#pragma once

#include <string_view>

namespace sq3::profile_output {

// Material number and cell length of every material grid cell.
void material_grid_out(std::string_view directory);

} // namespace sq3::profile_output
