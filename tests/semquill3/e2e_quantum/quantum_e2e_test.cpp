// Runs the built program on the one-dimensional quantum-well example with a
// quantum region over the well, its cluster and models for both carriers,
// with the shipped "keywords.in", "db_keys.in" and "database.in".
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class QuantumRun : public sq3_run_fixture {
  protected:
    QuantumRun() : sq3_run_fixture("e2e_quantum_") {}

    // Appends the given blocks as plain text after the shipped example, so a test states only what
    // it adds to the well. The combined input goes into the fixture's own directory, which leaves
    // the example itself unchanged.
    test_support::run_result run_well(const std::string& quantum_blocks) {
        const std::string well =
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_well_1d.in");
        test_support::write_file(dir / "run.in", well + quantum_blocks);
        return run_file(dir / "run.in");
    }
};

// The numbers link the blocks: cluster 1 is built from region 1, and the models in the tests name
// cluster 1 in turn. The name qc.dat must match the file the first test opens.
const std::string well_cluster =
    "$quantum-regions\n"
    " region-number = 1 region-priority = 1 base-geometry = line x-coordinates = 10d0 20d0\n"
    "$end_quantum-regions\n"
    "$quantum-cluster cluster-number = 1 region-numbers = 1 $end_quantum-cluster\n"
    "$output-geometry cluster-numbers = rc.dat quantum-cluster-numbers = qc.dat\n"
    "$end_output-geometry\n";

} // namespace

TEST_F(QuantumRun, WellClusterAndModelsAreRead) {
    const auto r =
        run_well(well_cluster +
                 "$quantum-model-electrons\n"
                 " model-number = 1 cluster-numbers = 1 model-name = effective-mass\n"
                 " conduction-band-numbers = 1 number-of-eigenvalues-per-band = 5\n"
                 "$end_quantum-model-electrons\n"
                 "$quantum-model-holes\n"
                 " model-number = 1 cluster-numbers = 1 model-name = 6x6kp valence-band-numbers = 1 2 3\n"
                 " method-of-brillouin-zone-integration = 1D number-of-eigenvalues-per-band = 4 4 4\n"
                 "$end_quantum-model-holes\n");
    // The well holds the cells of 10 .. 20 nm: 20 centres of the 60 cells.
    EXPECT_TRUE(contains(r.out, "\n quantum cluster     1: no. of material grid points =       20\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Processing of input file finished.")) << r.out;
    // If the file is missing, the first line stays empty and the loop counts nothing, so both
    // checks below fail rather than crash.
    std::ifstream f(dir / "qc.dat");
    std::string first;
    std::getline(f, first);
    // The header is the cell count, right-aligned in six characters.
    EXPECT_EQ(first, "    60");
    int in_well = 0;
    // Adds one for each remaining line that starts with a 1 right-aligned in four characters and
    // then a blank, so 11 or 21 would not match. Lines shorter than five characters are harmless,
    // since substr from position 0 just returns what is there.
    for (std::string l; std::getline(f, l);)
        in_well += l.substr(0, 5) == "   1 ";
    EXPECT_EQ(in_well, 20);
}

TEST_F(QuantumRun, RepeatedModelNumberEndsTheRun) {
    // Used twice below, so both models carry number 2 and differ in nothing else.
    const std::string entry =
        " model-number = 2 cluster-numbers = 1 model-name = effective-mass conduction-band-numbers = 1\n";
    const auto r = run_well(well_cluster + "$quantum-model-electrons\n" + entry + entry +
                            "$end_quantum-model-electrons\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " ERROR in SUBROUTINE check_quantum_model_names_e\n"
                                " contained in SUBROUTINE get_quantum_models.\n"
                                " Quantum models in input file are not numbered unique. \n"))
        << r.out;
    // The closing message must be absent, which shows that the run stopped before input processing
    // was reported as finished.
    EXPECT_FALSE(contains(r.out, "Processing of input file finished."));
}
