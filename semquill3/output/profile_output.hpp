// Profiles written into the output directory: grids, doping and alloy.
// Defined in semquill3/profiles/, which reads the grid and material stores.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <span>
#include <string_view>

namespace sq3::profile_output {

// Material number and cell length of every material grid cell: in 1D the
// column file directory + "material_grid1D.dat", otherwise a field.
void material_grid_out(std::string_view directory);

// Column file filename + ".dat" over the material grid cells: the header
// line, then per cell its coordinates and column cell of tablem(row, cell).
// A table whose column count is not the number of cells stops the run.
void writematerialgridarrays(matrix_view<const double> tablem, std::string_view filename,
                             std::string_view header);
void writematerialgridarray(std::span<const double> vectorv, std::string_view filename,
                            std::string_view header);

} // namespace sq3::profile_output
