// Turning a bulk k.p table (physics/kp_tables.hpp) from crystal axes into the axes of a quantum region, once,
// before any material cell is filled. R maps region to crystal coordinates, v_crystal = R v_region, so
// column a of R is region axis a in crystal components; R[r][c] is the element of row r + 1, column c + 1.
// The wave vector of every term becomes k_crystal = R k_region, and the p orbitals X, Y, Z turn into
// orbitals along the region axes (a block B of the valence bands becomes R^T B R, an S-p coupling vector C
// becomes R^T C). Spin is not rotated: it stays quantized along the crystal z axis. Left and right
// first-order factors are never mixed, so the operator ordering survives.
#pragma once

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

// The whole table of a 6- or 8-band operator (orbitals, couplings, wave-vector structure). Stops with
// "rotateBulk(): number of bands not implemented!" for other band counts and "rotateBulk(): bulk Hamiltonian
// not defined, probably setupBulk() has to be called first!" for a table without data.
void rotateBulkTable(Array<complex8>& table, int nBand, const double R[3][3]);

// The wave-vector structure of a table with two ranges (parameter, term) or four (parameter, term, band,
// band), every range from 1 and the term range 1..16 (physics/operator_rotations.hpp).
void rotateOperators(Array<complex8>& table, const double R[3][3]);
// Every 3 x 3 orbital block of a work array (block, orbital, orbital): B := R^T B R.
void rotateOrbitalBlocks(Array<complex8>& blocks, const double R[3][3]);
// Every orbital vector of a work array (vector, orbital): C := R^T C.
void rotateCouplingVectors(Array<complex8>& vectors, const double R[3][3]);

} // namespace semquill
