// Module `functions`, the drift vectors of the shifted Fermi distributions in
// the two contacts of the NEGF mode: a Fermi distribution displaced in
// momentum lets a current flow through the contact.
//
// The left (`drift`) and right (`rdrift`) drift vectors (1/Angstrom) live for
// the whole run, 0 at its start. Calls before the first NEGF Poisson step set
// them from the contact type, a call at 0 V resets both, later calls move them
// by one of three modes (slope, maximum, curvature; see get_drift_momentum).
// The curvatures of the potential at both ends go to "second_derleft.dat" and
// "second_derright.dat", the left drift vector to "multi_drift.dat", all in
// the contact directory of the NEGF output, one value per line.
//
// These routines change run state, print and write files: one thread only.
#pragma once

namespace sq3::functions {

// i = 1 (left contact) or 2 (right contact) at the applied voltage (V):
// updates and returns that contact's drift vector (1/Angstrom). i = 0 returns
// the left drift vector and changes nothing. Any other i stops the run.
double get_drift_momentum(int i, double voltage);

} // namespace sq3::functions

namespace sq3::input_driver_mod {

// The drift damping of the present convergence stage: drift_dampingv(1) while
// density_convergence > 0.1, (2) while > 0.01, else (3) (also for NaN).
double getdriftvectordamping();

} // namespace sq3::input_driver_mod
