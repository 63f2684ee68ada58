/*
 * Each step only passes its own name to not_available and computes nothing itself.
 */
#include "strain/new_strain_setup.hpp"

#include "common/stop.hpp"

namespace sq3::new_strain_setup {

void init_rotm() {
    not_available("init_rotm");
}
void init_air_cluster() {
    not_available("init_air_cluster");
}
void make_wz_lat_constants() {
    not_available("make_wz_lat_constants");
}

} // namespace sq3::new_strain_setup
