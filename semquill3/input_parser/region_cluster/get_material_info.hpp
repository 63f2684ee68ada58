// The reader of "$material": which material every region cluster is made
// of, under which parameter model of the material database, with which
// material type and alloy function.
#pragma once

namespace sq3 {

// Fills module_type_material_info and module_cluster_to_material for the
// given number of region clusters and prints a summary of the materials.
void get_material_info(int number_of_clusters);

} // namespace sq3
