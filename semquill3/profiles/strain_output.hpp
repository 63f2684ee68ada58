// The strain state of the device once the strain is known: the strain tensor
// and the displacement-gradient tensor, each in the crystal axes of the
// local material or in the simulation axes, optionally with the hydrostatic
// strain (and in 1D the biaxial ratio), and the elastic energy density, per
// material grid point. 1D: column files over the position; 2D: column files
// over (x, y) and AVS/Express fields per component; 3D: fields only.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::profiles {

// Writes what the strain output switches select below directory (which ends
// in the path separator); a step index numbers the files "_indNNN". The
// elastic energy density is released after it has been written.
void output_strain(std::string_view directory, std::optional<int> step = {});

} // namespace sq3::profiles
