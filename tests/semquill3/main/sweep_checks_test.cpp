// The step at which a sweep's value first leaves the finite doubles or falls
// below its lowest: the sums of the sweep loops, each step added to the value
// of the step before.
#include "main/sweep_checks.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace sc = sq3::sweep_checks;

TEST(SweepChecks, FirstStepOutsideTheFiniteDoublesOrBelowTheLowest) {
    constexpr double most = std::numeric_limits<double>::max();
    struct row {
        double start, step;
        int steps;
        double lowest;
        const char* lowest_reason; // empty: no lowest value
        int first_bad;
    };
    const row rows[] = {
        {1e3, 1e308, 1, 0, "", 0},
        {1e3, 1e308, 2, 0, "", 2},
        {-1e3, -1e308, 5, 0, "", 2},
        // Two halves of the largest double sum to it, a third leaves it.
        {0.0, most / 2, 2, 0, "", 0},
        {0.0, most / 2, 3, 0, "", 3},
        {most, 0.0, 1000, 0, "", 0},
        {1.0, 1.0, 0, 0, "", 0},
        // The lowest value itself is taken.
        {300.0, -100.0, 2, 1.0, "lowest", 0},
        {300.0, -299.0, 1, 1.0, "lowest", 0},
        {300.0, -100.0, 3, 1.0, "lowest", 3},
        {300.0, -299.5, 1, 1.0, "lowest", 1},
        // Without a lowest value any finite value is taken.
        {300.0, -200.0, 3, 1.0, "", 0},
    };
    for (const row& r : rows) {
        const sc::swept_value v{"sweep", "value", "[K]", r.start,  r.step,         r.steps,
                                1,       "$k",    "s",   r.lowest, r.lowest_reason};
        EXPECT_EQ(sc::first_bad_step(v), r.first_bad) << r.start << " + " << r.steps << " x " << r.step;
    }
}
