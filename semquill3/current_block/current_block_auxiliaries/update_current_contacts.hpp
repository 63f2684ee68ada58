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
#pragma once

namespace sq3::mod_update_current_contacts {

// Rebuilds the contacts, fills the table, prints it and releases the
// contacts. A number of contacts other than the one the device set-up
// counted ends the run.
void update_current_contacts();

} // namespace sq3::mod_update_current_contacts
