/*
 * Registers the release of the module's one array with run_state during static initialization.
 */
#include "setup_structure/physical_data.hpp"

#include "common/run_state.hpp"

namespace sq3::physical_data {

array1<double> epsilonv;

void reset() {
    epsilonv.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::physical_data
