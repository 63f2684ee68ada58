// Runs the built program on inputs that reach the readers of the simulation
// domain, the regions, the grid, the region clusters and the materials, in a
// temporary directory with the shipped "keywords.in", "db_keys.in" and
// "database.in".
#include "sq3_golden.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GeometryRun : public sq3_run_fixture {
  protected:
    GeometryRun() : sq3_run_fixture("e2e_geometry_") {}

    // Here the input file is named by its absolute path.
    test_support::run_result run(const std::string& input) {
        test_support::write_file(dir / "run.in", input);
        return run_file(dir / "run.in");
    }
};

const std::string small_device =
    "$simulation-dimension dimension = 1 orientation = 1 0 0 $end_simulation-dimension\n"
    "$domain-coordinates x-coordinates = 0d0 10d0 pseudomorphic-on = GaAs $end_domain-coordinates\n"
    "$regions region-number = 1 base-geometry = line region-priority = 1\n"
    " x-coordinates = 0d0 4d0 $end_regions\n"
    "$grid-specification x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0\n"
    "$end_grid-specification\n"
    "$region-cluster cluster-number = 1 region-numbers = 1\n"
    " cluster-number = 2 region-numbers = 2 $end_region-cluster\n";

} // namespace

// The transcript of the geometry readers for the two-dimensional example is
// kept beside this test (regions_and_grid_2d.golden): a change in any of their
// lines, numbers or spacing shows here. It runs from the dimension line to the
// line of the magnetic-field reader that follows the material reader.
TEST_F(GeometryRun, TwoDimensionalExampleReachesEveryGeometryReader) {
    const auto r = run_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "regions_and_grid_2d.in");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string readers =
        test_support::section(r.out, " Performing a 2D simulation in (x,z) plane.", " magnetic field = no ");
    ASSERT_FALSE(readers.empty()) << r.out;
    EXPECT_TRUE(test_support::matches_golden(readers,
                                             fs::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "e2e_geometry" /
                                                 "regions_and_grid_2d.golden",
                                             {.relative = 1e-12}));
    // The input is read (readers not built yet are left out) and the
    // two-dimensional Poisson problem of the built-in potential is solved.
    EXPECT_FALSE(contains(r.out, "Error poissonmatrix2d3d")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n Message newton: residual < specified residual.\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "did NOT converge")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n Mesh finished.\n")) << r.out;

    const std::string x = read_file(dir / "output" / "grid_x.dat");
    EXPECT_TRUE(contains(x, "#Grid planes sorted & doubles removed along direction no.1\n")) << x;
    EXPECT_EQ(lines_of(x).size(), 4u + 40u);
    const std::string z = read_file(dir / "output" / "grid_z.dat");
    EXPECT_TRUE(contains(z, "#Grid planes sorted & doubles removed along direction no.3\n")) << z;
    EXPECT_EQ(lines_of(z).size(), 4u + 20u);
    const auto clusters = lines_of(read_file(dir / "clusters.dat"));
    ASSERT_EQ(clusters.size(), 1u + 800u);
    EXPECT_EQ(clusters[0], "    40    20");
}

TEST_F(GeometryRun, GridOfFiveCellsAndItsCoordinateFile) {
    const auto r =
        run(small_device +
            "$material material-number = 1 material-name = GaAs cluster-numbers = 1 2 $end_material\n"
            "$output-grid grid-coordinate = 1 0 0 output-file = x.dat $end_output-grid\n");
    EXPECT_TRUE(contains(r.out, "\n number of nodes to create in x-direction =          6\n")) << r.out;
    EXPECT_EQ(read_file(dir / "output" / "x.dat"),
              "\n#----------------------------------------------------------\n"
              "#Grid planes sorted & doubles removed along direction no.1\n"
              "#----------------------------------------------------------\n"
              "    0.100000E+01\n    0.300000E+01\n    0.500000E+01\n    0.700000E+01\n    0.900000E+01\n");
}

TEST_F(GeometryRun, EqualBordersStopWithTheStopText) {
    const auto r =
        run("$simulation-dimension dimension = 1 orientation = 1 0 0 $end_simulation-dimension\n"
            "$domain-coordinates x-coordinates = 5d0 5d0 pseudomorphic-on = GaAs $end_domain-coordinates\n" +
            small_device.substr(small_device.find("$regions")) +
            "$material material-number = 1 material-name = GaAs cluster-numbers = 1 2 $end_material\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "STOP x-coord. $domain-coordinates must be ascending ordered\n");
}

TEST_F(GeometryRun, ClusterWithoutMaterialEndsTheRun) {
    const auto r =
        run(small_device + "$material material-number = 1 material-name = GaAs cluster-numbers = 1\n"
                           "$end_material\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " Got troubles in SUBROUTINE get_material_info\n\n"
                                " ERROR: Found cluster(s) which consist of no material.        \n"))
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(GeometryRun, InconsistentOrientation) {
    const auto r =
        run("$simulation-dimension dimension = 2 orientation = 1 0 0 $end_simulation-dimension\n" +
            small_device.substr(small_device.find("$domain-coordinates")) +
            "$material material-number = 1 material-name = GaAs cluster-numbers = 1 2 $end_material\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " Detected inconsistent input! \n")) << r.out;
    EXPECT_EQ(test_support::printed_line(r.out, -1), " specifier:  dimension =            2");
}

// Both shipped examples run through the input and the mesh generation; the
// one-dimensional well has AlAs/GaAs/AlAs on 60 cells, so two interfaces add
// two unknowns to its 61 nodes.
TEST_F(GeometryRun, ExamplesPrintTheMeshSummary) {
    const auto r = run_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_well_1d.in");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "\n Mesh finished.\n  n_1         =              61\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "lengvecV (including multiple grid points) =              63\n")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

TEST_F(GeometryRun, FileNamesGivenInTheInputStayInTheirDirectory) {
    // Names of the grid-coordinate files and of the cluster map went into the
    // path as given: "../" in them wrote outside the output directory (or the
    // working directory). Their separators become "_", in this order of
    // cases: "../", "\", "/".
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "regions_and_grid_2d.in");
    input = test_support::replaced(input, "output-file = grid_x.dat", "output-file = ../../grid_x.dat");
    input = test_support::replaced(input, "output-file = grid_z.dat", "output-file = ..\\grid_z.dat");
    input =
        test_support::replaced(input, "cluster-numbers = clusters.dat", "cluster-numbers = a/../../map.dat");
    // The run's directory lies one below the test's, so that a file written
    // above it is seen.
    const fs::path work = dir / "work";
    fs::create_directories(work);
    for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
        fs::rename(dir / name, work / name);
    test_support::write_file(work / "run.in", input);
    test_support::run_options opt;
    opt.cwd = work;
    const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(e.path().lexically_relative(dir).begin()->string(), "work") << e.path();
    EXPECT_TRUE(fs::is_regular_file(work / "output" / ".._.._grid_x.dat"));
    EXPECT_TRUE(fs::is_regular_file(work / "output" / ".._grid_z.dat"));
    EXPECT_TRUE(fs::is_regular_file(work / "a_.._.._map.dat"));
}
