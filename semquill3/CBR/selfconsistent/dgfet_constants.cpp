/*
 * Holds the run-wide state of the double-gate device in three groups, one per namespace. Each
 * group has its own reset function, which a registrar object hands to run_state. The registrars
 * stand below the variables and are constructed after them during static initialisation.
 */
#include "CBR/selfconsistent/dgfet_constants.hpp"

#include "common/run_state.hpp"

namespace sq3::stearing_parameters {

double bias = 0.0;
double starting_voltage = 0.0;
double voltage_step = 0.0;
int number_of_voltage_steps = 0;
double bound_state_threshold = 0.0;
double bound_state_offset = 0.0;
double omega_exco = 1.0;
double omega_bstates = 0.0;
int bstate_predictor = 1;
bool optional_output = true;
bool ignoreboundstatesl = false;
int cbr_poisson_iteration = 0;
double abs_error = 0.0;
int sweep_index = 0;

// Repeats the initialisers above. A changed default must be entered in both places, otherwise a
// reset gives a different state from the one at program start.
void reset() {
    bias = 0.0;
    starting_voltage = 0.0;
    voltage_step = 0.0;
    number_of_voltage_steps = 0;
    bound_state_threshold = 0.0;
    bound_state_offset = 0.0;
    omega_exco = 1.0;
    omega_bstates = 0.0;
    bstate_predictor = 1;
    optional_output = true;
    ignoreboundstatesl = false;
    cbr_poisson_iteration = 0;
    abs_error = 0.0;
    sweep_index = 0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::stearing_parameters

namespace sq3::device_constants {

double u0x = 0.0, u0y = 0.0, kbt = 0.0, epsilon_dk = 0.0;

void reset() {
    u0x = u0y = kbt = epsilon_dk = 0.0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::device_constants

namespace sq3::poisson_matrix {

five_point::diagonals matrix;

void reset() {
    matrix.clear();
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::poisson_matrix
