#include "strain/new_strain.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::new_strain {

std::array<double, 3> latticeconstantsresultv{};
std::array<std::array<double, 3>, 3> eps_off_diag_resm{};

void init_rotm() {
    not_available("init_rotm");
}
void init_air_cluster() {
    not_available("init_air_cluster");
}
void make_wz_lat_constants() {
    not_available("make_wz_lat_constants");
}

void reset() {
    latticeconstantsresultv = {};
    eps_off_diag_resm = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::new_strain
