// Runs the built program on inputs with doping functions and impurities: the
// shipped pn-diode example passes both readers, and a doping input that
// numbers its functions 2 and 3 ends the run with its framed message.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "column_rows.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the program on doping inputs and checks its printed lines, its exit status and the dopant
// density files it writes. One test runs the example file by its path, one edits the text from
// example() before running it, and one runs the bar input defined further down as a string. The
// base fixture supplies the run helpers and the directory the outputs are read from. The density
// test must see a zero status before it opens a result, then compares file names, and finally
// compares values node by node.
class DopingRun : public sq3_run_fixture {
  protected:
    DopingRun() : sq3_run_fixture("e2e_doping_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in");
    }
};

} // namespace

TEST_F(DopingRun, PnDiodeExamplePassesTheDopingAndImpurityReaders) {
    // Passes the path itself, so the input is exercised unedited, whereas run() takes the input as
    // text.
    const auto r = run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in").string());
    // The leading newline ties the match to the start of a line, and the single string requires
    // the two progress lines to be adjacent and in this order.
    EXPECT_TRUE(contains(r.out, "\n done read_doping_info\n done read_impurity_info\n")) << r.out;
    // The run goes on to its end.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

TEST_F(DopingRun, DopingFunctionsNumberedTwoAndThreeStop) {
    std::string input = example();
    // With number 1 gone the numbering no longer starts at 1, although the count is still two; the
    // three values expected below are therefore 2, 3 and 2.
    input = test_support::replaced(input, "doping-function-number = 1", "doping-function-number = 3");
    const auto r = run(input);
    EXPECT_EQ(r.status, 1);
    // Both lines are matched as one string, so the frame width and the padding before the closing
    // mark count as well.
    EXPECT_TRUE(contains(r.out, "!--------------------------------------------------------------!\n"
                                "! Got troubles in SUBROUTINE read_doping_info                  !\n"))
        << r.out;
    // In this line and the next two, spelling and column padding are part of the expected text and
    // must agree with the program's output character for character.
    EXPECT_TRUE(has_line(r.out, " Smallest doping function number =            2")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Bigest   doping function number =            3")) << r.out;
    EXPECT_TRUE(has_line(r.out, " total number doping functions   =            2")) << r.out;
    // The reader has to stop before it reports itself done; a message followed by normal
    // completion would fail here.
    EXPECT_FALSE(contains(r.out, "done read_doping_info"));
}

namespace {

// A 3D bar of n-type GaAs, 200 nm x 10 nm x 10 nm with ohmic contacts on
// both ends: donors of impurity 1 everywhere, of impurity 3 in the right
// half, one acceptor kind everywhere, all fully ionised (levels given
// relative as -1), in a temperature sweep of five steps.
const char* const two_donor_bar =
    R"($simulation-dimension dimension = 3 orientation = 1 1 1 $end_simulation-dimension
$domain-coordinates x-coordinates = 0d0 200d0 y-coordinates = 0d0 10d0 z-coordinates = 0d0 10d0 pseudomorphic-on = GaAs $end_domain-coordinates
$regions
 region-number = 1  base-geometry = cuboid  region-priority = 1  x-coordinates =   0d0 100d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0
 region-number = 2  base-geometry = cuboid  region-priority = 1  x-coordinates = 100d0 200d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0
 region-number = 3  base-geometry = cuboid  region-priority = 2  x-coordinates =   0d0   5d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0
 region-number = 4  base-geometry = cuboid  region-priority = 2  x-coordinates = 195d0 200d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0
$end_regions
$grid-specification
 x-grid-lines = 0d0 5d0 100d0 195d0 200d0  x-nodes = 1 19 19 1  x-grid-factors = 1d0 1d0 1d0 1d0
 y-grid-lines = 0d0 10d0  y-nodes = 2  y-grid-factors = 1d0
 z-grid-lines = 0d0 10d0  z-nodes = 2  z-grid-factors = 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1
 cluster-number = 2  region-numbers = 2 5
 cluster-number = 3  region-numbers = 3
 cluster-number = 4  region-numbers = 4
$end_region-cluster
$material material-number = 1  material-name = GaAs  cluster-numbers = 1 2 3 4 $end_material
$doping-function
 doping-function-number = 1  impurity-number = 1  doping-concentration = 0.1d0   only-region = 0d0 200d0 0d0 10d0 0d0 10d0
 doping-function-number = 2  impurity-number = 3  doping-concentration = 0.05d0  only-region = 100d0 200d0 0d0 10d0 0d0 10d0
 doping-function-number = 3  impurity-number = 2  doping-concentration = 0.02d0  only-region = 0d0 200d0 0d0 10d0 0d0 10d0
$end_doping-function
$impurity-parameters
 impurity-number = 1  impurity-name = donor     impurity-type = n-type
 number-of-energy-levels = 1  energy-levels-relative = -1d0  degeneracy-of-energy-levels = 2
 impurity-number = 2  impurity-name = acceptor  impurity-type = p-type
 number-of-energy-levels = 1  energy-levels-relative = -1d0  degeneracy-of-energy-levels = 4
 impurity-number = 3  impurity-name = donor2    impurity-type = n-type
 number-of-energy-levels = 1  energy-levels-relative = -1d0  degeneracy-of-energy-levels = 2
$end_impurity-parameters
$poisson-boundary-conditions
 poisson-cluster-number = 1  region-cluster-number = 3  boundary-condition-type = ohmic
 contact-control = voltage   applied-voltage = 0d0
 poisson-cluster-number = 2  region-cluster-number = 4  boundary-condition-type = ohmic
 contact-control = voltage   applied-voltage = 0d0
$end_poisson-boundary-conditions
$global-parameters
 lattice-temperature = 300.0d0  temperature-sweep-active = yes  temperature-sweep-step-size = 10d0
 temperature-sweep-number-of-steps = 4  data-out-every-nth-step = 1
$end_global-parameters
$simulation-flow-control flow-scheme = 4 strain-calculation = zero-strain-amorphous $end_simulation-flow-control
$output-densities destination-directory = densities/ ionized-dopant-density = yes $end_output-densities
)";

} // namespace

TEST_F(DopingRun, DopantFieldsOfTwoDonorKindsIn3D) {
    const auto r = run(two_donor_bar);
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path d = dir / "output" / "densities";
    // Five fields per step: the net dopants, each donor impurity, all
    // donors and all acceptors; a single acceptor kind has no field of its own.
    std::vector<std::string> names;
    // Only the .fld files are collected, and stem() drops the extension, so the names compare
    // directly with those built below.
    for (const auto& e : fs::directory_iterator(d))
        if (e.path().extension() == ".fld") names.push_back(e.path().stem().string());
    // Directory iteration has no specified order, and the expected names are built step by step,
    // so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // Four sweep steps give five outputs, _ind000 to _ind004, and five kinds for each make 25
    // names. Comparing the whole lists also catches an extra file, such as one for acceptor
    // impurity 2 alone.
    std::vector<std::string> expected;
    for (const char* step : {"_ind000", "_ind001", "_ind002", "_ind003", "_ind004"})
        for (const char* kind : {"acceptors_ionized", "donor_impurity001_ionized",
                                 "donor_impurity003_ionized", "donors_ionized", "dopants_ionized"})
            expected.push_back(std::string("density3D") + kind + step);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(contains(read_file(d / "density3Ddonor_impurity003_ionized_ind004.fld"),
                         "label  = density_donor_impurity003[1e18/cm3]\n"));

    // Reads the values of the last sweep step, index 004, from the .dat file that goes with the
    // .fld header.
    const auto field = [&](const std::string& kind) {
        return test_support::first_column(d / ("density3D" + kind + "_ind004.dat"));
    };
    const auto net = field("dopants_ionized"), d1 = field("donor_impurity001_ionized"),
               d3 = field("donor_impurity003_ionized"), donors = field("donors_ionized"),
               acceptors = field("acceptors_ionized");
    // The grid has 5 lines plus 1 + 19 + 19 + 1 nodes between them along x, which is 45, and 2 + 2
    // = 4 along y and along z, so 45 * 4 * 4 = 720 values.
    ASSERT_EQ(net.size(), 720u);
    // These sizes are asserted because the loop below indexes all the fields with the one counter
    // taken from net.
    for (const auto* v : {&d1, &d3, &donors, &acceptors})
        ASSERT_EQ(v->size(), net.size());
    int contact = 0;
    for (std::size_t a = 0; a < net.size(); ++a) {
        // The contact nodes are blank in every field.
        if (donors[a] == 0) {
            // Donor impurity 1 fills the whole bar at 0.1, so an exact zero in the donor sum can
            // only mean a blanked node, never a low doping.
            ++contact;
            EXPECT_EQ(acceptors[a], 0.0) << a;
            continue;
        }
        // Acceptors as a positive density.
        EXPECT_NEAR(acceptors[a], 0.02, 1e-7) << a;
        // With full ionisation the density equals the input concentration, in units of 1e18 per
        // cm3.
        EXPECT_NEAR(d1[a], 0.1, 1e-7) << a;
        // Within the left half the sum is 0.1 + 0 = 0.1, within the right half 0.1 + 0.05 = 0.15.
        EXPECT_NEAR(donors[a], d1[a] + d3[a], 1e-7) << a;
        // The sign convention is donors minus acceptors: 0.1 - 0.02 = 0.08 on the left and 0.15 -
        // 0.02 = 0.13 on the right.
        EXPECT_NEAR(net[a], donors[a] - acceptors[a], 1e-7) << a;
    }
    // Makes sure the blank branch was taken at least once.
    EXPECT_GT(contact, 0);
    // The limit is 720 / 4 = 180. Two contact slabs with x planes at 0, 2.5 and 5 nm and their
    // mirror images hold at most 2 * 3 * 16 = 96 nodes, so blanking that spreads far into the bar
    // fails.
    EXPECT_LT(contact, static_cast<int>(net.size()) / 4) << "only the contact unknowns";
    // The loop sees the second donor only through the sum, which would also hold if d3 were zero
    // everywhere; its peak pins the concentration itself.
    EXPECT_NEAR(*std::max_element(d3.begin(), d3.end()), 0.05, 1e-7);
}
