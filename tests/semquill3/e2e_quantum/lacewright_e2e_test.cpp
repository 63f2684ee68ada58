// Flow-scheme 230 with the atomistic engine switched on, on the shipped GaAs
// example: the engine reads its own data files, builds the 64-atom
// supercell with its nearest-neighbour shell, and finds the bulk Gamma band
// edges of its sp3s* Hamiltonian by the Lanczos search (written to the
// eigenvalues file); with open faces it writes the xmol basis file with one
// hydrogen per dangling bond and, with nothing to diagonalise, ends
// normally leaving the eigenvalues file empty; storages that the solver
// cannot read stop before the solve.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

class LacewrightRun : public sq3_run_fixture {
  protected:
    LacewrightRun() : sq3_run_fixture("e2e_lacewright_") {}
    // Copies the example's files into the run directory and runs its input,
    // with `from` replaced by `to` when given.
    test_support::run_result run_example(const std::string& from = "", const std::string& to = "",
                                         const std::string& whole = "") {
        const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "lacewright_gaas_1d";
        for (const auto& entry : fs::directory_iterator(example))
            fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
        std::string input = whole.empty() ? read_file(dir / "lacewright_gaas_1d.in") : whole;
        if (!from.empty()) input = test_support::replaced(input, from, to);
        return run(input);
    }
    // The example's input with each (from, to) replacement made.
    std::string example_input(std::initializer_list<std::pair<std::string, std::string>> edits) {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "lacewright_gaas_1d" /
                                      "lacewright_gaas_1d.in");
        for (const auto& [from, to] : edits)
            input = test_support::replaced(input, from, to);
        return input;
    }
};

} // namespace

TEST_F(LacewrightRun, LanczosSearchWritesTheBulkGammaBandEdges) {
    const auto r = run_example();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line :
         {"=> Number of atoms in the supercell : 64", "=> Number of lines in full Hamiltonian : 320",
          "=> Number of sparse Hamiltonian elements : 3136", "conduction band =     1.5500 eV.",
          "valence band =     0.0000 eV."})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // Valence edge, conduction edge: 2.355 - sqrt(1.3136^2 + 1.9546^2) and
    // -5.5 + sqrt(2.8431^2 + 6.4513^2) of the bulk set.
    EXPECT_EQ(read_file(dir / "eigenvalues.dat"), "  0.000004  1.549999\n");
    const auto con = lines_of(read_file(dir / "result_con.dat"));
    ASSERT_FALSE(con.empty());
    EXPECT_EQ(con[0].rfind("   40", 0), 0u) << con[0];
    EXPECT_TRUE(fs::exists(dir / "result_val.dat"));
    // The stream stays in memory: no scratch file in the input directory.
    EXPECT_FALSE(fs::exists(dir / "ham_index.dat"));
    EXPECT_FALSE(fs::exists(dir / "ham_values.dat"));
}

// A Lanczos result file that cannot be opened (a folder of its name) stops
// the run naming it; it used to end at exit 0 without the file.
TEST_F(LacewrightRun, LanczosResultFileThatCannotBeOpenedStopsTheRun) {
    fs::create_directory(dir / "result_con.dat");
    const auto r = run_example();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(
        has_line(r.err, "STOP Error lanczos: cannot write the file 'result_con.dat' (Is a directory)."))
        << r.err;
    EXPECT_FALSE(contains(r.out, "could not write these files")) << r.out;
}

// Jacobi-Davidson around the gap (target 0.7 eV): the solve with the
// correction equation of the selected pair from the first step finds ten
// values above the gap; the check of its levels finds the valence top it
// missed, and the run says once that it takes the solve again with the
// equation of the target, which gives both edges (before, every solve took
// the target's equation from the start).
TEST_F(LacewrightRun, DavidsonSearchAroundTheGapWritesTheSameEdges) {
    const auto r = run_example(
        "", "",
        example_input(
            {{"diagonalization-method        = lanczos", "diagonalization-method        = davidson"},
             {"number-of-eigenvalues         = 4", "number-of-eigenvalues         = 10"}}));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "num_ev_converged          10")) << r.out;
    EXPECT_EQ(read_file(dir / "eigenvalues.dat"), "  0.000004  1.549999\n");
    EXPECT_EQ(test_support::count_of(r.out,
                                     " Warning eigensolver_davidson: the check of the levels found a state "
                                     "of the level at  4.008"),
              1u)
        << r.out;
    EXPECT_EQ(test_support::count_of(r.out,
                                     "the solve is taken again with its correction equation shifted by the "
                                     "target until the selected pair's residual falls below 1e-2"),
              1u);
}

// An alloy matrix of GaAs and a second parent that is GaAs under the name
// Al: its ion list holds Ga, As and Al, the basis takes Ga and As, and both
// the virtual crystal (averaged records) and the random placement (Al
// records on replaced sites) give the GaAs edges.
TEST_F(LacewrightRun, AlloyMatrixOfThreeIonsFindsTheEdgesOfItsParents) {
    for (const char* random : {"no", "yes"}) {
        const std::string input = example_input({{"random-alloy                  = no",
                                                  std::string("random-alloy                  = ") + random}});
        const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "lacewright_gaas_1d";
        for (const auto& entry : fs::directory_iterator(example))
            fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
        std::string alas = read_file(dir / "GaAs.dat");
        for (std::size_t p = alas.find("Ga"); p != std::string::npos; p = alas.find("Ga", p))
            alas.replace(p, 2, "Al");
        test_support::write_file(dir / "AlAs.dat", alas);
        test_support::write_file(dir / "parse.in", "Objects of the structure: the matrix only.\n"
                                                   "supercell = AlGaAs\n"
                                                   "is an alloy = .true.\n"
                                                   "alloy concentration = 0.25\n"
                                                   "disorder parameter = 0.0\n"
                                                   "number of parent materials = 2\n"
                                                   "parent material file 1 = GaAs.dat\n"
                                                   "parent material file 2 = AlAs.dat\n"
                                                   "shape file = none\n");
        const auto r = run(input);
        ASSERT_EQ(r.status, 0) << random << "\n" << r.out << r.err;
        EXPECT_EQ(contains(r.out, "Replaced cations = "), std::string(random) == "yes") << r.out;
        EXPECT_EQ(read_file(dir / "eigenvalues.dat"), "  0.000004  1.549999\n") << random;
    }
}

TEST_F(LacewrightRun, EdgeThatNoGuessPairFitsIsWrittenAsNaNAndTheRunSaysSo) {
    // The valence maximum 0 lies between the guesses: neither side fits.
    const auto r = run_example("valence-guess                 = 0.2d0 0.3d0",
                               "valence-guess                 = -0.1d0 0.1d0");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(r.out, "conduction band =     1.5500 eV.")) << r.out;
    EXPECT_TRUE(contains(r.out, "1 band edges were not found (written as NaN).")) << r.out;
    const std::string line = read_file(dir / "eigenvalues.dat");
    EXPECT_TRUE(contains(line, "NaN")) << line;
    EXPECT_TRUE(contains(line, "1.549999")) << line;
}

TEST_F(LacewrightRun, StorageTheSolverCannotReadStops) {
    struct storage_case {
        const char* format;
        const char* method;
        const char* message;
    };
    for (const storage_case& c : {storage_case{"full", "lanczos", "one triangle (upper or lower)."},
                                  storage_case{"lower", "davidson", "the upper triangle (upper)."},
                                  storage_case{"Upper", "lanczos", "wrong type in list 'sparse format'"}}) {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "lacewright_gaas_1d" /
                                      "lacewright_gaas_1d.in");
        input = test_support::replaced(input, "sparse-matrix-format          = upper",
                                       std::string("sparse-matrix-format          = ") + c.format);
        input = test_support::replaced(input, "diagonalization-method        = lanczos",
                                       std::string("diagonalization-method        = ") + c.method);
        const auto r = run_example("", "", input);
        EXPECT_EQ(r.status, 1) << c.format << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << c.format << "\n" << r.out;
        EXPECT_FALSE(contains(r.out, "band =")) << c.format;
    }
}

TEST_F(LacewrightRun, GaAsSupercellWithOpenFacesWritesTheBasisAndEndsNormally) {
    const auto r = run_example(
        "", "",
        example_input({{" periodic-boundaries           = xyz\n", " periodic-boundaries           = xy\n"},
                       {" diagonalization               = yes\n", " diagonalization               = no\n"}}));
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
    const auto r = run_example();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Number of dangling bonds -> 0")) << r.out;
    EXPECT_EQ(lines_of(read_file(dir / "output" / "xmol.xyz")).size(), 2u + 64u);
}
