// What the grid subsystem reads of the run-wide data that others own: the
// domain (dimension, axis masks), the geometry grid (points per axis, cell
// centres, lowest planes), the material grid numbering (material and quantum
// cluster of every material point), the crystal orientation of every
// material, the input length scale, the dimension text, the k.p
// discretization setting and the debug directory. All numbers count from 1
// as the grid does. Reading through this one place keeps the grid code free
// of the storage details of those modules.
#pragma once

#include "common/one_based.hpp"
#include "output/control_output.hpp"

#include "common/directoryfileexist.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/getcontrols.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "numerical_library/matrix_view.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace sq3::grid_sources {

// Number of simulated axes, 1 to 3.
inline int dim() {
    return module_common_masks::domain_dimension;
}
// Number of octants of a node: 2^dim.
inline int noct() {
    return 1 << module_common_masks::domain_dimension;
}
// Simulation axis (1 = x, 2 = y, 3 = z) of domain axis d.
inline int axis_xyz(int d) {
    return at1(module_common_masks::mask_domain_to_xyz, d);
}

// Material points along domain axis d.
inline int grid_size(int d) {
    return at1(module_common_grid_conversion::grid_size, d);
}
// Coordinate (nm) of the material point with index m along domain axis d.
inline double cell_centre(int d, int m) {
    return at1(at1(mod_grid_planes::grid_planes, d).coordinates, m);
}
// Lowest grid plane (nm) of domain axis d.
inline double lowest_plane(int d) {
    return at1(mod_grid_planes::x_min, d);
}

inline int n_material_points() {
    return define_geometry::n_material_points;
}
// Material number of material point p.
inline int material_of(int p) {
    return at1(define_geometry::material_gridv, p);
}

// Whether the quantum clusters of the material points are known (some cluster is defined).
inline bool quantum_clusters_known() {
    return define_geometry::quantum_halvardv != nullptr;
}
// Quantum cluster of material point p, 0 for none.
inline int quantum_cluster_of(int p) {
    return define_geometry::quantum_halvardv ? at1(*define_geometry::quantum_halvardv, p) : 0;
}
inline void clear_quantum_cluster_of(int p) {
    if (define_geometry::quantum_halvardv) at1(*define_geometry::quantum_halvardv, p) = 0;
}
inline int iquantumregions() {
    return define_geometry::iquantumregions;
}
inline void set_iquantumregions(int n) {
    define_geometry::iquantumregions = n;
}
// Whether the input deactivated at least one quantum cluster.
inline bool some_quantum_cluster_deactivated() {
    for (bool active : mod_qm_cluster_grid_points::cluster_active)
        if (!active) return true;
    return false;
}

// Crystal-to-simulation rotation of material n (v_simulation = T v_crystal).
inline const matrix3& crystal_to_simulation(int n) {
    return at1(module_type_material_info::material_info, n).transform_cxyz_to_xyz;
}

// Length of 1 nm in the internal length unit.
inline double l0() {
    return mod_input_scaling::l0;
}
// "1D", "2D" or "3D".
inline std::string_view dimensionc() {
    return dimension::dimensionc;
}
// k.p discretization setting of a dimension.
inline std::string kp_discretization(int d) {
    return getcontrols::getkpdiscretization(d);
}
// Directory of the debug files, ending with a separator, as the output
// controls set it up.
inline std::string debug_directory() {
    return control_output::debugdirectoryc;
}

} // namespace sq3::grid_sources
