#include "bio/mod_ion_services.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_ion_services {

double pmf_of_ion(int, int) {
    not_available("pmf_of_ion");
}
double bufferionconcentration(int, int) {
    not_available("bufferionconcentration");
}
bool usepotentialmeanforcel() {
    not_available("usepotentialmeanforcel");
}
double calc_class_dens_single_ion(int, double, int) {
    not_available("calc_class_dens_single_ion");
}

void reset() {}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::mod_ion_services
