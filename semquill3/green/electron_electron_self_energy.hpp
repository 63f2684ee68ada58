// Module `self_energies`: inelastic electron-electron scattering with a
// Debye-screened interaction. Every receiving state (E(n), Ez(t)), n < ne and
// t < nez, collects from the states (E(n'), Ez) with n' < ne and a transfer
// |E(n) - E(n')| below max_ee_transfer kT, weighted by the coupling table
// theta_wl_debyet5, the thermal factor exp(-|E(n) - E(n')| / kT) and the
// width of E(n'); the Ez integral runs over the intervals whose lower end
// lies below E(n') (every sc_boost_factor-th one under the boost, not
// rescaled). Retarded from greenrt4, lesser from greenlt4 with the same
// weights, added into selfrt4 / selflt4. Prints its band count and one
// percentage line per receiving energy.
#pragma once

namespace sq3::self_energies {

void electron_electron_debye3();

} // namespace sq3::self_energies
