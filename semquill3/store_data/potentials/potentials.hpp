// The electrostatic fields and quasi-Fermi levels of a run, one value per
// unknown of the grid (lengvecv values), allocated by the run's set-up.
// Potentials in V, quasi-Fermi levels and exchange-correlation energies in J.
// An array that the set-up has not allocated is empty (allocated() false).
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::potentials {

extern array1<double> phiv;                 // electrostatic potential
extern array1<double> builtinpotentialv;    // built-in potential
extern array1<double> builtinpotential_clv; // classical built-in potential
extern array1<double> pot_xc_exv;           // exchange potential energy
extern array1<double> pot_xc_cov;           // correlation potential energy

void reset();

} // namespace sq3::potentials

namespace sq3::fermi_level {

extern array1<double> fermi_nv; // electrons
extern array1<double> fermi_pv; // holes

void reset();

} // namespace sq3::fermi_level
