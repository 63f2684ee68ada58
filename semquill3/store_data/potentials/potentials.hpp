// The electrostatic potential and the two built-in potentials on the
// solution unknowns (1 .. gitter::lengvecv), in V; created once per run by
// mod_allocate_one::allocate_one.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::potentials {

extern array1<double> phiv;
extern array1<double> builtinpotentialv;    // of the quantum-mechanical calculation
extern array1<double> builtinpotential_clv; // of the classical calculation

void reset();

} // namespace sq3::potentials

namespace sq3::pass_over_mod {

// The potential of the last quantum solve, not owned; nullptr refers to none.
extern const array1<double>* potv_old;

} // namespace sq3::pass_over_mod
