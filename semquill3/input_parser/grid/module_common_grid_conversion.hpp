// The running numbering of the geometry (material) grid and of the
// finite-difference grid, which has one point more along every axis, and the
// look-ups between a running number, its index vector and its coordinates.
//
// Numbers and indices are 1-based and domain axis 1 runs fastest:
// n = i + (j - 1) s1 + (k - 1) s1 s2. A finite-difference point u along an
// axis with g geometry points lies between geometry points u - 1 and u; its
// geometry neighbours along the axis are max(u - 1, 1) and min(u, g).
//
// The look-ups read only the module and their arguments and keep no work
// vectors, so that threaded loops may call them concurrently.
#pragma once

#include "input_parser/grid/mod_grid_planes.hpp"

#include <array>
#include <span>
#include <vector>

namespace sq3::module_common_grid_conversion {

// All indexed by domain axis (element d - 1 for axis d).
extern std::vector<int> grid_size;    // geometry points along the axis
extern std::vector<int> fd_grid_size; // finite-difference points: grid_size + 1
extern std::vector<int> conv_geo;     // stride of the axis in the geometry numbering
extern std::vector<int> conv_fid;     // stride of the axis in the finite-difference numbering

// Fills the four vectors from domain_dimension and the grid planes.
void init_common_grid_conversion();

// The geometry number of an index vector (one index per entry of conv_geo); no range check.
int i_j_k_to_ijk_geo(std::span<const int> index);

// Splits the running number n by the sizes (1, 2 or 3 of them; any other
// count writes nothing). Only as many index entries as sizes are written.
// The last index is not reduced, so a number beyond the point count gives an
// index beyond the grid.
void ijk_to_i_j_k(int n, std::span<int> index, std::span<const int> size);

// Coordinates of geometry point n along domain axes 1 .. domain_dimension;
// further entries are left untouched. A number outside the grid ends the run.
void get_geo_coordinates(std::span<double> coordinates, int n);

// Geometry numbers of the 2^domain_dimension neighbours of finite-difference
// point n: neighbour m takes the upper index along axis d exactly when bit
// d - 1 of m - 1 is set. Returns how many were written. A number outside the
// grid ends the run.
int fid_grid_geo_neighbors(std::array<int, 8>& neighbors, int n);
void fid_grid_geo_neighbors(std::vector<int>& neighbors, int n);

// Coordinates of finite-difference point n along domain axes 1 .. c: midway
// between its two geometry neighbours along each axis (the first and the
// last point lie on the first and the last geometry point).
void get_fid_coordinates(int c, std::span<const grid_type> planes, int n, std::span<double> coordinates);

// The 1-based permutation that lists v in ascending order, by heap sort (not
// stable: the order among equal keys is the one the sort produces).
void indexi(std::span<const int> v, std::vector<int>& index);

void reset();

} // namespace sq3::module_common_grid_conversion
