// The displacement of the crystal lattice at the grid nodes.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::profiles {

// 2D and 3D with a nodal displacement field: a vector field "U" with the
// components along x, y, z; 1D: a column file of position and the three
// components per node.
void displ_strain_out(std::string_view directory, std::optional<int> sweep_index = {});

} // namespace sq3::profiles
