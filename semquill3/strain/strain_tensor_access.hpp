// The strain tensor at a material grid point and at a node of the physical
// grid, in the crystal axes of the material, dimensionless: eps[i][j] is
// epsilon_(i+1)(j+1). With no strain model (or "zero-strain-amorphous") the
// tensor is zero. The strain models themselves are not part of this build:
// reaching them stops the run.
#pragma once

#include <array>
#include <functional>

namespace sq3::strain_access {

using tensor = std::array<std::array<double, 3>, 3>;

tensor getstraintensor_cxyz(int i);
tensor getstrain_on_phys_grid_cxyz(int i, int j, int k);

// A strain field that stands in for the strain model, so that the strained
// band structure can be exercised before the strain solver exists. While a
// source is set, getstraintensor_cxyz(i) returns source(i) whatever the model.
void set_material_point_source(std::function<tensor(int)> source);
// Clears the source.
void reset();

} // namespace sq3::strain_access

namespace sq3 {
using strain_access::getstrain_on_phys_grid_cxyz;
using strain_access::getstraintensor_cxyz;
} // namespace sq3
