/*
 * Holds the accumulated solver totals and registers their reset with run_state.
 */
#include "current_block/current_work.hpp"

#include "common/run_state.hpp"

namespace sq3::current_work {

totals spent;

void reset() {
    spent = totals{};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::current_work
