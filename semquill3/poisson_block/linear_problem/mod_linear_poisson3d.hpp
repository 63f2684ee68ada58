// The linear Poisson equation of a three-dimensional device for a given
// charge density (C/m^3 per unknown): every contact node and, when contacts
// exist, every node of the box faces is held at 0 V. Builds and releases its
// own Poisson problem; none may be defined on entry.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::mod_linear_poisson3d {

void linear_poisson3d(array1<double>& potentialv, const array1<double>& rhov);

} // namespace sq3::mod_linear_poisson3d
