// Shared set-up of the semquill3 benchmarks that run over a line of material
// grid points of one database material: the material itself and the line.
#pragma once

#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "sq3_scratch_dir.hpp"

#include <cstddef>
#include <vector>

namespace bench_support {

// Reads the material database and installs the named material as material 1
// (crystal axes along the simulation axes), with its models and constants.
inline void install_one_material(const char* material) {
    sq3::d_read_and_analyze_input("database.in", true);
    sq3::type_material_info m;
    m.material_number = 1;
    m.material_name = m.material_type = material;
    m.material_model_number = 1;
    for (int i = 0; i < 3; ++i)
        m.transform_cxyz_to_xyz[i][i] = 1;
    sq3::module_type_material_info::material_info = {m};
    sq3::alloc_mat_models();
    sq3::read_constants_and_scaling();
}

// A 1D line of n material grid points 0.1 nm apart, all of material 1 in
// cluster 1, at 300 K with the Varshni parameters on.
inline void install_material_line(int n) {
    sq3::module_common_masks::domain_dimension = 1;
    sq3::module_common_grid_conversion::grid_size = {n};
    std::vector<double> planes(static_cast<std::size_t>(n) + 1);
    for (int p = 0; p <= n; ++p)
        planes[static_cast<std::size_t>(p)] = 0.1 * p;
    sq3::mod_grid_planes::grid_planes = {sq3::grid_type{planes}};
    sq3::define_geometry::n_material_points = n;
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(static_cast<std::size_t>(n), 1);
    sq3::module_cluster_to_material::cluster_to_material = {1};
    sq3::gitter::num_materials = 1;
    sq3::control_numeric::varshniparametersonl = true;
    sq3::mod_global_parameters::lattice_temp = 300;
}

// Cluster 1 of one material treats its electrons (band 1) and holes (bands
// 1-3) with the 8-band k.p model.
inline void install_eight_band_models() {
    auto& m = sq3::quantum_models::def_quantum_modelsm;
    m.assign(1, {});
    m[0].num_mat_qc = 1;
    m[0].num_condv.allocate({1}, 1);
    m[0].num_valv.allocate({1}, 3);
    m[0].treat_elc.allocate({1, 3}, "kp_8b");
    m[0].treat_hlc.allocate({1, 3}, "kp_8b");
}

} // namespace bench_support
