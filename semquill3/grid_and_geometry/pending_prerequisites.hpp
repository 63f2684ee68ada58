// TEMPORARY: declarations of run-wide data of the domain reader, the grid
// reader, the material grid numbering, the input scaling, the dimension and
// the numeric controls, until their own modules are in this tree. Removed
// when they are.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::module_common_masks {
extern int domain_dimension;
extern std::vector<int> mask_domain_to_xyz; // entry d-1: simulation axis of domain axis d
} // namespace sq3::module_common_masks

namespace sq3::module_common_grid_conversion {
extern std::vector<int> grid_size; // entry d-1: material points along domain axis d
} // namespace sq3::module_common_grid_conversion

namespace sq3::mod_grid_planes {
struct grid_type {
    std::vector<double> coordinates;
};
extern std::vector<grid_type> grid_planes;
extern std::array<double, 3> x_min;
} // namespace sq3::mod_grid_planes

namespace sq3::define_geometry {
extern int n_material_points;
extern std::vector<int> material_gridv;    // entry p-1: material of point p
extern std::vector<int>* quantum_halvardv; // entry p-1: quantum cluster of point p
extern int iquantumregions;
} // namespace sq3::define_geometry

namespace sq3::mod_qm_cluster_grid_points {
extern std::vector<int> cluster_active;
} // namespace sq3::mod_qm_cluster_grid_points

namespace sq3::mod_input_scaling {
extern double l0;
} // namespace sq3::mod_input_scaling

namespace sq3::dimension {
extern std::string dimensionc;
} // namespace sq3::dimension

namespace sq3::control_numeric {
extern std::string schroedingerkpdiscrc1d, schroedingerkpdiscrc2d, schroedingerkpdiscrc3d;
std::string getkpdiscretization(int dim);
} // namespace sq3::control_numeric

namespace sq3::control_output {
extern std::string debugdirectoryc;
} // namespace sq3::control_output

namespace sq3::module_type_material_info {
struct type_material_info {
    int material_number = 0;
    matrix3 transform_cxyz_to_xyz{};
};
extern std::vector<type_material_info> material_info; // entry n-1: material n
} // namespace sq3::module_type_material_info
