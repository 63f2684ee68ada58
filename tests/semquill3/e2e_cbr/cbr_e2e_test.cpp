// Runs the built program on the two CBR examples: the section is read and
// checked at the set-up, the CBR flow schemes allocate the arrays of the
// step and then stop at the state preparation, which this build does not
// hold; the same input without the section runs through with CBR off.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "text_edit.hpp"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

const std::string field = "$electric-field\n electric-field-on = yes\n electric-field-strength = 0d0\n"
                          " electric-field-direction = 1 0 0\n$end_electric-field\n";

class CbrRun : public sq3_run_fixture {
  protected:
    CbrRun() : sq3_run_fixture("e2e_cbr_") {}

    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    static std::string scheme(const std::string& input, int flow_scheme) {
        return replaced(input, "flow-scheme        = 10",
                        "flow-scheme        = " + std::to_string(flow_scheme));
    }
    // The run stopped at the CBR state preparation after the step's arrays.
    static void stopped_at_the_states(const test_support::run_result& r) {
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, " main: Calculate CBR")) << r.out;
        EXPECT_TRUE(has_line(r.out, " Warning Set_ChemicalPotential_Leads: No contacts are defined."))
            << r.out;
        EXPECT_EQ(tail(r.out, 1).front(), " Error calc_cbr_states: not available in this build.") << r.out;
    }
};

} // namespace

TEST_F(CbrRun, BarrierExampleReadsAndAllocates) {
    const auto r = run(example("cbr_barrier_1d.in"));
    stopped_at_the_states(r);
    EXPECT_TRUE(has_line(r.out, " Number of energy steps for CBR: num-energy-steps =    600")) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " number of (quantum) grid points in (main) quantum cluster no.  1:      451"));
    EXPECT_TRUE(has_line(r.out, " ==>   Using num-modes-per-lead =     1 for lead #  2.")) << r.out;
    EXPECT_TRUE(fs::is_directory(dir / "output" / "CBR"));
}

TEST_F(CbrRun, EveryCbrFlowSchemeOfTheLineReachesTheStates) {
    const std::string in = example("cbr_barrier_1d.in");
    for (int fs : {12, 20, 21, 700}) {
        SCOPED_TRACE(fs);
        const auto r = run(scheme(in, fs) + (fs == 20 || fs == 21 ? field : ""));
        stopped_at_the_states(r);
        if (fs >= 20 && fs <= 21) {
            EXPECT_TRUE(has_line(r.out, " Special boundary conditions for CBR (Schroedinger equation):"))
                << r.out;
        }
    }
    const auto two = run(scheme(in, 2));
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(
        contains(two.err, "STOP CBR not implemented for flow-scheme = 2. Try flow-scheme = 10 instead."));
}

TEST_F(CbrRun, ChannelExampleChecksItsLeads) {
    const auto r = run(example("cbr_channel_2d.in"));
    stopped_at_the_states(r);
    for (const char* line :
         {" lead no.   1: minimum and maximum grid points along x direction:      1,      2",
          "       device: minimum and maximum grid points along x direction:      3,     42",
          " lead no.   1 is left  of 'device'.", " lead no.   2 is right  of 'device'.",
          " ==>   Using num-modes-per-lead =    41 for lead #  2."})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CbrRun, TwoDimensionalFieldSchemesStopBeforeTheStates) {
    // Flow-schemes 20 and 21 solve the eigenstates before they allocate the
    // CBR arrays, and a 2D device needs its contact map for the boundary words.
    const auto r = run(scheme(example("cbr_channel_2d.in"), 21) + field);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        has_line(r.out, " Error neighbor_points_sg: SUBROUTINE Allocate_CBR has not been called yet."))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " Please choose appropriate flow-scheme suited for CBR.")) << r.out;
}

TEST_F(CbrRun, WrongFlagStopsTheSetUp) {
    const auto r = run(
        replaced(example("cbr_barrier_1d.in"), "calculate-CBR         = yes", "calculate-CBR         = Yes"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " **************** ERROR ***************************")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Input for this flag should be either 'yes' or 'no'.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " specifier: calculate-CBR" + std::string(76, ' '))) << r.out;
    EXPECT_FALSE(contains(r.out, "main: flow-scheme =")) << r.out;
}

TEST_F(CbrRun, WithoutTheSectionTheTransportStaysOff) {
    std::string in = example("cbr_barrier_1d.in");
    in.erase(in.find("$CBR-current"));
    const auto r = run(in);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " main: Transmission via CBR")) << r.out;
    EXPECT_FALSE(contains(r.out, "main: Calculate CBR")) << r.out;
    EXPECT_FALSE(fs::exists(dir / "output" / "CBR"));
}
