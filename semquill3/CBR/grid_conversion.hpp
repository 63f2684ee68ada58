// Point (x, y) or (x, y, z) of a rectangular grid and its linear index, both
// counted from 1. The CBR example devices, their lead cross-sections and the
// self-consistent device address their grids through these.
#pragma once

#include <string_view>

namespace sq3::grid_conversion {

// i = x + 21 (y - 1) + 441 (z - 1): the fixed 21 x 21 cross-section of the
// three-dimensional example device, whatever the grid.
void xyz_to_i(int& i, int x, int y, int z);
// The point of index i >= 1 on a grid whose rows hold n_x points.
void i_to_xy(int i, int n_x, int& x, int& y);
// i = x + n_x (y - 1).
void xy_to_i(int x, int y, int n_x, int& i);
// "x_row": x + n_x (y - 1) (rows along x); "y_row": y + n_y (x - 1) (rows
// along y); any other mapping stops the run.
int convert_xy_to_i(int x, int y, int n_x, int n_y, std::string_view mappingc);

} // namespace sq3::grid_conversion
