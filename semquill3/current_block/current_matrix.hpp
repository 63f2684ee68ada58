// The matrix side of module current: the coordinate-list store of the
// discretized current-continuity equation of one carrier, and the four
// blocks of the current part of the coupled current-Poisson Jacobian in the
// same layout; and module current_3d, the row-indexed blocks of the
// anisotropic 3D method.
//
// Store (all indices from 1; unknowns are addresses 1 .. gitter::lengvecv):
//   nummaelemente        number of stored off-diagonal elements
//   matrixindicesm(e, 1) row address, (e, 2) column address of element e
//   matrixwertev(e)      its value
//   diagv, bv            diagonal and right-hand side per row
//   matrixposv(a)        position of the first element of row a
// The current-block matrix is symmetric: one element of each pair is kept,
// with the column above the row, in increasing row order; the products apply
// it in both directions. The assembly allocates the store, the solve uses
// it, deallocate_current releases it before the next assembly.
//
// Blocks curmatv(k), k = 1 .. 4: 1 electrons "diffEF" (derivative of the
// electron equations with respect to the potential), 2 electrons "matrix"
// (with respect to the electron quasi-Fermi potential), 3 and 4 the same for
// holes. db1dv is allocated by the 1D blocks only; the anisotropic 3D blocks
// allocate only bv, their matrix lies in current_3d.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <string_view>

namespace sq3::current {

extern int nummaelemente;
extern array2<int> matrixindicesm;
extern array1<double> matrixwertev, diagv, bv;
extern array1<int> matrixposv;

struct currentmatrixv {
    int nummaelemente = 0;
    array2<int> matrixindicesm;
    array1<double> matrixwertev;
    array1<double> bv;
    array1<double> db1dv;
    array1<double> diagv;
    array1<int> matrixposv;
};

// Element k - 1: block k.
extern std::array<currentmatrixv, 4> curmatv;

// Block k (1 .. 4); another number ends the run with the caller's message.
currentmatrixv& block(int k);

// The arguments of a coupled block build: carrier "el" or "hl", block 1 ..
// 4, mode "matrix" or "diffEF", checked in this order; another value ends
// the run naming it.
void check_coupled_block(int whichmatrix, std::string_view chargec, std::string_view modec);

void reset_matrix();

} // namespace sq3::current

namespace sq3::current_3d {

// Block k of the anisotropic method in row-indexed storage: sa_k(1 ..
// lengvecv) the diagonal, then the off-diagonal values with their columns
// in ija_k; ija_k(1) = lengvecv + 2.
extern array1<double> sa_1, sa_2, sa_3, sa_4;
extern array1<int> ija_1, ija_2, ija_3, ija_4;

array1<double>& sa(int k);
array1<int>& ija(int k);

// Whether block k was built in mode "diffEF" (the derivative with respect
// to the potential): its contact rows are then zero rather than fixed
// values, as a fixed level does not depend on the potential.
bool& built_as_diffef(int k);

void reset();

} // namespace sq3::current_3d
