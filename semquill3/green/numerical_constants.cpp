/*
 * Holds the grid sizes, damping values and limits of the NEGF mode as plain globals and gives them
 * their start values. The same reset runs once at program start and is registered with run_state,
 * so both paths share one set of defaults.
 */
#include "green/numerical_constants.hpp"

#include "common/run_state.hpp"

namespace sq3::numerical_constants {

int nz, nez, ne, nr_dself, c_nz;
int max_cycle_counter;
std::array<int, 3> max_cycle_counterv;
std::array<double, 3> poisson_dampingv, self_dampingv, poissonslope_dampingv, drift_dampingv;
double scatter_limit, poissondamping_threshold;
double limit_density_convergence;
double grid_limit, grid_exponent, grid_critical;
int number_of_mkl_threads;
bool mkl_set_dynamicl, mkl_defaultl;
double devicelength, delta, delta_nm;
negf_array<double, 1> x_coordv;

void reset() {
    nz = 39;
    nez = 80;
    ne = 80;
    // Six off-diagonals per side make 13 stored diagonals in a self-energy.
    nr_dself = 6;
    c_nz = 5;
    max_cycle_counter = 20;
    max_cycle_counterv = {};
    poisson_dampingv = self_dampingv = poissonslope_dampingv = drift_dampingv = {};
    // Zero is only a placeholder for these settings until input fills them.
    scatter_limit = poissondamping_threshold = limit_density_convergence = 0.0;
    grid_limit = grid_exponent = grid_critical = 0.0;
    number_of_mkl_threads = 0;
    mkl_set_dynamicl = mkl_defaultl = false;
    devicelength = delta = delta_nm = 0.0;
    x_coordv.deallocate();
}

namespace {
const run_state::registrar registered{reset};
// The start values from program start; the values above are defined before
// this line, so they exist when it runs.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::numerical_constants
