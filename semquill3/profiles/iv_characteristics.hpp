// The current-voltage characteristics of a run: one row per inner sweep
// step with the applied voltage and the electron, hole and total current of
// every contact. Columns: the voltages of all N contacts, then their
// electron, hole and total currents; in each block the contact of the swept
// Poisson cluster first, the others in ascending order. Header entries name
// the contact by its index ("VOLT_CL001[V]", "CUR_EL001[A/m^2]", ...).
//
// Files: <base>.dat from the stored contact currents; in 1D with
// "integrate-current" (and no contact-block reduction) also <base>_new.dat
// from the cells' current densities next to each contact, which for a
// two-contact solar cell adds power, delivered power and efficiency and
// reports short-circuit current, open-circuit voltage and maximum power,
// each with the bias step it comes from and whether the run lists that step
// as not converged.
// Currents in A/m^2 (1D), A/m (2D), A (3D).
#pragma once

#include <string>

namespace sq3::out_routines {

// base: the trimmed base name (directory and "IV_characteristics<dim>");
// first_call: create the files and write their headers, else append.
// Writes only with "IV-curve-out" and contacts, and while some current
// cluster is active (without current clusters, while the contact-block
// reduction runs).
void output_iv_characteristics(const std::string& base, bool first_call);

} // namespace sq3::out_routines
