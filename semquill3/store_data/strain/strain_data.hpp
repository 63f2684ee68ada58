// The strain results of a run: nodal displacements and strain entries per
// material grid point, and the results of the newer strain scheme. Arrays
// that no step has allocated are empty (allocated() false).
#pragma once

#include "numerical_library/farray.hpp"

#include <array>

namespace sq3::strain_data {

// um(component, i, j, k): displacements at the grid nodes, (1:3, 1:n_1, 1:n_2, 1:n_3).
extern array4<double> um;
// eps_gridm(voigt, point): the six Voigt components per material grid point.
extern array2<double> eps_gridm;
// Elastic energy density in J/m^3 per material grid point.
extern array1<double> elasticenergydensityv;

void reset();

} // namespace sq3::strain_data

namespace sq3::strain_info {

// True once a strain has been calculated in the run.
extern bool strain_calcl;

void reset();

} // namespace sq3::strain_info

namespace sq3::new_strain {

extern std::array<double, 3> latticeconstantsresultv;
// eps_off_diag_resm[i][j] is element (i + 1, j + 1).
extern std::array<std::array<double, 3>, 3> eps_off_diag_resm;

void reset();

} // namespace sq3::new_strain
