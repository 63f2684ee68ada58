// The sentences of the note on a failed continuity solve along x that a line's conductances decide: which
// cells hold the smallest and the largest conductance, and which neighbours differ by a factor beyond double
// precision, on fixed conductances with the cells and positions named by stand-ins.
#include "physics/line_failure_note.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace semquill;

namespace {

// The fixed openings and endings are spelled out once; the cases add the cells and factors between
// them.
const std::string smallest =
    "\nIts smallest conductance, the mobility times the density of a cell, is that of ";
const std::string resolves = ": double precision resolves factors up to 4.5036e+15.";

// The limit 4.5036e+15 is 2^52, the inverse of the double epsilon. In the first case cell 2
// differs from cell 1 by 4e17 and from cell 3 by 6e17, and the larger factor is the one reported.
// In the fourth, 2e-3 / 1e-10 = 2e7 stays below the limit and adds no sentence.
TEST(LineFailureNote, ConductanceSentencesNameTheCellsAndTheFactor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The named cells come in the order of the sentences: smallest, largest, then the pair. Equal
    // conductances name one cell only.
    const struct {
        const char* what;
        std::vector<double> G;
        std::string text;
        std::vector<int> named;
    } cases[] = {
        {"a step beyond double precision between the extremes",
         {2e-3, 5e-21, 3e-3, 1e-2, 4e-3},
         smallest +
             "cell 2.\nIts largest is that of cell 4.\nThe conductances of cells 2 and 3 (x = point 3 nm) "
             "differ by a factor of 6e+17" +
             resolves,
         {2, 4, 2, 3}},
        {"the largest first, the smallest last",
         {1e-2, 3e-3, 1e-3, 1e-22},
         smallest +
             "cell 4.\nIts largest is that of cell 1.\nThe conductances of cells 3 and 4 (x = point 4 nm) "
             "differ by a factor of 1e+19" +
             resolves,
         {4, 1, 3, 4}},
        {"cells of 0: the first of them, and the first neighbour of one",
         {1e-3, 0, 0, 2e-3},
         smallest +
             "cell 2.\nIts largest is that of cell 4.\nThe conductances of cells 1 and 2 (x = point 2 nm) "
             "differ by more than any factor, one of them being 0" +
             resolves,
         {2, 4, 1, 2}},
        {"factors that double precision resolves",
         {1e-3, 2e-3, 1e-10},
         smallest + "cell 3.\nIts largest is that of cell 2.",
         {3, 2}},
        {"alike conductances", {5, 5, 5}, smallest + "cell 1.", {1}},
        {"a conductance that is not a number sorts first",
         {1, nan, 3},
         smallest + "cell 2.\nIts largest is that of cell 3.",
         {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with an entry of its own, because conductanceSentences must append to the list
        // and leave what is there.
        std::vector<int> named{7};
        const std::string text = conductanceSentences(
            c.G, [](int cell) { return "cell " + std::to_string(cell); },
            [](int point) { return "point " + std::to_string(point); }, named);
        EXPECT_EQ(text, c.text);
        std::vector<int> want{7};
        want.insert(want.end(), c.named.begin(), c.named.end());
        EXPECT_EQ(named, want);
    }
}

} // namespace
