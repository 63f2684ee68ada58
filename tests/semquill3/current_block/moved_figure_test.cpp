// The figure of a probe's move in the current checks' warnings: a finite
// move in ESw.d, as before; a move that is not a number or not finite (a
// step whose probe diverged) in words, never "Infinity" or "NaN" as if it
// were a measured move.
#include "common/fortran_format.hpp"
#include "current_block/current_block_auxiliaries/update_current_contacts.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using sq3::mod_update_current_contacts::moved_figure;

TEST(MovedFigure, FiniteMovesKeepTheirFigureAndOthersSayTheStepDiverged) {
    for (const double v : {0.0, 2.9957e-6, -1.5, 6.104e168})
        EXPECT_EQ(moved_figure(v, 12, 4), sq3::fortran_format::format_es_lettered(v, 12, 4)) << v;
    EXPECT_EQ(moved_figure(2.9957e-6, 12, 4), "  2.9957E-06");
    for (const double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(moved_figure(v, 10, 3), "no finite amount (the step diverged)") << v;
}

} // namespace
