#include "bio/mod_ion_services.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_ion_services {

std::string name_of_electrolyteequation(int) {
    not_available("name_of_electrolyteequation");
}
int number_of_all_ions() {
    not_available("number_of_all_ions");
}
double valency_of_ion(int) {
    not_available("valency_of_ion");
}
double concentration_of_ion(int) {
    not_available("concentration_of_ion");
}
double pmf_of_ion(int, int) {
    not_available("pmf_of_ion");
}
bool pka_spatialdependence(int) {
    not_available("pka_spatialdependence");
}
int number_of_all_bufferions(int) {
    not_available("number_of_all_bufferions");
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
