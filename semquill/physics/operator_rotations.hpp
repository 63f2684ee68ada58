// Turning the coefficient tables of box-discretized operators between the crystal and the simulation axes,
// shared by the elasticity operator and the piezoelectric operators. A table is operators_ of a
// Discretization: (parameter, term) or (parameter, term, row block, column block), every index from 1, the
// sixteen terms numbered as in physics/discretization.hpp. R is the rotation of Global (column k holds the
// crystal components of simulation axis k), so a derivative turns as d/dx_crystal = R d/dx_simulation.
//
// The terms of one axis pair: TERMS[i][j] is k_i C k_j (j = 0, 1, 2), TERMS[i][3] is k_i C and TERMS[i][4]
// is C k_i, axes counted from 0.
#pragma once

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

inline constexpr int OPERATOR_TERMS[3][5] = {{2, 6, 11, 3, 4}, {7, 5, 13, 8, 9}, {12, 14, 10, 15, 16}};

// One (parameter, term) slice of nParam parameters, stored parameter fastest ([1..nParam] x [1..16]): for
// every parameter the second-order terms become R^T M R and the two first-order vectors R^T v; term 1 stays.
template <class T> void rotateTermSlice(T* slice, int nParam, const Matrix3& R);
// Every (parameter, term) slice of a real or complex table with two indices (parameter, term) or four
// (parameter, term, block, block); stops with "rotateOperators(): incorrect array dimension", "...
// incorrect array ranges" (parameters not from 1, terms not 1..16) or "... incorrect array bases" (a block
// range that does not start at 1).
template <class T> void rotateOperators(Array<T>& operators, const Matrix3& R);
// The block components of a table with four indices, as a tensor: T' = R^T T R for every parameter and term.
// A table with fewer indices is left as it is.
void rotateBlockComponents(Array<double>& operators, const Matrix3& R);
// Zeroes the terms a dimension does not discretize: 5..16 in 1D, 10..16 in 2D.
void clearUnusedTerms(Array<double>& operators, int nDim);

} // namespace semquill
