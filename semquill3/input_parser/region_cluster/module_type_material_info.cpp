/*
 * Holds the shared material records, the alloy flag and the material of each region cluster, and
 * hands run_state one reset function per namespace that empties that namespace's data again.
 */
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include "common/run_state.hpp"

namespace sq3::module_type_material_info {

std::vector<type_material_info> material_info;
bool alloypresentl = false;

void reset() {
    material_info.clear();
    alloypresentl = false;
}

const run_state::registrar registered{reset};

} // namespace sq3::module_type_material_info

namespace sq3::module_cluster_to_material {

std::vector<int> cluster_to_material;

void reset() {
    cluster_to_material.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::module_cluster_to_material
