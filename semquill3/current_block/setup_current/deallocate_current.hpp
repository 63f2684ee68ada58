// Building and releasing what the current equations allocate: the
// current-block matrix of one carrier (for the dimension and method of the
// run), one block of the coupled Jacobian, and the contacts.
#pragma once

#include <string_view>

namespace sq3::mod_deallocate_current {

// The current-block matrix of carrier "el" or "hl": 1D currentmatrix1d, 2D
// currentmatrix2d3d, 3D the anisotropic block 1 ("el") or 2 ("hl") of
// module current_3d when the 3D current-Poisson method is "anisotr", else
// currentmatrix2d3d.
void currentmatrix(std::string_view chargec);

// Releases the store of module current; an unallocated array ends the run.
void deallocate_current();

// Releases block whichmatrix (1 .. 4): in 1D its db1dv; with a method other
// than "anisotr" its lists, right-hand side, diagonal and row positions;
// with "anisotr" its right-hand side and the row-indexed pair of current_3d.
void deallocate_current_coupled(int whichmatrix);

// Releases the contacts (and their point lists) when they exist.
void deallocate_current_cluster();

} // namespace sq3::mod_deallocate_current
