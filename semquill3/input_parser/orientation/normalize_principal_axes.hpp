// Unit principal axes. The mass tensor of a band minimum is built from the
// three principal axes of the minimum (row r of its axes matrix, in crystal
// axes), which the database and the input may give at any length. This
// scales every axis of every minimum of every conduction and valence band of
// every material's parameter record (a ternary's: those of its two end
// binaries) to unit Euclidean length, keeping its direction and sign; the
// axes are neither orthogonalised nor checked for it, and nothing else of
// the records changes.
#pragma once

namespace sq3::mod_normalize_principal_axes {

// Ends the run on an axis of length zero or a material model kind above 4;
// a material of kind 0 or below is passed over.
void normalize_principal_axes();

} // namespace sq3::mod_normalize_principal_axes
