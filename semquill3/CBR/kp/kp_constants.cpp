/*
 * Defines the run-wide settings with their start values and registers a reset that restores them.
 */
#include "CBR/kp/kp_constants.hpp"

#include "common/run_state.hpp"

namespace sq3::cbr_kp::constants {

int nx = 0;
int ny = 0;
int num_bands = 4;
int max_num_ev = 0;
double fermi_level = 0.0;
double density_energy_cutoff = 0.0;
double delta_x = 0.0;
double delta_y = 0.0;
double delta_x_m = 0.0;
double delta_y_m = 0.0;
bool calculatedensityl = false;
std::string boundary_conditionsc;
std::string labelstatesc = "num_states_kp";
std::string labelgroupvelocityc = "group_velocity";
std::string labeldispersionc = "k_dispersion";

namespace {
// num_bands returns to 4, not 0, because array sizes are multiples of it. The three label strings
// are not touched and keep the names used to build output files.
void reset() {
    nx = ny = 0;
    num_bands = 4;
    max_num_ev = 0;
    fermi_level = density_energy_cutoff = 0.0;
    delta_x = delta_y = delta_x_m = delta_y_m = 0.0;
    calculatedensityl = false;
    boundary_conditionsc.clear();
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::cbr_kp::constants
