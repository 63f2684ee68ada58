// Material data on the unknowns of the physical grid (entries 1 ..
// lengvecv). Only the permittivity so far; the material-data set-up fills it.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::physical_data {

// Relative static permittivity per address.
extern array1<double> epsilonv;

void reset();

} // namespace sq3::physical_data
