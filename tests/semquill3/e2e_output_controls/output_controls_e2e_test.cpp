// Runs the built program on a one-dimensional quantum well with field,
// output and optics blocks, in a temporary directory that holds the shipped
// "keywords.in", "db_keys.in" and "database.in". The input reading ends with
// these readers; the run stops afterwards at the first step that is not in
// this build yet, so a run that passes them also exits with status 1.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const quantum_well =
    R"($simulation-dimension dimension = 1 orientation = 1 0 0 $end_simulation-dimension
$domain-coordinates x-coordinates = 0d0 30d0 pseudomorphic-on = GaAs $end_domain-coordinates
$regions
 region-number = 1  base-geometry = line  region-priority = 1  x-coordinates =  0d0 10d0
 region-number = 2  base-geometry = line  region-priority = 1  x-coordinates = 10d0 20d0
 region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 20d0 30d0
$end_regions
$grid-specification
 x-grid-lines = 0d0 10d0 20d0 30d0  x-nodes = 19 19 19  x-grid-factors = 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3 4
 cluster-number = 2  region-numbers = 2
$end_region-cluster
$material
 material-number = 1  material-name = AlAs  cluster-numbers = 1
 material-number = 2  material-name = GaAs  cluster-numbers = 2
$end_material
$global-parameters lattice-temperature = 300.0d0 $end_global-parameters
)";

class OutputControlsRun : public sq3_run_fixture {
  protected:
    OutputControlsRun() : sq3_run_fixture("e2e_output_controls_") {}

    // The quantum well with the flow control (its restart directory given
    // when `raw_in` is not empty) and the blocks.
    test_support::run_result run(const std::string& blocks, const std::string& raw_in = "") {
        std::string flow =
            "$simulation-flow-control flow-scheme = 1 strain-calculation = zero-strain-amorphous\n";
        if (!raw_in.empty()) flow += " raw-directory-in = " + raw_in + "\n";
        flow += "$end_simulation-flow-control\n";
        return sq3_run_fixture::run(std::string(quantum_well) + flow + blocks);
    }

    bool exists(const std::string& path) const { return fs::is_directory(dir / path); }
};

TEST_F(OutputControlsRun, EveryBlockIsAcceptedByTheInputReader) {
    const auto r =
        run("$magnetic-field magnetic-field-on = no $end_magnetic-field\n"
            "$electric-field electric-field-on = no electric-field-strength = 0d0\n"
            " electric-field-direction = 1 0 0 $end_electric-field\n"
            "$output-file-format simulation-dimension = 1 file-format = ASCII $end_output-file-format\n"
            "$output-bandstructure destination-directory = bs/ potential = yes $end_output-bandstructure\n"
            "$output-current-data destination-directory = c/ current = yes $end_output-current-data\n"
            "$output-densities destination-directory = d/ electrons = yes $end_output-densities\n"
            "$output-strain destination-directory = s/ strain = yes $end_output-strain\n"
            "$output-1-band-schroedinger destination-directory = sg/ scale = 2d0\n"
            "$end_output-1-band-schroedinger\n"
            "$output-kp-data destination-directory = kp/ DOS-points = 10 $end_output-kp-data\n"
            "$output-raw-data destination-directory = raw/ potential = yes $end_output-raw-data\n"
            "$optical-absorption destination-directory = optics/ calculate-optics = no\n"
            "$end_optical-absorption\n");
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    EXPECT_TRUE(contains(r.out, " Processing of input file finished.")) << r.out;
    for (const char* d : {"bs", "c", "d", "s", "sg", "kp", "raw", "optics"})
        EXPECT_TRUE(exists(std::string("output/") + d)) << d;
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 5);
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

TEST_F(OutputControlsRun, NoFieldBlockMeansNoMagneticField) {
    const auto r = run("");
    EXPECT_TRUE(contains(r.out, "\n magnetic field = no \n")) << r.out;
}

TEST_F(OutputControlsRun, MagneticFieldIsNotAllowedIn1D) {
    const auto r = run("$magnetic-field magnetic-field-on = yes magnetic-field-strength = 1d0\n"
                       " magnetic-field-direction = 0 0 1 $end_magnetic-field\n");
    EXPECT_TRUE(contains(r.out, " Magnetic field is not allowed for 1D simulation!\n")) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST_F(OutputControlsRun, ElectricFieldOffStillNeedsItsStrength) {
    const auto r = run("$electric-field electric-field-on = no $end_electric-field\n");
    EXPECT_TRUE(contains(r.out, " Input for this flag should be a double value.\n")) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST_F(OutputControlsRun, DebugDirectoryFollowsTheDebugLevel) {
    auto r = run("$global-settings output-directory = output/ debug-level = 1 $end_global-settings\n");
    EXPECT_TRUE(contains(r.out, "Processing of input file finished.")) << r.out;
    EXPECT_TRUE(exists("output/debug"));

    fs::remove_all(dir / "output");
    r = run("$global-settings output-directory = output/ debug-level = 0 $end_global-settings\n");
    EXPECT_TRUE(contains(r.out, "Processing of input file finished.")) << r.out;
    EXPECT_FALSE(exists("output/debug"));
}

TEST_F(OutputControlsRun, DestinationDirectoriesAndNothingElse) {
    auto r = run("$output-bandstructure destination-directory = bs/ $end_output-bandstructure\n");
    EXPECT_TRUE(contains(r.out, "Processing of input file finished.")) << r.out;
    EXPECT_TRUE(exists("output/bs"));

    fs::remove_all(dir / "output");
    r = run("");
    EXPECT_TRUE(contains(r.out, "Processing of input file finished.")) << r.out;
    std::vector<std::string> made;
    for (const auto& d : fs::recursive_directory_iterator(dir))
        if (d.is_directory()) made.push_back(fs::relative(d.path(), dir).string());
    // The parameters of every material are exported at each outer step.
    EXPECT_EQ(made, (std::vector<std::string>{"output", "output/material_parameters"}));
}

TEST_F(OutputControlsRun, AvsIsNoFileFormatOf1D) {
    const auto r =
        run("$output-file-format simulation-dimension = 1 file-format = avs $end_output-file-format\n");
    EXPECT_TRUE(contains(r.out, " 'AVS-binary', 'AVS-binary-single' or 'AVS-binary-double' (1D).\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Your wrong entry was: avs\n")) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST_F(OutputControlsRun, EigenvalueWindowOfSingleBandStates) {
    const auto r = run("$output-1-band-schroedinger destination-directory = sg/ cb-min-ev = 3\n"
                       "$end_output-1-band-schroedinger\n");
    EXPECT_TRUE(contains(r.out, " max must be >= min !\n")) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST_F(OutputControlsRun, OpticalMatrixElementsNeedTheirTransitionType) {
    const auto r = run("$output-kp-data destination-directory = kp/ optical-matrix-element-output = complex\n"
                       "$end_output-kp-data\n");
    EXPECT_TRUE(contains(r.out, " You forgot to specify the 'dipole-transition-type'.\n")) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST_F(OutputControlsRun, RawFilesAreReadBackFromTheRawOutputDirectory) {
    const auto r = run("$output-raw-data destination-directory = raw/ $end_output-raw-data\n", "raw/");
    EXPECT_TRUE(contains(r.out, " changed to: raw-directory-in  = output/raw/\n")) << r.out;
    EXPECT_TRUE(exists("output/raw"));
}

TEST_F(OutputControlsRun, ReadInKPointsIsLowerCaseOnly) {
    const auto r = run("$optical-absorption destination-directory = optics/ read-in-k-points = Yes\n"
                       "$end_optical-absorption\n");
    EXPECT_TRUE(contains(r.out, " Input for this flag should be either 'yes' or 'no'.\n")) << r.out;
    EXPECT_EQ(r.status, 1);
}

} // namespace
