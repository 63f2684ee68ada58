/*
 * Defines the two mutable eigensolve controls and registers a reset to their start values, 1.5 and
 * 0.
 */
#include "control_routines/numeric_control.hpp"

#include "common/run_state.hpp"

namespace sq3::numeric_control {

double mult_num_ev_arnoldi = 1.5;
int init_itjam = 0;

namespace {
void reset() {
    mult_num_ev_arnoldi = 1.5;
    init_itjam = 0;
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::numeric_control
