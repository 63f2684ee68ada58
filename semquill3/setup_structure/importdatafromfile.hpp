// Column data files and their mapping onto a grid.
//
// A column data file holds one data point per row: D coordinates (x; x y;
// x y z) followed by V values, D (1 to 3) and V fixed by the caller. The
// first line may be a heading. Numbers are separated by blanks, tabs,
// commas or line ends; a point may run over several lines, numbers after the
// D+V-th on a line are ignored and empty lines are skipped. Every other line
// must read as numbers: one that does not stops the run with the file name
// and the line number, and so does a file that ends inside a point or holds
// no point at all.
//
// readindatafromfile infers the rectilinear data grid from the points
// (sorted distinct coordinates per axis), files the points into a table
// over that grid and interpolates multilinearly onto the target points:
// the material grid, the unknowns of the physical grid, or coordinates the
// caller gives. Outside the data the edge values continue. Coordinates are
// in the caller's units (nm for the grids). Point and column numbers count
// from 1.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/integration/datamap.hpp"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::importdatafromfile {

// Reads the points of the file into datamapv (N records of V values, in
// file order) and returns N, with the report lines of the read.
int readdatafile(std::string_view filename, int domaindim, int nvalues, datamap::datamapv_type& datamapv);

// The counting pass: the number of points and whether the first line is a
// heading (1) or data (0).
struct point_count {
    int points = 0;
    int heading = 0;
};
point_count determinenumberofdatapoints(std::string_view filename, int domaindim, int nvalues);

// The reading pass into datamapv, which holds `points` records of V values;
// prints the first two points.
void determinedatamapv(std::string_view filename, int domaindim, int nvalues, int points, int heading,
                       datamap::datamapv_type& datamapv);

// Bisection in the monotonic xx (indices 1..n): the index jl of the entry at
// or below x ('l', the default) or the one above it ('u'), 0 .. n+1; x
// within 1e-14 of xx(n) gives n. Only the first character of limitc counts;
// another one stops the run.
int locate(std::span<const double> xx, double x, std::string_view limitc = "l");

// The data grid lines per axis (ascending; one line at 0 on the axes beyond
// D) from the points in file order.
struct data_grid_lines {
    array1<double> xv, yv, zv;
};
data_grid_lines determine_xyz_grid(int domaindim, const datamap::datamapv_type& datamapv);

// The table of values over the data grid lines: cell (i, j, k) gets the
// values of the point at (xv(i), yv(j), zv(k)). A cell without its point
// stops the run.
void determinedatamaptable(int nvalues, const datamap::datamapv_type& datamapv, const data_grid_lines& lines,
                           datamap::datamaptablem_type& datamaptablem);

// The coordinates of target point i of a vector of dim_interpolatedvector
// entries: a material grid point when that is n_material_points, an unknown
// of the physical grid when it is lengvecv; any other size stops the run.
std::array<double, 3> determine_xyzv(int i, int dim_interpolatedvector);
// The coordinates of the n_target points of that grid.
std::vector<datamap::datagrid> determine_xyz_datagrid(int domaindim, int n_target);

// Fills datam (n_target, V) with the values of the file interpolated onto
// the target points: the given data_xyz_gridv, or else the grid that
// n_target names (then D must be the dimension of the simulation).
void readindatafromfile(array2<double>& datam, int domaindim, int nvalues, int n_target,
                        std::string_view filename,
                        std::optional<std::span<const datamap::datagrid>> data_xyz_gridv = std::nullopt);

// The ascending-order check of one-dimensional data: at the first point
// whose x lies below that of the point before it (with strict, also at an
// equal one) the block naming the file and its first line is printed and
// the run stops.
void check_ascending(std::string_view filename, const datamap::datamapv_type& datamapv, bool strict = false);

} // namespace sq3::importdatafromfile
