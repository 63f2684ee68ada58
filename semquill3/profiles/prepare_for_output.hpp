// The output step sees the device pinned to its contacts: prepare_for_output
// saves the potentials, quasi-Fermi levels and band edges and sets them at
// every contact unknown; restore_potentials puts the saved values back.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::save_for_output {

// Allocated exactly between prepare_for_output and restore_potentials.
extern array1<double> phiv_save, builtinpotentialv_save, builtinpotential_clv_save;
extern array1<double> fermi_nv_save, fermi_pv_save;
extern array2<double> e_cm_save, e_vm_save;

} // namespace sq3::save_for_output

namespace sq3::mod_prepare_for_output {

// At a contact unknown with boundary potential V (0 for a flux contact):
// potentials V - E_F/|q|, both Fermi levels E_F - |q| V, band edges 0.
void prepare_for_output();
void restore_potentials();

} // namespace sq3::mod_prepare_for_output
