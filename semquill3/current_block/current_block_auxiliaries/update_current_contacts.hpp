// The contact currents at the end of a bias step: the electron, hole and
// total current leaving every current contact, stored with the contact's
// applied voltage in current::current_through_contactsv (internal units:
// A/m^2 in 1D, A/m in 2D, A in 3D) and printed in A/cm^2, A/cm or A, with
// the sum over all contacts, which vanishes when the current is conserved.
//
// A 1D step whose currents were integrated ("integrate-current") takes each
// contact's currents from the integrated current densities of the cells
// next to it; every other step takes the box-face current of the contact's
// surface and leaves that of every cell in current_1d as well.
//
// With two contacts that face each other along x (1D, 2D) the total current
// through every plane of faces between them is compared with the current
// leaving the first contact (current_functions::plane_conservation); the
// conservation line then gives the largest deviation relative to that
// current, and last_planes keeps the comparison for the convergence check of
// the step.
#pragma once

#include "current_block/setup_current/current_extraction.hpp"

namespace sq3::mod_update_current_contacts {

// The comparison of the last call (applies false where there was none).
extern current_functions::plane_check last_planes;

// Rebuilds the contacts, fills the table, prints it and releases the
// contacts. A number of contacts other than the one the device set-up
// counted ends the run.
void update_current_contacts();

} // namespace sq3::mod_update_current_contacts
