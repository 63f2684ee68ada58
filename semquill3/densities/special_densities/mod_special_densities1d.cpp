#include "densities/special_densities/mod_special_densities1d.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_special_densities1d {

std::vector<int> dotlayernum_to_quclusterv;
std::vector<dot_layer> dotlayerv;

int dot_layer_of_cluster(int num_qc) {
    if (num_qc < 1 || num_qc > static_cast<int>(dotlayernum_to_quclusterv.size())) return 0;
    return dotlayernum_to_quclusterv[static_cast<std::size_t>(num_qc - 1)];
}

double special_density(std::string_view, int, double, double, double, int) {
    not_available("special_density");
}

void reset() {
    dotlayernum_to_quclusterv.clear();
    dotlayerv.clear();
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::mod_special_densities1d
