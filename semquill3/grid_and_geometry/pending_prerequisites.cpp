/*
 * Defines the run-wide variables that the header declares extern, with the values they hold until
 * other code sets them: empty vectors, zero counts and a null cluster pointer. The one function
 * picks the k.p discretization name that belongs to a dimension.
 */
#include "grid_and_geometry/pending_prerequisites.hpp"

#include "common/stop.hpp"

namespace sq3::module_common_masks {
int domain_dimension = 0;
std::vector<int> mask_domain_to_xyz;
} // namespace sq3::module_common_masks

namespace sq3::module_common_grid_conversion {
std::vector<int> grid_size;
} // namespace sq3::module_common_grid_conversion

namespace sq3::mod_grid_planes {
std::vector<grid_type> grid_planes;
std::array<double, 3> x_min{};
} // namespace sq3::mod_grid_planes

namespace sq3::define_geometry {
int n_material_points = 0;
std::vector<int> material_gridv;
// Starts null, so it has to be pointed at a vector before anything dereferences it.
std::vector<int>* quantum_halvardv = nullptr;
int iquantumregions = 0;
} // namespace sq3::define_geometry

namespace sq3::mod_qm_cluster_grid_points {
std::vector<int> cluster_active;
} // namespace sq3::mod_qm_cluster_grid_points

namespace sq3::mod_input_scaling {
double l0 = 1e-9;
} // namespace sq3::mod_input_scaling

namespace sq3::dimension {
std::string dimensionc;
} // namespace sq3::dimension

namespace sq3::control_numeric {
std::string schroedingerkpdiscrc1d = "finitedifference1D", schroedingerkpdiscrc2d = "finite-differences",
            schroedingerkpdiscrc3d = "finite-differences";
// Returns a copy, so later changes to the three strings do not reach the caller. A dimension
// outside 1 to 3 ends in not_available, which must not return because no value follows it.
std::string getkpdiscretization(int dim) {
    if (dim == 1) return schroedingerkpdiscrc1d;
    if (dim == 2) return schroedingerkpdiscrc2d;
    if (dim == 3) return schroedingerkpdiscrc3d;
    not_available("getkpdiscretization");
}
} // namespace sq3::control_numeric

namespace sq3::control_output {
std::string debugdirectoryc;
} // namespace sq3::control_output

namespace sq3::module_type_material_info {
std::vector<type_material_info> material_info;
} // namespace sq3::module_type_material_info
