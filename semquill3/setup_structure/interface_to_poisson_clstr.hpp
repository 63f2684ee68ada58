// Polarization charges next to contacts. A contact fixes the potential (or
// its normal derivative) of its cells, so a bound charge on a material
// interface that touches a contact is not kept: after the pyro- and
// piezoelectric set-ups of the outer step, interface_to_poisson_clstr clears
// the interface charges of every multiple point with an octant in a
// contact, and in 1D also the charge of a domain end at such a point.
// Background charges are not touched.
//
// Contacts counted: ohmic and Schottky (voltage or current controlled),
// Dirichlet, Neumann and mixed; Fermi contacts do not count.
#pragma once

#include <span>

namespace sq3::material_data_block_four {

void interface_to_poisson_clstr();

// flags[o - 1] = true when octant o (1 .. 2^dim) of multiple point m lies in
// a cell of a counted contact; flags needs 2^dim entries.
void adjoin_to_poissoncluster(int m, std::span<bool> flags);

} // namespace sq3::material_data_block_four
