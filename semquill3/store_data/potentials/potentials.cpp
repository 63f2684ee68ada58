#include "store_data/potentials/potentials.hpp"

#include "common/run_state.hpp"

namespace sq3::potentials {

array1<double> phiv;

void reset() {
    phiv = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::potentials
