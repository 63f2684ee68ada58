// The lead modes of the double-gate device: for one lead and valley, the
// eigenstates of the one-dimensional Schroedinger equation on the lead's line
// of contact nodes, from the band edge, the link masses, the potential and
// (when switched on) the exchange-correlation potentials.
//
// Orientation 0: the contact is a row at fixed y, links along it use u0x and
// the index step 1, the link into the device u0y and the step n_x.
// Orientation 1: a column at fixed x, the roles of x and y swapped. At the
// end of a device edge the missing link along the contact is mirrored (both
// links of the end node are the inner one).
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::lead_routines {

// With table given (and allocated): table(lead, 1 .. 8) = the 8 lowest
// energies (0 beyond the lead's contact size). Otherwise the full mode set:
// column valley of the lead's mode_energym, its mode_vectorm (mode, contact
// node), couplingm(lead, k) = the mean boundary link of mode k, and the modes
// written by writeleadmodes. Both forms store the boundary links of the
// lead's contact nodes in neumannboundaryconditionv. A failing LAPACK solve
// stops the run with its status.
void calc_lead_modes(int lead, int valley, array2<double>* table = nullptr);

} // namespace sq3::lead_routines
