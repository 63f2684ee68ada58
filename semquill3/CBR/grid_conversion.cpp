/*
 * Integer arithmetic between 1-based grid coordinates and 1-based linear indices; no argument is
 * range-checked, so callers must pass points that lie on the grid.
 */
#include "CBR/grid_conversion.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::grid_conversion {

void xyz_to_i(int& i, int x, int y, int z) {
    i = x + 21 * (y - 1) + 441 * (z - 1);
}

void i_to_xy(int i, int n_x, int& x, int& y) {
    // For n_x = 21 and i = 42 the remainder is 0, so x becomes 21 and y = (42 - 21) / 21 + 1 = 2.
    x = i % n_x;
    if (x == 0) x = n_x;
    y = (i - x) / n_x + 1;
}

void xy_to_i(int x, int y, int n_x, int& i) {
    i = x + n_x * (y - 1);
}

int convert_xy_to_i(int x, int y, int n_x, int n_y, std::string_view mappingc) {
    if (mappingc == "x_row") return x + n_x * (y - 1);
    if (mappingc == "y_row") return y + n_y * (x - 1);
    out::print({"Error Convert_xy_to_i: mappingC must be 'x_row' or 'y_row'."});
    out::print({"mappingC = ", mappingc});
    stop();
}

} // namespace sq3::grid_conversion
