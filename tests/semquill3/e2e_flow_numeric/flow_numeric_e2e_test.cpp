// Runs the built program on small devices with the shipped "keywords.in",
// "db_keys.in" and "database.in", and checks the flow-control and
// numeric-control readers from the outside: what they print, what a stop
// writes to standard error, and how the run ends.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A quantum well along x: the device part every input below shares.
const std::string device_1d = R"(
$simulation-dimension dimension = 1 orientation = 1 0 0 $end_simulation-dimension
$domain-coordinates x-coordinates = 0d0 30d0 pseudomorphic-on = GaAs $end_domain-coordinates
$regions
 region-number = 1  base-geometry = line  region-priority = 1  x-coordinates =  0d0 10d0
 region-number = 2  base-geometry = line  region-priority = 1  x-coordinates = 10d0 30d0
$end_regions
$grid-specification
 x-grid-lines = 0d0 10d0 30d0  x-nodes = 9 19  x-grid-factors = 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3
 cluster-number = 2  region-numbers = 2
$end_region-cluster
$material
 material-number = 1  material-name = AlAs  cluster-numbers = 1
 material-number = 2  material-name = GaAs  cluster-numbers = 2
$end_material
)";

// A box of GaAs in three dimensions.
const std::string device_3d = R"(
$simulation-dimension dimension = 3 orientation = 1 1 1 $end_simulation-dimension
$domain-coordinates
 x-coordinates = 0d0 10d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = cuboid  region-priority = 1
   x-coordinates = 0d0 10d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0
$end_regions
$grid-specification
 x-grid-lines = 0d0 10d0  x-nodes = 3  x-grid-factors = 1d0
 y-grid-lines = 0d0 10d0  y-nodes = 3  y-grid-factors = 1d0
 z-grid-lines = 0d0 10d0  z-nodes = 3  z-grid-factors = 1d0
$end_grid-specification
$region-cluster cluster-number = 1  region-numbers = 1 2 $end_region-cluster
$material material-number = 1  material-name = GaAs  cluster-numbers = 1 $end_material
)";

// A flow-control block that the reader accepts. The tests of $numeric-control need it in their
// input, because flow control is read first and ends the run when the scheme is absent or the
// strain model is not in the database.
const std::string flow_block =
    "$simulation-flow-control flow-scheme = 1 strain-calculation = zero-strain-amorphous "
    "$end_simulation-flow-control\n";

// Puts the entries on a line of their own between the keyword and its end keyword, so a single
// entry stands one line below "$numeric-control". Callers begin the entries with a blank.
std::string numeric(const std::string& entries) {
    return "$numeric-control\n" + entries + "\n$end_numeric-control\n";
}

class FlowNumericRun : public sq3_run_fixture {
  protected:
    // A protected constructor is enough here, since TEST_F derives a class from this one for each
    // test and nothing else creates it.
    FlowNumericRun() : sq3_run_fixture("e2e_flow_numeric_") {}
};

} // namespace

TEST_F(FlowNumericRun, ControlsAreReadInTheirPlace) {
    // The debug level comes from the command line, while 'debug = yes' in the input is expected to
    // bring only the notice that it is obsolete.
    const auto r =
        run(device_1d + flow_block + numeric(" simulation-dimension = 1  debug = yes"), {"-debuglevel", "3"});
    const auto lines = lines_of(r.out);
    // Gives the index of the first line equal to the whole text, leading blank included, or
    // lines.size() when there is none. In the chain of comparisons below, an absent line therefore
    // gets the largest index and fails the check in which it should come before another.
    const auto at = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    EXPECT_LT(at(" done get_material_info"), at(" done set_dimension"));
    EXPECT_LT(at(" done set_dimension"), at(" done get_flow_control_input"));
    EXPECT_LT(at(" done get_flow_control_input"),
              at(" $control-numeric: 'debug = yes/no' () is now obsolete."));
    // The two lines of the notice must be neighbours, with nothing printed between them.
    EXPECT_EQ(at(" $control-numeric: 'debug = yes/no' () is now obsolete.") + 1,
              at(" Use $global-settings: 'debug-level = 0,1,2,3,...' instead."));
    EXPECT_LT(at(" Use $global-settings: 'debug-level = 0,1,2,3,...' instead."),
              at(" done get_numeric_control"));
    // Needed for the last link of the chain: if this line were absent, its index would be
    // lines.size() and the comparison before would still hold.
    EXPECT_LT(at(" done get_numeric_control"), static_cast<long>(lines.size())) << r.out;
    // The run goes on to its end.
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!")) << r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(FlowNumericRun, WithoutFlowControlTheFlowSchemeIsAskedFor) {
    const auto r = run(device_1d);
    // Comparing the last two lines also shows that the run prints nothing after this request.
    EXPECT_EQ(tail(r.out, 2),
              (std::vector<std::string>{" Sorry, but I need a certain 'flow-scheme' for keyword:",
                                        " $simulation-flow-control. For possible modes see documentation."}));
    EXPECT_EQ(r.status, 1);
    // This ending reports on standard output alone, unlike the "STOP" endings further down, which
    // write to standard error.
    EXPECT_EQ(r.err, "");
}

TEST_F(FlowNumericRun, StrainModelMustBeListedInTheDatabase) {
    const auto r = run(device_1d + "$simulation-flow-control flow-scheme = 1 strain-calculation = foo "
                                   "$end_simulation-flow-control\n");
    const auto lines = lines_of(r.out);
    // The indices below count back from the end in unsigned arithmetic, so a shorter output would
    // wrap to a huge index; ASSERT leaves the test before that.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[lines.size() - 6], " strain-calculation >foo< unknown to database.");
    EXPECT_EQ(lines[lines.size() - 2], " For possible models look in database.in");
    EXPECT_EQ(r.status, 1);
}

TEST_F(FlowNumericRun, TwoFlowControlEntriesEndAndTheLastWins) {
    const auto r = run(device_1d + "$simulation-flow-control\n"
                                   " flow-scheme = 1 strain-calculation = zero-strain-amorphous\n"
                                   " flow-scheme = 2 strain-calculation = bad-model\n"
                                   "$end_simulation-flow-control\n");
    EXPECT_EQ(r.status, 1);
    // The first entry holds the model that flow_block uses, so the complaint about "bad-model" can
    // only come from the second one.
    EXPECT_TRUE(has_line(r.out, " strain-calculation >bad-model< unknown to database.")) << r.out;
}

TEST_F(FlowNumericRun, DimensionFourIsReported) {
    const auto r = run(device_1d + flow_block + numeric(" simulation-dimension = 4"));
    // The keyword is printed in a field of 89 characters: "$numeric-control" takes 16, and 73
    // blanks follow. The comparison is exact, so the trailing blanks count.
    const std::string kw = "$numeric-control" + std::string(89 - 16, ' ');
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], " Input for this flag should be either '1', '2' or '3' depending on "
                                       "simulation dimension.");
    // rfind with position 0 can match only at the start of the line, so this checks the prefix and
    // leaves the printed line number open.
    EXPECT_EQ(lines[lines.size() - 3].rfind(" Line     :", 0), 0u);
    EXPECT_EQ(lines[lines.size() - 2], " Keyword  :" + kw);
    EXPECT_EQ(lines[lines.size() - 1].rfind(" Specifier:simulation-dimension ", 0), 0u);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

// Choices that are recognised but not available: "STOP" and the text on
// standard error.
TEST_F(FlowNumericRun, UnavailableChoicesStopOnStandardError) {
    // The dimension in the entry need not be that of the device: the second row gives 2 with the
    // one-dimensional well, and the third gives 2 with the box and is refused "for 2D". The device
    // is held by reference to the constants above, which outlive the table.
    const struct {
        const std::string& device;
        std::string entry;
        std::string err;
    } rows[] = {
        {device_1d, " simulation-dimension = 1 strain-lin-eq-solv = BiCGSTAB",
         "STOP In 1D, 'strain-lin-eq-solv' is not possible.\n"},
        {device_1d, " simulation-dimension = 2 schroedinger-kp-ev-solv = laband",
         "STOP Banded LAPACK is only possible for 'box-integration' method.\n"},
        {device_3d, " simulation-dimension = 2 nonlinear-poisson-cg-lin-eq-solv = lapack",
         "STOP 'lapack' not implemented yet for 2D.\n"},
    };
    for (const auto& row : rows) {
        const auto r = run(row.device + flow_block + numeric(row.entry));
        // The whole of standard error is compared, final newline included, so any further text
        // there fails the row. The entry in the message tells which row it was.
        EXPECT_EQ(r.err, row.err) << row.entry << "\n" << r.out;
        EXPECT_EQ(r.status, 1) << row.entry;
    }
}

TEST_F(FlowNumericRun, ExcitonLambdaOfHundredNanometresIsTooLarge) {
    const auto r = run(device_1d + flow_block + numeric(" simulation-dimension = 1 exciton-lambda = 100d0"));
    EXPECT_EQ(tail(r.out, 5), (std::vector<std::string>{
                                  " Error get_numeric_control: 'exciton-lambda' is larger than 100 nm.",
                                  " I think this number is pretty much too large.", " Line:           21",
                                  " Keyword:  $numeric-control", " Specifier: exciton-lambda"}));
    EXPECT_EQ(r.status, 1);
}
