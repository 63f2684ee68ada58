#include "store_data/potentials/potentials.hpp"

#include "common/run_state.hpp"

namespace sq3::potentials {

array1<double> phiv;
array1<double> builtinpotentialv, builtinpotential_clv;

void reset() {
    phiv = {};
    builtinpotentialv = {};
    builtinpotential_clv = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::potentials
