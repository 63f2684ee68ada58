// The strain results of a run: nodal displacements and the strain of every
// material grid point, with the work data of a strain calculation (the
// strain settings of the run are strain_info, in
// input_parser/strain_and_substrate/strain_info.hpp). Arrays that no step
// has allocated are empty (allocated() false). The results of the newer
// scheme's solve live in strain/new_strain.hpp.
//
// Voigt order of all six-component strains: xx, yy, zz, yz, xz, xy with
// engineering shears (2 e_yz, 2 e_xz, 2 e_xy).
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"

#include <array>
#include <memory>

namespace sq3::strain_data {

// um(component, i, j, k): displacements at the grid nodes, (1:3, 1:n_1,
// 1:n_2, 1:n_3); Angstrom under the box-integration scheme, metres under the
// octant-box scheme.
extern array4<double> um;
// eps_gridm(voigt, point): the strain of every material grid point in the
// crystal axes of its material, (1:6, 1:n_material_points).
extern array2<double> eps_gridm;
// Right-hand side of the strain system; exists only during a calculation.
extern array1<double> b_strainv;
// The list in which the scheme set-ups collect matrix elements before the
// sparse matrix is built: first node, last node and node being filled.
extern std::unique_ptr<linkedlist_matrixelements::element> head;
extern linkedlist_matrixelements::element* tail;
extern linkedlist_matrixelements::element* current_matr_el;
// Elastic energy density per material grid point in the internal pressure
// unit (J/m^3); made by the elastic-energy step, released by the output.
extern array1<double> elasticenergydensityv;
// Every strain tensor reads as zero ("zero-strain-amorphous").
extern bool straintensorzerol;
// Voigt component (1..6) of each tensor index pair (i, j), elements [i][j].
extern std::array<std::array<int, 3>, 3> map_tensor_to_voigtm;

void reset();

} // namespace sq3::strain_data
