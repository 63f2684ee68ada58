// The materials of the device: one record per material number of the input,
// and the material of every region cluster. Filled by get_material_info and
// completed in place by the material database set-up, the crystal
// orientation and the alloy profiles.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3 {

struct type_material_info {
    std::string material_name;        // as given in the input; case-sensitive
    std::string material_model;       // an entry of "$default-material-models"
    std::string material_type;        // name of the material's database defaults
    std::string alloy_function;       // alloy-profile function name; empty if not given
    int material_model_number = 0;    // 1 zb binary, 2 zb ternary, 3 wz binary, 4 wz ternary
    int material_number = 0;          // equal to the record's position (1-based)
    int nth_model = 0;                // record among those of its model kind (material database set-up)
    std::vector<int> cluster_numbers; // region clusters of this material, in input order
    int alloy_function_number = 0;    // alloy-profile reader
    int alloy_function_instance = 0;  // alloy-profile reader
    // Set by the crystal orientation: element (r, k) the cosine between
    // simulation axis r and lattice axis k.
    std::array<std::array<double, 3>, 3> transform_to_xyz{};
    // Cartesian crystal axes to simulation axes (matrix times column vector);
    // the identity until the crystal orientation sets it.
    std::array<std::array<double, 3>, 3> transform_cxyz_to_xyz{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The lattice constants of the material's substrate (nm) and its growth
    // axis in Cartesian crystal axes; set by the crystal orientation.
    std::array<double, 3> substrate_lattice_constants{};
    std::array<double, 3> interface_vector_in_cxyz{};
};

} // namespace sq3

namespace sq3::module_type_material_info {

// Element n - 1: material number n.
extern std::vector<type_material_info> material_info;
// Some material is an alloy (set by the alloy-profile reader).
extern bool alloypresentl;

void reset();

} // namespace sq3::module_type_material_info

namespace sq3::module_cluster_to_material {

// Element c - 1: the material number of region cluster c.
extern std::vector<int> cluster_to_material;

void reset();

} // namespace sq3::module_cluster_to_material
