#include "strain/strain_tensor_access.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"

namespace sq3::strain_access {

namespace {

std::function<tensor(int)> point_source;

bool strain_off() {
    namespace fc = flow_control;
    return !(fc::homogeneous_strain || fc::strain_minimization || fc::raw_strain_inl ||
             fc::hydrostatic_strain);
}

} // namespace

void reset() {
    point_source = nullptr;
}

const run_state::registrar registered{reset};

void set_material_point_source(std::function<tensor(int)> source) {
    point_source = std::move(source);
}

tensor getstraintensor_cxyz(int i) {
    if (point_source) return point_source(i);
    if (strain_off()) return tensor{};
    not_available("getstraintensor_cxyz");
}

tensor getstrain_on_phys_grid_cxyz(int i, int j, int k) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3)
        stop("Error GetStrain_on_phys_grid_cxyz: i_phys, jphys o k_phys out of range.");
    if (strain_off()) return tensor{};
    not_available("getstrain_on_phys_grid_cxyz");
}

} // namespace sq3::strain_access
