// The strain results of a run: nodal displacements and strain entries per
// material grid point (the strain settings of the run are strain_info, in
// input_parser/strain_and_substrate/strain_info.hpp). Arrays that no
// step has allocated are empty (allocated() false). The results of the newer
// scheme's solve live in strain/new_strain.hpp.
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
// Every strain tensor reads as zero ("zero-strain-amorphous").
extern bool straintensorzerol;
// Voigt component (1..6) of each tensor index pair (i, j), elements [i][j].
extern std::array<std::array<int, 3>, 3> map_tensor_to_voigtm;

void reset();

} // namespace sq3::strain_data
