/*
 * Defines the shared temperature scalars, band counts and material tables, and registers one reset
 * that returns them all to their start values.
 */
#include "store_data/physical_data.hpp"

#include "common/run_state.hpp"

namespace sq3::physical_data {

double temperaturev = 0, kbt = 0, betav = 0, beta_ev_v = 0;
int max_cond = 0, max_valence = 0;
array1<int> num_cond_bandsv, num_val_bandsv;
array2<double> e_cm, e_vm;
array2<double> n_cm, n_vm;
array2<double> alpha_condm, alpha_valm;
array1<double> epsilonv;
array1<double> intrinsicdensityv, dens_intrinsicv;

void reset() {
    // After a reset betav is 0 rather than 1/kbt, so neither may be used before the temperature
    // set-up has run again.
    temperaturev = kbt = betav = beta_ev_v = 0;
    max_cond = max_valence = 0;
    num_cond_bandsv = {};
    num_val_bandsv = {};
    e_cm = {};
    e_vm = {};
    n_cm = {};
    n_vm = {};
    alpha_condm = {};
    alpha_valm = {};
    epsilonv = {};
    intrinsicdensityv = {};
    dens_intrinsicv = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::physical_data
