// Linear (bilinear, trilinear by dimension) interpolation of imported data
// onto an arbitrary position, between the data-grid nodes that enclose it.
#pragma once

#include "numerical_library/integration/datamap.hpp"

#include <span>
#include <utility>

namespace sq3::interpolation {

// Interpolates from the table of node values. The enclosing nodes come as
// lower and upper indices (from 1) per axis; x is used always, y when ndim >= 2,
// z when ndim == 3 (pass 1, 1 for an unused axis). xv, yv, zv are the data
// grid's coordinates per axis. Entries 1..nvalues of mapped_valuev are
// written. Indices outside the table or the coordinate vectors, and nvalues
// beyond the values of a cell or the length of mapped_valuev, stop the run.
void mapvaluestogridtable(int ndim, std::span<const double> position, int ix_lower, int ix_upper,
                          int iy_lower, int iy_upper, int iz_lower, int iz_upper, std::span<const double> xv,
                          std::span<const double> yv, std::span<const double> zv,
                          const datamap::datamaptablem_type& datamaptablem, int nvalues, int debuglevel,
                          std::span<double> mapped_valuev);

// Interpolates from the point list alone. With search false the brackets
// (lower, upper coordinate per axis) are taken as given; with search true
// they are the nearest point coordinates below and above the position. The
// corners are the points at the bracketing coordinates (the last one in the
// list when several match); when a corner is missing, or the search finds no
// point on one side of the position, every entry of mapped_valuev is set to 0.
void mapvaluestogrid(int ndim, std::span<const double> position, std::pair<double, double> x_bracket,
                     std::pair<double, double> y_bracket, std::pair<double, double> z_bracket, bool search,
                     const datamap::datamapv_type& datamapv, int npoints, int nvalues, int debuglevel,
                     std::span<double> mapped_valuev);

} // namespace sq3::interpolation
