// Ties every lead of the CBR device to the closed device, at the start of
// every fresh CBR state preparation (after allocate_cbr): the contact points
// of each lead, the device point behind each of them (marked in
// grid_to_contact), the lead's spacing and mass per CBR equation and the
// potential energy at its contact points. A 1D device has two one-point
// contacts at the ends of its main region; in 2D and 3D each lead is a
// quantum cluster two planes thick whose face towards the device forms the
// contact.
#pragma once

#include <span>

namespace sq3::calc_cbr_states_mod {

// The electrostatic potential on all unknowns (V) gives the contact
// potentials. Creates lead_potentialm (n_c, total_num_sg) and lead_modesm
// (n_c, n_c) of every lead anew, both zeroed before they are filled. A contact
// face that holds more or fewer than n_c points, or a contact point without a
// device point behind it, stops the run naming the lead.
void setup_geometry(std::span<const double> potential);

} // namespace sq3::calc_cbr_states_mod
