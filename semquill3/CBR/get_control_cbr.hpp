// The reader of "$CBR-current" and the checks of the device and lead quantum
// regions that follow it.
//
// get_control_cbr runs at every outer step of the device set-up, after the
// quantum states are allocated: it reads the section (one entry) into
// control_cbr, builds the lead table (cbr_mod::cbr_leadv), creates the CBR
// output directory and calls check_somethings. A section without its
// "destination-directory" counts as absent: the controls keep their values.
// Every failed check stops the run naming the line, the keyword and the
// specifier.
//
// check_somethings checks the region numbers and the energy range and calls
// check_geometry, which fixes what the rest of the CBR relies on: the number of
// device points, the carrier and its equations with their degeneracies, the
// side of each lead, the mode and eigenvector counts actually used (lowered
// where fewer states are computed) and the contact-matrix size.
#pragma once

#include <string_view>

namespace sq3::mod_get_control_cbr {

void get_control_cbr();
void check_somethings();
void check_geometry();

// Size of the contact matrix: for "sg" (num_bands 1) the sum over the leads
// of their modes used, for "kp" (num_bands 1, 2, 4, 6 or 8) num_bands times
// the sum of their contact points; 0 without leads.
int setsizeofcbrcontactmatrix(int num_leads, std::string_view cbr_kindc, int num_bands);

// Writes the controls to "Save_control_CBR.raw" in the CBR output directory.
void save_control_cbr();

} // namespace sq3::mod_get_control_cbr
