// The current blocks of the coupled current-Poisson Jacobian (module
// current, curmatv(1 .. 4)): block 1 electrons "diffEF" (derivative of the
// electron current equations with respect to the potential), 2 electrons
// "matrix" (with respect to the electron quasi-Fermi potential), 3 and 4
// the same for holes. Besides the blocks: the fixed-value rows of a contact
// node in a block, and in 1D the derivative of the box-integrated
// recombination rate of a node.
//
// The 1D blocks store both triangles, 2 lengvecv - 2 elements grouped by
// row in ascending address order; db1dv is 1 on the rows that balance
// currents against recombination and 0 on the domain ends, on the rows of
// nodes inside contacts, on contact rows and on the second copy of an
// interface node, so that the recombination derivative enters current
// balance rows only.
//
// The anisotropic 3D blocks are row-indexed (module current_3d); their
// contact rows are set here too.
#pragma once

#include <span>

#include <string_view>

namespace sq3::setup_currentmatrix1d {
// Builds block `whichmatrix` (1 .. 4) for carrier "el" or "hl" in mode
// "matrix" or "diffEF"; the block must be released before.
void currentmatrix_for_coupled1d(int whichmatrix, std::string_view chargec, std::string_view modec);
// Node (i, j, k) of block whichmatrix becomes a fixed-value row: in the
// potential blocks 1 and 3 its row and column are zero; in the blocks 2
// and 4 its row is 10 x = 10 value, its column moved to the right-hand side.
void dirichlet_coupled1d(int i, int j, int k, double value, int whichmatrix);
// The derivative of the box-integrated net recombination rate of node i
// times |e| with respect to the potential (optionc 1), the electron (2) or
// hole (3) quasi-Fermi potential.
double d_recombination_d_pot(int i, int optionc);
// The same for each of up to three options, into values (as many as
// options), the node's densities looked up once for all of them.
void d_recombination_d_pot(int i, std::span<const int> options, std::span<double> values);
} // namespace sq3::setup_currentmatrix1d

namespace sq3::setup_currentmatrix3d {
// The same on a 2D or 3D block (one element per symmetric pair in the
// blocks 2 and 4, so only the lower neighbours' rows hold the node's
// column); the level blocks' fixed rows are s x = s value with s = 1 in 2D
// and 10 in 3D, as in the current equation.
void dirichlet_coupled(int i, int j, int k, double value, int whichmatrix);
// Builds block `whichmatrix` of a 2D or 3D device (current_setup2d3d).
void currentmatrix_for_coupled2d3d(int whichmatrix, std::string_view chargec, std::string_view modec);
} // namespace sq3::setup_currentmatrix3d

namespace sq3::setup_currentmatrix3d_aniso {
// Every address of node (i, j, k) becomes a fixed row of the row-indexed
// block whichmatrix: diagonal 1 and right-hand side `value` in a block
// built in mode "matrix", diagonal and right-hand side 0 in a "diffEF"
// block; the stored off-diagonal values of those rows become 0 (the
// columns stay). Entries of other rows in the node's column stay: the
// products take the contact's level from the unknown vector.
void dirichlet_coupled3d_aniso(int i, int j, int k, double value, int whichmatrix);
// Builds block `whichmatrix` (1 .. 4) of module current_3d for "el" or
// "hl" in mode "matrix" or "diffEF" (current_matrix_aniso3d); the block
// must be released before. Writes one line "chargeC, modeC, whichmatrix =
// '..', '..'" and the sizes of the scratch matrix.
void currentmatrix_for_coupled_aniso(int whichmatrix, std::string_view chargec, std::string_view modec);
} // namespace sq3::setup_currentmatrix3d_aniso
