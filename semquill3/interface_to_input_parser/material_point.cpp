/*
 * Resolves a 1-based grid point by two table look-ups, point to cluster and cluster to material,
 * and then evaluates that material's alloy function at the point's coordinates. locate_content
 * does the work; locate builds on it and adds the name and the content as a one-element vector. A
 * point that resolves to no material ends in stop() before any material record is indexed.
 */
#include "interface_to_input_parser/material_point.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <span>

namespace sq3::material_point {

namespace {

// Gives 0 for a point number outside the table, which material_of_point takes as "no cluster", so
// that a bad number reaches its error message.
int cluster_of(int i) {
    const auto& cluster = mod_belongs_to_cluster::belongs_to_cluster;
    return i >= 1 && static_cast<std::size_t>(i) <= cluster.size() ? cluster[static_cast<std::size_t>(i - 1)]
                                                                   : 0;
}

} // namespace

int material_of_point(std::string_view routine, int i) {
    const auto& material = module_cluster_to_material::cluster_to_material;
    const int c = cluster_of(i);
    const int m = c >= 1 && static_cast<std::size_t>(c) <= material.size()
                      ? material[static_cast<std::size_t>(c - 1)]
                      : 0;
    // m is 0 when the cluster look-up failed. After this test callers may index material_info with
    // m - 1 unchecked.
    if (m < 1 || static_cast<std::size_t>(m) > module_type_material_info::material_info.size()) {
        out::print({"Error " + std::string(routine) + ": material grid point", i,
                    "belongs to no material of the input."});
        stop();
    }
    return m;
}

point_content locate_content(std::string_view routine, int i) {
    point_content p;
    p.material = material_of_point(routine, i);
    p.cluster = cluster_of(i);
    const auto& info = module_type_material_info::material_info[static_cast<std::size_t>(p.material - 1)];
    p.kind = info.material_model_number;
    // The spans cover dim entries of position; the remaining ones keep the 0 of their initializer.
    const auto dim = static_cast<std::size_t>(module_common_masks::domain_dimension);
    module_common_grid_conversion::get_geo_coordinates(std::span<double>(p.position.data(), dim), i);
    p.x = mod_alloy::alloy_content(info.alloy_function_number, info.alloy_function_instance,
                                   std::span<const double>(p.position.data(), dim));
    return p;
}

point_material locate(std::string_view routine, int i) {
    const point_content c = locate_content(routine, i);
    point_material p;
    p.cluster = c.cluster;
    p.material = c.material;
    p.kind = c.kind;
    p.name = module_type_material_info::material_info[static_cast<std::size_t>(c.material - 1)].material_name;
    p.position = c.position;
    p.x = {c.x};
    return p;
}

std::string_view crystal_of_kind(int kind) {
    if (kind == 1 || kind == 2) return "zb";
    if (kind == 3 || kind == 4) return "wz";
    return "";
}

} // namespace sq3::material_point
