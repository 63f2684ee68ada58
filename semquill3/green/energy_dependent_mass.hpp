// Module `subroutines`, the energy-dependent effective mass of the NEGF mode:
// the nonparabolic mass m*(z, E) = ((E + phi(z) - E_c(z)) alpha(z) + 1) m(z)
// of every grid point and total energy (non_par_massm, in m0, at least
// 1e-6), and the mass averaged over the device with the local spectral
// function as weight, one value per in-plane and total energy (int_massm).
// Before the first Poisson step of a voltage step the average is the mass
// of grid point 1. Writes tables and AVS fields into the NEGF directory.
#pragma once

namespace sq3::subroutines {

void get_intmass();

} // namespace sq3::subroutines
