#include "strain/strain_tensor_access.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "output/mod_import_data.hpp"

#include <cmath>

namespace sq3::strain_access {

namespace {

std::function<tensor(int)> point_source, distortion_source;

bool strain_off() {
    namespace fc = flow_control;
    return !(mod_import_data::import_strain_datal || fc::homogeneous_strain || fc::strain_minimization ||
             fc::raw_strain_inl || fc::hydrostatic_strain);
}

// The imported strain of material point i: columns xx, yy, zz, xy, xz, yz.
tensor imported_strain(int i) {
    const auto& s = mod_import_data::strain_datam;
    if (!s.allocated() || i < 1 || i > s.extent(1) || s.extent(2) < 6)
        stop("Error get_strain_tensor_cxyz: imported strain missing at this material grid point.");
    return {{{s(i, 1), s(i, 4), s(i, 5)}, {s(i, 4), s(i, 2), s(i, 6)}, {s(i, 5), s(i, 6), s(i, 3)}}};
}

// The homogeneous strain evaluated in simulation axes: its own closed form.
bool homogeneous_in_simulation_axes() {
    return control_numeric::homogeneousstrainsimsysteml && flow_control::homogeneous_strain;
}

void setsmallvaluestozero(tensor& t) {
    for (auto& row : t)
        for (double& v : row)
            if (std::abs(v) < 1e-15) v = 0.0;
}

int material_of(int i) {
    const auto& m = define_geometry::material_gridv;
    if (i < 1 || static_cast<std::size_t>(i) > m.size())
        stop("Error get_strain_tensor_xyz: material grid point out of range.");
    return m[static_cast<std::size_t>(i - 1)];
}

// The distortion tensor of the strain model in crystal axes.
tensor distortion_cxyz(int i) {
    if (distortion_source) return distortion_source(i);
    if (strain_off()) return tensor{};
    not_available("get_displacement_tensor_cxyz");
}

} // namespace

void reset() {
    point_source = nullptr;
    distortion_source = nullptr;
}

const run_state::registrar registered{reset};

void set_material_point_source(std::function<tensor(int)> source) {
    point_source = std::move(source);
}

void set_material_point_distortion_source(std::function<tensor(int)> source) {
    distortion_source = std::move(source);
}

tensor getstraintensor_cxyz(int i) {
    if (point_source) return point_source(i);
    if (mod_import_data::import_strain_datal) return imported_strain(i);
    if (strain_off()) return tensor{};
    not_available("getstraintensor_cxyz");
}

tensor getstrain_on_phys_grid_cxyz(int i, int j, int k) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3)
        stop("Error GetStrain_on_phys_grid_cxyz: i_phys, jphys o k_phys out of range.");
    if (strain_off()) return tensor{};
    not_available("getstrain_on_phys_grid_cxyz");
}

tensor getstraintensor_xyz(int i) {
    if (flow_control::no_strain_l) return tensor{};
    if (homogeneous_in_simulation_axes()) not_available("getdisplacementtensor_xyz");
    tensor t =
        rotations::rotate_tensor(rotations::rotate_crystal2sim(material_of(i)), getstraintensor_cxyz(i));
    setsmallvaluestozero(t);
    return t;
}

tensor getdisplacementtensor_cxyz(int i) {
    if (flow_control::no_strain_l) return tensor{};
    if (homogeneous_in_simulation_axes()) not_available("getdisplacementtensor_xyz");
    return distortion_cxyz(i);
}

tensor getdisplacementtensor_xyz(int i) {
    if (flow_control::no_strain_l) return tensor{};
    if (homogeneous_in_simulation_axes()) not_available("getdisplacementtensor_xyz");
    tensor t = rotations::rotate_tensor(rotations::rotate_crystal2sim(material_of(i)), distortion_cxyz(i));
    setsmallvaluestozero(t);
    return t;
}

double biaxialpoissonratio(double a, double b) {
    return a == 0 ? 0.0 : -b / a;
}

} // namespace sq3::strain_access
