// The 3D test device of the semquill3 benchmarks: n x n x n cells of 1 nm,
// material 1 with a cube of material 2 in the middle third along every axis,
// installed directly in the run-wide grid and geometry modules.
#pragma once

#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"

#include <cstddef>

namespace bench_support {

inline void install_cube(int n) {
    namespace mcm = sq3::module_common_masks;
    namespace gc = sq3::module_common_grid_conversion;
    namespace gp = sq3::mod_grid_planes;
    namespace dg = sq3::define_geometry;
    sq3::gitter::reset();
    mcm::domain_dimension = 3;
    mcm::mask_domain_to_xyz = {1, 2, 3};
    mcm::simulation_orientation = {1, 1, 1};
    gc::grid_size = {n, n, n};
    gp::grid_planes.assign(3, {});
    for (auto& axis : gp::grid_planes)
        for (int m = 0; m < n; ++m)
            axis.coordinates.push_back(m + 0.5);
    gp::x_min = {0.0, 0.0, 0.0};
    dg::n_material_points = n * n * n;
    dg::material_gridv.assign(static_cast<std::size_t>(n) * n * n, 1);
    const int lo = n / 3, hi = 2 * n / 3;
    for (int k = lo; k < hi; ++k)
        for (int j = lo; j < hi; ++j)
            for (int i = lo; i < hi; ++i)
                dg::material_gridv[static_cast<std::size_t>(i + n * (j + n * k))] = 2;
    sq3::gitter::num_materials = 2;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::mod_input_scaling::n3d0 = 1.0;
    sq3::mod_input_scaling::e0 = 1.0;
    sq3::dimension::dimensionc = "3D";
}

// A donor (type 1) or acceptor (type 2) of one level 0.01 eV deep and
// degeneracy 2, as the doped benchmarks put on the cube.
inline sq3::type_impurity_param impurity(int number, int type) {
    sq3::type_impurity_param p;
    p.impurity_number = number;
    p.type_number = type;
    p.typec = type == 1 ? "n-type" : "p-type";
    p.number_of_levels = 1;
    p.levelsv = {0.01};
    p.degeneraciesv = {2};
    return p;
}

} // namespace bench_support
