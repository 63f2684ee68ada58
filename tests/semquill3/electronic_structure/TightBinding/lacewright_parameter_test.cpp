// The engine's tolerant comparisons in both modes, at and around their
// tolerance boundaries, and the reset of its run-wide state.
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace lw = sq3::lacewright;

// Checks the engine's tolerant comparisons against tables of expected answers, and that a reset
// returns its shared state to the defaults. The tests choose the comparison mode by writing to the
// global lw::parameter, which equiv_val and equiv_vec then obey, so the fixture resets that state
// before and after each test. The fixed-width text test needs none of it and stands outside the
// fixture.
class LacewrightParameter : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        // Set after the reset so that the reset cannot overwrite it; 2^-52 is the spacing of
        // doubles just above 1.0.
        lw::parameter.emach = std::ldexp(1.0, -52);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

struct equiv_case {
    bool fuzzy;
    double accuracy, x, y;
    bool equal;
};

TEST_F(LacewrightParameter, EquivValCases) {
    // In relative mode the accuracy is a percentage and the bound is strict: 2.0 against 2.5 gives
    // 0.5 / 2.0 = 0.25, which fails at 25 and passes at 25.0001. Likewise 1.0 does not equal
    // itself at accuracy 0, since 0 < 0 is false.
    const std::vector<equiv_case> cases = {
        {false, 20, 0.0, 1e-300, true},
        {true, 20, 0.0, 1e-300, true},
        {false, 20, 1.0, 1.0005, true},
        {false, 20, 1.0, 1.002, false},
        {false, 1e6, 1.0, 1.002, false}, // the accuracy plays no part in absolute mode
        {false, 0, 0.0, 0.001, true},    // a difference of exactly 0.001 counts as equal
        {false, 0, 0.0, 0.0010000001, false},
        {true, 20, 2.0, 2.35, true},
        {true, 20, 2.0, 2.5, false},
        {true, 20, 2.5, 2.0, false},
        {true, 20, 2.35, 2.0, true},
        {true, 25, 2.0, 2.5, false}, // relative difference exactly t is not equal
        {true, 25.0001, 2.0, 2.5, true},
        {true, 20, 0.0, 0.1, true},
        {true, 20, 0.0, 0.3, false},
        {true, 20, 0.3, 0.0, false},
        {true, 200, -1.0, 1.0, false},
        {true, 0, 1.0, 1.0, false},
        {true, 0, 0.0, 1e-20, true},
    };
    for (const equiv_case& c : cases) {
        lw::parameter.fuzzy = c.fuzzy;
        EXPECT_EQ(lw::equiv_val(c.accuracy, c.x, c.y), c.equal)
            << "fuzzy " << c.fuzzy << " accuracy " << c.accuracy << " x " << c.x << " y " << c.y;
    }
}

TEST_F(LacewrightParameter, EquivVecIsElementwiseAndDiffersNearZero) {
    EXPECT_TRUE(lw::equiv_vec(20, {}, 1.0).empty());
    lw::parameter.fuzzy = true;
    const std::vector<double> v = {2.0, 2.5, 0.0, 2.35};
    // At 20 percent of 2.0, the value 2.35 is off by 0.175 and passes, while 2.5 is off by 0.25
    // and fails.
    EXPECT_EQ(lw::equiv_vec(20, v, 2.0), (std::vector<bool>{true, false, false, true}));
    // Unlike equiv_val, two zeros are not equal at accuracy 0 in relative mode.
    const std::vector<double> zeros = {0.0, 1e-300};
    EXPECT_EQ(lw::equiv_vec(0, zeros, 0.0), (std::vector<bool>{false, false}));
    EXPECT_TRUE(lw::equiv_val(0, 0.0, 0.0));
    lw::parameter.fuzzy = false;
    // The absolute tolerance of 0.001 admits 2.0, which is 0.0005 away, but no longer 2.35.
    EXPECT_EQ(lw::equiv_vec(20, v, 2.0005), (std::vector<bool>{true, false, false, false}));
}

TEST_F(LacewrightParameter, ResetLeavesNothingOfAnEarlierRun) {
    lw::parameter.n_spin = 2;
    lw::parameter.relat = true;
    lw::parameter.file_name = "material.dat";
    lw::parameter.basis.name.emplace_back("Ga");
    auto node = std::make_unique<lw::nearest_neighbour>();
    // The raw pointer has to be taken before the move, which leaves node null; start_near then
    // owns the object and current_near only refers to it.
    lw::parameter.current_near = node.get();
    lw::parameter.start_near = std::move(node);
    sq3::run_state::reset_all();
    EXPECT_EQ(lw::parameter.n_spin, 1);
    EXPECT_FALSE(lw::parameter.relat);
    // A cleared name is 200 blanks rather than an empty string, because the text has a fixed
    // width.
    EXPECT_EQ(lw::parameter.file_name.str(), std::string(200, ' '));
    EXPECT_TRUE(lw::parameter.basis.name.empty());
    EXPECT_EQ(lw::parameter.start_near, nullptr);
    EXPECT_EQ(lw::parameter.current_near, nullptr);
}

TEST(LacewrightFixedText, TruncatesPadsAndComparesWithoutTrailingBlanks) {
    lw::element_name h("H");
    EXPECT_EQ(h.str(), "H ");
    EXPECT_TRUE(h == "H");
    EXPECT_TRUE(h == lw::element_name("H "));
    EXPECT_FALSE(h == "h");
    EXPECT_EQ(lw::element_name("Gaa").str(), "Ga");
}

} // namespace
