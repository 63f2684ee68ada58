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
// With two contacts of which one lies wholly before the other along an axis
// the total current through every plane of faces between them is compared
// with the current leaving the first contact
// (current_functions::plane_conservation); the conservation line then gives
// the deviation of the plane that comes nearest its allowance and that
// allowance (1e-3 of the contact current and the rounding of the plane's
// faces), both relative to the contact current, and last_planes keeps the
// comparison for the convergence check of the step. A coupled solve hands
// over the residual of its current rows beyond their rounding floor
// (functionals_newton_coupled::current_rows_beyond_floor): the line then
// gives both the planes' deviation and the largest change of
// a plane's current that those rows make against its allowance, 1e-3 of the
// contact current (of the largest contact current where no planes apply),
// and last_rows keeps it.
#pragma once

#include "current_block/setup_current/current_extraction.hpp"

#include <span>

namespace sq3::mod_update_current_contacts {

// The comparison of the last call (applies false where there was none).
extern current_functions::plane_check last_planes;

// The rows' share of the last call: tested is false where no rows were
// handed over; shift is the largest change of a plane's current that the
// rows beyond their rounding make (current_functions::planes_shift) and
// current the contact current it is held against, both in the units of
// the contact currents.
struct row_check {
    bool tested = false;
    double shift = 0.0, current = 0.0;
};
extern row_check last_rows;

// Rebuilds the contacts, fills the table, prints it and releases the
// contacts. A number of contacts other than the one the device set-up
// counted ends the run. coupled_rows: see above (empty for the block
// iteration).
void update_current_contacts(std::span<const double> coupled_rows = {});

} // namespace sq3::mod_update_current_contacts
