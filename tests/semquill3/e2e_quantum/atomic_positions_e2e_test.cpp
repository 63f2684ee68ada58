// Flow-scheme 230 on the GaAs/AlGaAs quantum-well example with the strain
// output directory: the structure is handed over to the atomistic engine
// (not switched on by this input), "atoms1D.dat" is written and the run ends
// normally.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class AtomicPositionsRun : public sq3_run_fixture {
  protected:
    AtomicPositionsRun() : sq3_run_fixture("e2e_atoms_") {}
};

} // namespace

TEST_F(AtomicPositionsRun, FlowScheme230WritesTheAtomFile) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in";
    std::string input = read_file(example);
    input = test_support::replaced(input, " flow-scheme        = 3\n", " flow-scheme        = 230\n");
    input += "$output-strain\n destination-directory = strain/\n elastic-energy-density = "
             "no\n$end_output-strain\n";
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " Do Tight Binding.\n")) << r.out;
    EXPECT_EQ(read_file(dir / "output" / "strain" / "atoms1D.dat"),
              " 0.100000E+001 0.100000E+001 0.100000E+001\n");
}
