// How the crystal of every material lies in the simulation axes x, y, z.
//
// The input names, in Miller indices, the crystal directions of two of the
// three simulation axes, once for all zincblende materials ("hkl-x-direction-
// zb" ... of "$domain-coordinates", three indices) and once for all wurtzite
// ones ("hkil-x-direction" ..., four indices); a class without input takes
// the database defaults of "$zb-restrictions" or "$wz-restrictions". The
// third axis completes a right-handed set.
//
// For every material, on the lattice of its substrate, the reader then sets
// in its record (module_type_material_info): the substrate's lattice
// constants (nm), `transform_to_xyz` (element (r, k): the cosine between
// simulation axis r and lattice axis k), `transform_cxyz_to_xyz` (Cartesian
// crystal coordinates to simulation coordinates, matrix times column
// vector) and `interface_vector_in_cxyz` (the growth axis in Cartesian
// crystal coordinates). An orientation matrix has one row per simulation
// axis and one column per crystal axis.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace sq3::mod_material_orientation {

// The Miller indices exactly as the input gave them, of the x, y and z axes;
// empty (no value) for a direction the input does not name. Database
// defaults never fill them, so at most two of each class have a value.
extern std::optional<std::vector<int>> miller1zbv, miller2zbv, miller3zbv;
extern std::optional<std::vector<int>> miller1wzv, miller2wzv, miller3wzv;

void reset();

// Reads the orientation input and the database, fills the records and the
// Miller vectors above, prints the rotation of material 1 and the growth
// axes; ends the run on any error.
void material_orientation();

// Prints the matrix, one row per simulation axis, and, unless it is the
// identity, its rotation angle and axis.
void printrotationangleandaxis(const matrix3& m, std::string_view name);
// Prints R R^T and det(R) for inspection; checks nothing.
void checkrotationmatrixproperties(const matrix3& m, std::string_view name);

} // namespace sq3::mod_material_orientation
