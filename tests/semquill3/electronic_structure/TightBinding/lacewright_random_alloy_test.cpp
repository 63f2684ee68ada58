// Random relabelling of alloy sites: the number replaced and the realised
// concentration, the limits x = 0 and 1, the reset before every draw,
// repeatable configurations, and a material without the replaced species.
#include "electronic_structure/TightBinding/lacewright/alloys.hpp"

#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using test_support::contains;
using test_support::run_captured;

// Relabels Ga sites as In through random_alloy and checks the counts, the concentration handed
// back and the printed report. Each test builds a list of alternating Ga and As names, runs the
// draw under output capture and counts the names afterwards. The draws share a random sequence
// that belongs to the run-wide state, so the fixture's reset also decides which configuration
// comes first.
class LacewrightRandomAlloy : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        lw::parameter.emach = std::ldexp(1.0, -52);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // The order carries meaning: the first name is the species replaced, the third the one put in
    // its place, and As in between stays untouched.
    const std::vector<lw::element_name> ref{"Ga", "As", "In"};

    // n Ga sites between As sites.
    static std::vector<lw::element_name> sites(int n) {
        std::vector<lw::element_name> v;
        for (int i = 0; i < n; ++i) {
            v.emplace_back("Ga");
            v.emplace_back("As");
        }
        return v;
    }
    static int count(const std::vector<lw::element_name>& v, const char* name) {
        return static_cast<int>(std::count(v.begin(), v.end(), lw::element_name(name)));
    }
};

TEST_F(LacewrightRandomAlloy, ReplacedCountAndRealisedConcentration) {
    struct alloy_case {
        int sites;
        double x;
        int replaced;
        double realised;
        bool message;
    };
    // With 4 sites and x = 0.375 the target is 1.5 sites, which becomes 2 and a realised x of 2 /
    // 4 = 0.5. For 64 sites, 0.995 gives 63.68, hence 64 and exactly 1.0. At 0.9995 the draw
    // counts as the limit x = 1: all sites are replaced, x keeps its value and nothing is
    // reported.
    for (const alloy_case& c : {alloy_case{4, 0.375, 2, 0.5, true}, alloy_case{10, 0.3, 3, 0.3, true},
                                alloy_case{64, 0.995, 64, 1.0, true}, alloy_case{8, 0.9995, 8, 0.9995, false},
                                alloy_case{8, 0.0, 0, 0.0, false}, alloy_case{8, 1.0, 8, 1.0, false}}) {
        std::vector<lw::element_name> names = sites(c.sites);
        // A separate variable is needed because random_alloy writes the realised concentration
        // back into it.
        double x = c.x;
        const auto r = run_captured([&] { lw::random_alloy(names, x, ref); });
        EXPECT_EQ(count(names, "In"), c.replaced) << c.x;
        EXPECT_EQ(count(names, "Ga"), c.sites - c.replaced) << c.x;
        EXPECT_EQ(count(names, "As"), c.sites) << c.x;
        EXPECT_NEAR(x, c.realised, 1e-15) << c.x;
        EXPECT_EQ(contains(r.out, "Replaced cations = "), c.message) << r.out;
        if (c.message) {
            const std::size_t at = r.out.find("Replaced cations = ");
            // 19 is the length of the searched text, so the number is parsed from just behind it.
            EXPECT_EQ(std::stoi(r.out.substr(at + 19)), c.replaced) << r.out;
        }
    }
}

TEST_F(LacewrightRandomAlloy, SecondCallResetsFirstAndRunsRepeat) {
    std::vector<lw::element_name> first = sites(40);
    double x = 0.25;
    run_captured([&] { lw::random_alloy(first, x, ref); });
    // The copy keeps the 10 In labels of the first draw, so the second call starts from an already
    // relabelled list; first stays as it was for the comparisons below.
    std::vector<lw::element_name> again = first;
    x = 0.25;
    run_captured([&] { lw::random_alloy(again, x, ref); });
    EXPECT_EQ(count(again, "In"), 10); // not 20: the first draw was reset
    EXPECT_NE(again, first);           // the sequence went on
    // A fresh run draws the first configuration again.
    sq3::run_state::reset_all();
    // The reset is followed by the same setting as in SetUp, so that this run starts under the
    // same conditions as the first.
    lw::parameter.emach = std::ldexp(1.0, -52);
    std::vector<lw::element_name> fresh = sites(40);
    x = 0.25;
    run_captured([&] { lw::random_alloy(fresh, x, ref); });
    EXPECT_EQ(fresh, first);
}

TEST_F(LacewrightRandomAlloy, NoSiteOfTheReplacedSpeciesRelabelsNothingAndSaysSo) {
    std::vector<lw::element_name> names{"As", "Sb", "As"};
    double x = 0.5;
    const auto r = run_captured([&] { lw::random_alloy(names, x, ref); });
    // Having nothing to replace is reported but does not end the run, and both the names and x
    // come back unchanged.
    EXPECT_FALSE(r.stopped());
    EXPECT_TRUE(contains(r.out, "No atom named Ga: no site is replaced.")) << r.out;
    EXPECT_EQ(names, (std::vector<lw::element_name>{"As", "Sb", "As"}));
    EXPECT_EQ(x, 0.5);
}

} // namespace
