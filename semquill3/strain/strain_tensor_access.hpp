// The strain tensor and the displacement-gradient ("distortion") tensor at a
// material grid point, in the crystal axes of the material or in the
// simulation axes, and the strain at a node of the physical grid;
// dimensionless: eps[i][j] is epsilon_(i+1)(j+1), row i + 1. With no strain
// model (or "zero-strain-amorphous") every tensor is zero. The strain models
// themselves are not part of this build: reaching them stops the run.
#pragma once

#include <array>
#include <functional>

namespace sq3::strain_access {

using tensor = std::array<std::array<double, 3>, 3>;

tensor getstraintensor_cxyz(int i);
tensor getstrain_on_phys_grid_cxyz(int i, int j, int k);
// R eps R^T with R the crystal-to-simulation rotation of the point's
// material; elements below 1e-15 in magnitude become 0.
tensor getstraintensor_xyz(int i);
tensor getdisplacementtensor_cxyz(int i);
tensor getdisplacementtensor_xyz(int i);

// -b / a, and 0 when a is 0: the biaxial ratio of a growth strain b to an
// in-plane strain a.
double biaxialpoissonratio(double a, double b);

// A strain field that stands in for the strain model, so that the strained
// band structure can be exercised before the strain solver exists. While a
// source is set, getstraintensor_cxyz(i) returns source(i) whatever the model.
void set_material_point_source(std::function<tensor(int)> source);
// The same for the distortion tensor in crystal axes.
void set_material_point_distortion_source(std::function<tensor(int)> source);
// Clears the sources.
void reset();

} // namespace sq3::strain_access

namespace sq3 {
using strain_access::biaxialpoissonratio;
using strain_access::getdisplacementtensor_cxyz;
using strain_access::getdisplacementtensor_xyz;
using strain_access::getstrain_on_phys_grid_cxyz;
using strain_access::getstraintensor_cxyz;
using strain_access::getstraintensor_xyz;
} // namespace sq3
