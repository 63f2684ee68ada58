// State of the box-integration k.p discretization that the eigensolves read:
// the energy (eV) by which the potential in the k.p Hamiltonian of the
// current solve was shifted when it was assembled. The k.p state update sets
// it before the assembly; every eigenvalue of a box-integrated k.p solve is
// reduced by it.
#pragma once

namespace sq3::discretize_kp_box {

extern double e_pot_shift; // eV

void reset();

} // namespace sq3::discretize_kp_box
