// The electrostatic fields of a run, one value per unknown of the grid
// (1 .. gitter::lengvecv), created once per run by mod_allocate_one::
// allocate_one. Potentials in V, exchange-correlation potential energies in eV. The
// quasi-Fermi levels live in store_data/fermi_level.hpp. An array that the
// set-up has not allocated is empty (allocated() false).
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::potentials {

extern array1<double> phiv;                 // electrostatic potential
extern array1<double> builtinpotentialv;    // built-in potential of the quantum-mechanical calculation
extern array1<double> builtinpotential_clv; // built-in potential of the classical calculation
extern array1<double> pot_xc_exv;           // exchange potential energy
extern array1<double> pot_xc_cov;           // correlation potential energy

void reset();

} // namespace sq3::potentials
