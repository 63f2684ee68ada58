// Small numeric and text helpers shared by the grid, strain, band-structure, quantum and output code: the
// 3-vector dot product, the periodic filling of grid boundary layers, band-type names, printf-style
// formatting into a string and the printing of 3-vectors. A 3-vector is three consecutive doubles (x, y, z).
#pragma once

#include <ostream>
#include <string>

#include "numerics/array.hpp"

namespace semquill {

double dot3(const double* a, const double* b);

// True when both arrays hold the same number of values, equal bit for bit: a value computed from one of them
// can stand for the other's.
bool sameBits(const Array<double>& a, const Array<double>& b);

// Boundary kinds of a grid direction.
inline constexpr int BOUNDARY_DIRICHLET = 1;
inline constexpr int BOUNDARY_NEUMANN = 2;
inline constexpr int BOUNDARY_PERIODIC = 3;
inline constexpr int BOUNDARY_CBR = 4;

// Fills the boundary layer (index 0) of every periodic direction from the last line: x first, then y
// (dimension
// >= 2), then z (dimension 3), so edges and corners take the values of the earlier passes. grid is (x, y, z)
// or (component, x, y, z) with x over 0..nx, and y and z ending at ny and nz (starting at 0 when the
// simulation has that direction). Stops with "setBoundaryPoints(): array has incorrect dimensions!"
// otherwise.
template <class T>
void setBoundaryPoints(Array<T>& grid, const int boundary[3], int dimension, const int lineCounts[3]);

// The name of a band-type code: "undefined", "gamma", "x", "l", "hh", "lh", "so", "kp6" or "kp8"; any other
// code stops with "ERROR: Unknown band type!".
std::string bandTypeName(int code);

// printf into a string of any length.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "(x,y,z)" with the stream's number format.
std::ostream& printVector3(std::ostream& stream, const double* v);

extern template void setBoundaryPoints(Array<double>&, const int[3], int, const int[3]);
extern template void setBoundaryPoints(Array<complex8>&, const int[3], int, const int[3]);
extern template void setBoundaryPoints(Array<int>&, const int[3], int, const int[3]);
extern template void setBoundaryPoints(Array<Matrix3>&, const int[3], int, const int[3]);

} // namespace semquill
