// Directions in a crystal lattice and the metric they are measured in.
//
// A direction is written in lattice coordinates: its components along the
// unit vectors of the three lattice basis vectors a1, a2, a3, which need not
// be orthogonal. The metric g holds the cosines between those unit vectors,
// g(i,k) = cos(a_i, a_k), 1 on the diagonal: the identity for a cubic
// lattice, g(1,2) = cos 120 degrees for a hexagonal one. Lengths, dot and
// cross products of directions are taken in g.
//
// A direction matrix holds one direction per row (row n: the lattice
// components of direction n); the results of `miller` and `norm_cxyz` have
// the same layout, one unit vector per row. Axis numbers count from 1
// (1 = x, 2 = y, 3 = z), as do the entries of `ijk_eps`.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>

namespace sq3::crystal_metric {

// The six permutations of (1, 2, 3), the three even ones first.
inline constexpr std::array<std::array<int, 3>, 6> ijk_eps{
    {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}, {3, 2, 1}, {1, 3, 2}, {2, 1, 3}}};

// The Levi-Civita symbol of (i, j, k), each 1 to 3: +1 for an even
// permutation of (1, 2, 3), -1 for an odd one, 0 when two are equal.
int eijk(int i, int j, int k);

// The metric of a hexagonal basis of unit vectors: g(1,2) = g(2,1) =
// cos 120 degrees, the other off-diagonal elements cos 90 degrees.
matrix3 gik();

// Determinant and inverse of a metric. Both read g(1,1), g(1,2), g(1,3) and
// g(2,3) only: g is taken symmetric with g(2,2) = g(3,3) = g(1,1).
double det_gik(const matrix3& g);
matrix3 gik_inv(const matrix3& g);

// Rows ia and ib of v scaled to unit length in g, and the third row their
// cross product in g, so that the three rows form a right-handed orthonormal
// set (x = y cross z, y = z cross x, z = x cross y). The third row of v is
// not read. Ends the run when ia, ib are not two distinct axes 1 to 3, when
// the two rows are not orthogonal (|dot| > 2^-52), when a row has zero
// length or when g is singular.
matrix3 miller(const matrix3& g, const matrix3& v, int ia, int ib);

// The three rows of v scaled to unit length in g, after checking that they
// are pairwise orthogonal and right-handed; otherwise, for a row of zero
// length or a singular g, the run ends.
matrix3 norm_cxyz(const matrix3& g, const matrix3& v);

} // namespace sq3::crystal_metric
