// A line (1D) or square (2D) of `cells` cells of `spacing` nm per axis, one
// material, all in quantum cluster 1, with its mesh and cluster maps built.
#pragma once

#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"

#include <vector>

namespace bench_support {

// dim has to be 1 or 2, since any other value takes the 2D branches below for the mask, the point
// count and the dimension name. The settings go into run-wide modules, so a second call replaces
// the grid of the first.
inline void install_cluster_grid(int dim, int cells, double spacing) {
    namespace mcm = sq3::module_common_masks;
    namespace dg = sq3::define_geometry;
    sq3::gitter::reset();
    mcm::domain_dimension = dim;
    mcm::mask_domain_to_xyz = dim == 1 ? std::vector<int>{1} : std::vector<int>{1, 2};
    sq3::module_common_grid_conversion::grid_size.assign(static_cast<std::size_t>(dim), cells);
    sq3::grid_type axis;
    // Coordinates are cell centres: a spacing of 0.5 gives 0.25, 0.75, 1.25 and so on.
    for (int p = 0; p < cells; ++p)
        axis.coordinates.push_back(spacing * (p + 0.5));
    sq3::mod_grid_planes::grid_planes.assign(static_cast<std::size_t>(dim), axis);
    sq3::mod_grid_planes::x_min = {};
    sq3::mod_input_scaling::l0 = 1e-9;
    const int n = dim == 1 ? cells : cells * cells;
    dg::n_material_points = n;
    dg::material_gridv.assign(static_cast<std::size_t>(n), 1);
    // The geometry module keeps a pointer to this vector, so it is static to outlive the call;
    // later calls refill the same object.
    static std::vector<int> membership;
    membership.assign(static_cast<std::size_t>(n), 1);
    dg::quantum_halvardv = &membership;
    dg::iquantumregions = 1;
    sq3::mod_qm_cluster_grid_points::cluster_active = {true};
    sq3::gitter::num_materials = 1;
    sq3::dimension::dimensionc = dim == 1 ? "1D" : "2D";
    // Both builders take their input from the modules filled above, so they come last, the mesh
    // before the cluster maps.
    sq3::generate_mesh_module::generate_mesh();
    sq3::quantumregionsetup::build_quantum_cluster_maps();
}

} // namespace bench_support
