// The electrostatic potential of the run, phiv(adr) in V, one value per
// unknown 1 .. gitter::lengvecv. The program driver creates it with the
// other run-wide fields; the density wrappers read it.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::potentials {

extern array1<double> phiv;

void reset();

} // namespace sq3::potentials
