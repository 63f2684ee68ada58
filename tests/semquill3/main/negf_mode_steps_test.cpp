// The NEGF modes (flow-schemes 40 and 41) run the steps of the first voltage
// sweep inside their own voltage sweep: the later passes of that loop skip
// the mode and the step output instead of repeating the whole sweep.
#include "common/run_state.hpp"
#include "control_routines/flow_control.hpp"
#include "main/flow_schemes.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

namespace mp = sq3::main_program;
using test_support::has_line;
using test_support::run_captured;

TEST(NegfModeSteps, LaterPassesOfTheFirstLoopSkipTheMode) {
    for (int scheme : {40, 41}) {
        SCOPED_TRACE(scheme);
        sq3::run_state::reset_all();
        sq3::flow_control::control_scheme = scheme;
        for (int pass = 1; pass <= 3; ++pass) {
            int sweep_step = pass;
            mp::mode_outcome outcome = mp::mode_outcome::continue_step;
            const auto r =
                run_captured([&] { outcome = mp::run_flow_scheme(sweep_step, std::nullopt, 3, pass); });
            ASSERT_FALSE(r.stopped()) << r.out;
            EXPECT_EQ(outcome, mp::mode_outcome::skip_step);
            // Nothing of the mode runs: no device solve, no NEGF banner.
            EXPECT_FALSE(test_support::contains(r.out, "Executing NEGF code...")) << r.out;
            EXPECT_TRUE(has_line(
                r.out,
                " main: NEGF: this step of the first voltage sweep was solved by the NEGF voltage sweep."))
                << r.out;
            EXPECT_EQ(sweep_step, pass);
        }
    }
    sq3::run_state::reset_all();
}
