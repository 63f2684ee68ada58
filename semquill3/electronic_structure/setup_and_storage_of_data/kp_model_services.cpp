/*
 * Holds the eigensolver factor mult_num_ev_arnoldi with the hook that restores it, and gives every
 * k.p model service a body that ignores its arguments and passes its own name to not_available.
 */
#include "electronic_structure/setup_and_storage_of_data/kp_model_services.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::numeric_control {

double mult_num_ev_arnoldi = 1.0;

namespace {
void reset() {
    // Must stay equal to the initial value above, so that a run after a reset starts like the
    // first.
    mult_num_ev_arnoldi = 1.0;
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::numeric_control

namespace sq3::kp_model_services {

which_kp get_which_kp(int /*qc*/) {
    not_available("get_which_kp");
}

kp_data get_kp_data(int /*qc*/, std::string_view /*carrier*/) {
    not_available("get_kp_data");
}

bz_info get_dim_2d_bz_info(int /*qc*/, int /*num_kpar*/) {
    not_available("get_dim_2d_bz_info");
}

int getsuperlattice_k_points(std::string_view /*kind*/, std::string_view /*carrier*/, int /*qc*/,
                             int /*num_kpar*/, int /*side1*/, int /*side2*/,
                             const std::array<int, 3>& /*num_k*/) {
    not_available("getsuperlattice_k_points");
}

void updatenumberofmaxeigenvalue(std::string_view /*carrier*/, int /*qc*/, int /*number*/) {
    not_available("updatenumberofmaxeigenvalue");
}

} // namespace sq3::kp_model_services
