/*
 * Follows a grid point to its cluster, the cluster to its material, and evaluates that material's
 * alloy profile at the point's coordinates.
 */
#include "densities/mod_get_alloy_concentration.hpp"

#include "common/one_based.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <array>
#include <span>

namespace sq3::mod_get_alloy_concentration {

std::vector<double> get_alloy_concentration(int ijk) {
    const int cluster = at1(mod_belongs_to_cluster::belongs_to_cluster, ijk);
    const int mat = at1(module_cluster_to_material::cluster_to_material, cluster);
    const auto& info = at1(module_type_material_info::material_info, mat);
    // There is room for three coordinates, but only the first domain_dimension are filled and
    // passed on, so a profile in a two-dimensional run receives two values.
    std::array<double, 3> r{};
    const std::span<double> coordinates(r.data(),
                                        static_cast<std::size_t>(module_common_masks::domain_dimension));
    module_common_grid_conversion::get_geo_coordinates(coordinates, ijk);
    return alloy(info.alloy_function_number, info.alloy_function_instance, coordinates);
}

double getalloyconcentration(int ijk) {
    // The profile must deliver at least one entry, as front() is undefined on an empty vector.
    return get_alloy_concentration(ijk).front();
}

} // namespace sq3::mod_get_alloy_concentration
