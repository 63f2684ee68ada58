#include "main/setup_services.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/control_output.hpp"
#include "output/mod_import_data.hpp"
#include "output/mod_solar.hpp"

#include <algorithm>
#include <vector>

namespace sq3::control_montecarlo {
bool scatteringsimplel = false;
bool montecarlol = false;
std::string mcdirectoryc;
} // namespace sq3::control_montecarlo

namespace sq3::mod_montecarlovariables {
std::string filenamemobilityc = "mobility_TemperatureSweep.dat";
}

namespace sq3 {
namespace {
void reset_switches() {
    control_montecarlo::scatteringsimplel = false;
    control_montecarlo::montecarlol = false;
    control_montecarlo::mcdirectoryc.clear();
    mod_montecarlovariables::filenamemobilityc = "mobility_TemperatureSweep.dat";
}
const run_state::registrar registered{reset_switches};

bool quantum_clusters() {
    return gitter::num_qr_regions > 0;
}
} // namespace
} // namespace sq3

// "$quantum-bound-states" and "$quantum-dot-layer-density" have no reader in
// this build, so neither can be given: nothing is read and no layer exists.
namespace sq3::mod_read_bound_states {
void read_bound_states() {}
} // namespace sq3::mod_read_bound_states
namespace sq3::mod_get_special_densities {
void get_special_densities_input() {}
} // namespace sq3::mod_get_special_densities
namespace sq3::mod_calc_special_dens1d {
void init_dens_to_quantreg() {}
void deallocatedotlayer() {}
} // namespace sq3::mod_calc_special_dens1d

// Material interfaces and electrolytes have no reader in this build either.
namespace sq3::mod_interface_states {
void defineinterfacestates() {}
} // namespace sq3::mod_interface_states
namespace sq3::mod_check_electrolyte {
void check_electrolyte() {}
} // namespace sq3::mod_check_electrolyte

namespace sq3::mod_check_optics {
void checkoptics() {
    if (!control_optics::calculateopticsl) return;
    not_available("checkoptics");
}
} // namespace sq3::mod_check_optics

// Fixed Fermi levels are given per region or quantum cluster, or imported
// from files (mod_import_data::imported_fermi_level); installing them is not
// part of this build.
namespace sq3::mod_fermi_manually {
void setfermilevelsmanually() {
    if (mod_import_data::fermi_level_imported("el") || mod_import_data::fermi_level_imported("hl"))
        not_available("setfermilevelsmanually");
    if (!quantum_clusters()) return;
    // Without a constant level given for a region or quantum cluster the
    // states keep the levels they were created with.
    const auto given = [](const std::vector<double>& levels) {
        return std::any_of(levels.begin(), levels.end(), [](double v) { return v != 0.0; });
    };
    const auto& qc = mod_qm_cluster_grid_points::fermilevelconstantchargev;
    if (!given(qc[0].fermi_levelv) && !given(qc[1].fermi_levelv) &&
        !given(mod_cluster_grid_points::fermilevel_el_clusterv) &&
        !given(mod_cluster_grid_points::fermilevel_hl_clusterv))
        return;
    not_available("setfermilevelsmanually");
}
} // namespace sq3::mod_fermi_manually

namespace sq3::mod_solar_cell {
void solarcellfeatures() {
    if (!mod_solar::calculatesolarcelll) return;
    not_available("solarcellfeatures");
}
} // namespace sq3::mod_solar_cell

namespace sq3::main_program {
void output_iv_characteristics(const std::string& /*filename*/, bool /*first_call*/) {
    if (control_output::sweep_iv_out) not_available("output_iv_characteristics");
}
void calculateexciton(const std::string& /*directory*/) {
    if (control_numeric::calculateexcitonl) not_available("calculateexciton");
}
void cbr_routine(int) {
    not_available("cbr_routine");
}
void cbr_routine_qv(int) {
    not_available("cbr_routine_qv");
}
void calc_cbr_phi_bias(std::span<double>, double, double, double, double, double) {
    not_available("calc_cbr_phi_bias");
}
} // namespace sq3::main_program

namespace sq3::mod_dft_linear_poisson {
void dft_linear_poisson3d(std::span<double>, std::string_view) {
    not_available("dft_linear_poisson3d");
}
} // namespace sq3::mod_dft_linear_poisson
