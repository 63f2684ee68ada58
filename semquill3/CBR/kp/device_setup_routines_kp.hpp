// The built-in devices of the multi-band k.p CBR mode: the potential on the
// device grid and the geometry and storage of the leads. Grid point (ix, iy)
// of the nx x ny grid has index iy + ny (ix - 1); potentials in eV.
#pragma once

#include "numerical_library/farray.hpp"

#include <string_view>

namespace sq3::cbr_kp::device_setup_routines_kp {

// Stops the run, naming the device and the lead count, when a lead of the
// table for num_leads (2, 3 or 4) has a contact point outside the nx x ny
// grid; other lead counts are left to setup_leads.
void check_lead_table(std::string_view device, int num_leads, int nx, int ny);

// Fills potentialv (nx ny) and pot_xym (nx, ny) with the potential of the
// named device ("ZeroPotential", "Tshaped21", "Tshaped41") and writes it as
// the field "2D_potential_kp" in the CBR output directory.
void setup_potential(std::string_view kind_of_potentialc, int nx, int ny, double delta_x_m, double delta_y_m,
                     array1<double>& potentialv, array2<double>& pot_xym);

// Builds the leads of control_cbr::num_leads: low_contact_edge (allocated by
// the caller), lead_data, dim_mat and the contact maps and potentials of
// cbr_leadv; writes the lead map "2D_Leads_kp". Returns the number of lead
// pairs in dim_t_ij.
void setup_leads(int nx, int ny, int size_of_hamiltonian, double delta_x_m, double delta_y_m,
                 const array1<double>& potentialv, int& dim_t_ij);

} // namespace sq3::cbr_kp::device_setup_routines_kp
