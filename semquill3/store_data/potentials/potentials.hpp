// The electrostatic potential of the run, phiv(adr) in V, one value per
// unknown 1 .. gitter::lengvecv. The program driver creates it with the
// other run-wide fields; the density wrappers read it.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::potentials {

extern array1<double> phiv;
// The built-in potential of the present sweep step and the classical
// built-in potential (V), written by the built-in potential calculation.
extern array1<double> builtinpotentialv, builtinpotential_clv;

void reset();

} // namespace sq3::potentials
