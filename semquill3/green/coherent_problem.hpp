// Module `subroutines`, the coherent (scattering-free) problem of one pass of
// the NEGF iteration: the drift momenta of the two contacts, the three
// diagonals of E - H of the one-dimensional chain for every state
// (E_i, Ez_j) with E_i > Ez_j (g0_diagt3, g0_upt3, g0_downt3), and the
// retarded and lesser boundary self-energies of the two semi-infinite leads
// in the corner elements of selfbrt5 and selfblt5 (left (1, 1, j, i, 1),
// right (c_nz, c_nz, j, i, 2)), copied into coh_selfbrt3. States with
// E_i <= Ez_j keep zeros. Energies in eV, delta in Angstrom, drift momenta
// in 1/Angstrom.
#pragma once

#include <array>

namespace sq3::subroutines {

// `voltage` is the applied bias (V): it goes to get_drift_momentum and to
// the heated-lead occupation. Appends the drift momenta to "drift.dat" and
// "drift2.dat" of the contact directory, which the NEGF driver created.
void coherent_problem(double voltage);

// The drift vector of the right contact (1/Angstrom): its own drift rescaled
// to the left contact's doping and mass, dopingv(1) / dopingv(nz) x
// massv(nz) / massv(1), plus off_drift. Without doping at the right end the
// rescaling is undefined: the lines saying so are printed and 0 is returned.
double rescaled_right_drift(double voltage);

// The drift momenta of the left (1) and right (2) contact of the last call.
extern std::array<double, 2> drift_momentumv;

} // namespace sq3::subroutines
