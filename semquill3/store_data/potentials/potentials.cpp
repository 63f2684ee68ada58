/*
 * Defines the shared potential arrays and registers a reset that returns all five to their
 * default-constructed state.
 */
#include "store_data/potentials/potentials.hpp"

#include "common/run_state.hpp"

namespace sq3::potentials {

array1<double> phiv, builtinpotentialv, builtinpotential_clv, pot_xc_exv, pot_xc_cov;

void reset() {
    phiv = {};
    builtinpotentialv = {};
    builtinpotential_clv = {};
    pot_xc_exv = {};
    pot_xc_cov = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::potentials
