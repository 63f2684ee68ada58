/*
 * Stores the two switches and registers a reset that puts back their starting values.
 */
#include "poisson_block/poisson_control.hpp"

#include "common/run_state.hpp"

namespace sq3::poisson_control {

bool classl = true;
bool built_inl = false;

void reset() {
    classl = true;
    built_inl = false;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::poisson_control
