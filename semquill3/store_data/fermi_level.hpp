// Quasi-Fermi levels on the solution unknowns: fermi_nv (electrons) and
// fermi_pv (holes), one value per unknown 1 .. gitter::lengvecv, in J like
// the band edges. The program driver creates them with the other run-wide
// fields; the ionised-dopant densities and the carrier densities read them.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::fermi_level {

extern array1<double> fermi_nv, fermi_pv;
// The equilibrium Fermi level.
extern double fermi_equilibrium;

void reset();

} // namespace sq3::fermi_level
