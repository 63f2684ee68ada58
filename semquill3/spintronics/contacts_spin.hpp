// Retarded self-energies of the four leads of the spin NEGF device, found by
// iterating the lead Green's function from the device matrix of the current
// energy.
#pragma once

namespace sq3::contacts {

// Fills the self-energy (divided by delta_x*delta_y) of the lead with the
// code `lead` (1 left, 2 up, 3 right, anything else down) from the device
// matrix built without lead terms. The lead continues the three outermost
// device columns (rows) by translation: 125 cells of them are put in front
// of each other, the farthest with the largest broadening, and the lead's own
// field is added on every cell. Needs three columns (rows) at the lead.
void iterative_contact(int lead);

} // namespace sq3::contacts
