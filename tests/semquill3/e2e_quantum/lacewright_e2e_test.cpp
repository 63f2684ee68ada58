// Flow-scheme 230 with the atomistic engine switched on, on the shipped GaAs
// example: the engine reads its own data files, builds the 64-atom
// supercell with its nearest-neighbour shell and dangling bonds, writes the
// xmol basis file with one hydrogen per dangling bond and, with nothing to
// diagonalise, ends normally leaving the eigenvalues file empty.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class LacewrightRun : public sq3_run_fixture {
  protected:
    LacewrightRun() : sq3_run_fixture("e2e_lacewright_") {}
    // Copies the example's files into the run directory and runs its input,
    // with `from` replaced by `to` when given.
    test_support::run_result run_example(const std::string& from = "", const std::string& to = "") {
        const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "lacewright_gaas_1d";
        for (const auto& entry : fs::directory_iterator(example))
            fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
        std::string input = read_file(dir / "lacewright_gaas_1d.in");
        if (!from.empty()) input = test_support::replaced(input, from, to);
        return run(input);
    }
};

} // namespace

TEST_F(LacewrightRun, GaAsSupercellWithOpenFacesWritesTheBasisAndEndsNormally) {
    const auto r = run_example();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line : {" number of materials =            1", "  MATRIX : GaAs",
                             "  INCLUDING 0 OBJECTS", " Number of atoms in the supercell = 64",
                             "          order  1 :   2.447929 ->  4.", " Number of dangling bonds -> 32"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    const auto xyz = lines_of(read_file(dir / "output" / "xmol.xyz"));
    ASSERT_EQ(xyz.size(), 2u + 64u + 32u);
    EXPECT_EQ(xyz[0], "96");
    EXPECT_EQ(xyz[1], "");
    int hydrogen = 0;
    for (std::size_t i = 2; i < xyz.size(); ++i)
        hydrogen += xyz[i].rfind(" H", 0) == 0 ? 1 : 0;
    EXPECT_EQ(hydrogen, 32);
    EXPECT_EQ(xyz[2].rfind("Ga         0.00000         0.00000         0.00000", 0), 0u) << xyz[2];
    ASSERT_TRUE(fs::exists(dir / "eigenvalues.dat"));
    EXPECT_EQ(fs::file_size(dir / "eigenvalues.dat"), 0u);
}

TEST_F(LacewrightRun, PeriodicInAllDirectionsLeavesNoDanglingBond) {
    const auto r =
        run_example(" periodic-boundaries           = xy\n", " periodic-boundaries           = xyz\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Number of dangling bonds -> 0")) << r.out;
    EXPECT_EQ(lines_of(read_file(dir / "output" / "xmol.xyz")).size(), 2u + 64u);
}

TEST_F(LacewrightRun, DiagonalisationStopsAtTheHamiltonianNotYetBuilt) {
    const auto r =
        run_example(" diagonalization               = no\n", " diagonalization               = yes\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out + r.err, "Error sparse_ham: not available in this build.")) << r.out << r.err;
}
