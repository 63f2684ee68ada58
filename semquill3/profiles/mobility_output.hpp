// Carrier mobilities of every material grid cell as the transport models give
// them for the present potential, with the drift velocities (1D), the carrier
// densities and the conductivities that follow. 1D: three column files over
// position; 2D and 3D: AVS/Express fields on the material grid. Contact cells
// keep 0 in every value. Without current clusters nothing is written.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::outputroutines {

void mobility_out(std::string_view directory, std::optional<int> sweep_index = {});

} // namespace sq3::outputroutines
