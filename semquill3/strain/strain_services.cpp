#include "strain/strain_services.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "output/control_output.hpp"

namespace sq3::strain_data {

bool straintensorzerol = false;
voigt::voigt_index_table map_tensor_to_voigtm{};
const std::vector<double>* um = nullptr;

void reset() {
    straintensorzerol = false;
    map_tensor_to_voigtm = {};
    um = nullptr;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::strain_data

namespace sq3::strain_services {

void calculate_strain() {
    not_available("calculate_strain");
}

void calculateelasticenergy() {
    if (!control_output::elasticenergydensityout_l) return;
    not_available("calculateelasticenergy");
}

void read_strain(std::string_view /*directory*/, bool /*raw_strain_inl*/, std::optional<int> /*step*/) {
    not_available("read_strain");
}

void save_strain(std::string_view /*directory*/, std::optional<int> /*step*/) {
    not_available("save_strain");
}

void output_strain(std::string_view /*directory*/, std::optional<int> /*step*/) {
    not_available("output_strain");
}

void displ_strain_out(std::string_view /*directory*/, std::optional<int> /*step*/) {
    not_available("displ_strain_out");
}

} // namespace sq3::strain_services
