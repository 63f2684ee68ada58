// Runs of the second-compiler build beside the main build (its programs in
// SEMQUILL_REFERENCE_BUILD, built first): the banner and thread lines of
// semquill3_alt, and the result files of semquill3_alt and semquill_intel64
// on the examples, which must agree with those of semquill3 and semquill
// within 1e-10 relative.
#include "result_compare.hpp"
#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;
using test_support::has_line;

namespace {

// A path fixed at compile time; whether the programs are really there is checked at run time, in
// the comparison test.
const fs::path reference_build = SEMQUILL_REFERENCE_BUILD;

// Gives each test a scratch directory named after it, in which every run has its own subdirectory,
// so the output of two runs of the same example never mixes.
class AltBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = test_support::fresh_dir(std::string("alt_") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { test_support::remove_scratch_dir(base_); }

    // Runs `exe` on the example in a directory of its own, `name`: semquill3's examples as run.in beside
    // the database files, semquill's under their own names.
    test_support::run_result run(const std::string& name, const fs::path& exe, const std::string& example,
                                 std::vector<std::string> args) {
        const fs::path dir = base_ / name;
        fs::create_directories(dir);
        test_support::run_options opt;
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with semquill3/.
        if (example.rfind("semquill3/", 0) == 0) {
            opt = test_support::example_run_dir(dir, example);
        } else {
            const fs::path input = fs::path(SEMQUILL_EXAMPLES_DIR) / example;
            // Works on a copy of the input, so the program runs in the scratch directory and not
            // among the examples.
            test_support::write_file(dir / input.filename(), test_support::read_file(input));
            opt.cwd = dir;
            // The macro is a string literal, so the compiler joins it with the suffix into one
            // path.
            opt.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        }
        opt.timeout_seconds = 600;
        return test_support::run_program(exe.string(), args, opt);
    }
    fs::path dir(const std::string& name) const { return base_ / name; }

  private:
    fs::path base_;
};

TEST_F(AltBuild, BannerAndThreadLines) {
    const auto v = run("v", SEMQUILL3_EXE, "semquill3/pn_junction_gaas_1d.in", {"-v"});
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    bool compiler = false;
    // Compares only the start of the line, because the version number after it depends on the
    // compiler in use.
    for (const auto& l : test_support::lines(v.out))
        compiler = compiler || l.rfind(" Compiler:                      Clang, Version: ", 0) == 0;
    EXPECT_TRUE(compiler) << v.out;
    EXPECT_TRUE(has_line(v.out, " Parallelization:               none"));
    EXPECT_TRUE(has_line(v.out, " Precompiled numerical library: OpenBLAS (BLAS/LAPACK), ARPACK, SPARSKIT"));

    // Does not use run(), because the input has to be edited between filling the directory and
    // starting the program.
    const fs::path d = dir("threads");
    fs::create_directories(d);
    auto opt = test_support::example_run_dir(d, "semquill3/pn_junction_gaas_1d.in");
    std::string input = test_support::read_file(d / "run.in");
    const std::string key = "number-of-parallel-threads = 1";
    // Without this check a changed example would make find return npos, and replace would then
    // throw instead of giving a clear failure.
    ASSERT_NE(input.find(key), std::string::npos);
    input.replace(input.find(key), key.size(), "number-of-parallel-threads = 4");
    // Overwrites the copy that example_run_dir placed in the scratch directory; opt still points
    // the run at it.
    test_support::write_file(d / "run.in", input);
    // Four threads are requested, yet the run has to end with status 0: the request is lowered to
    // one thread with a message, not refused.
    const auto r = test_support::run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(
        r.out,
        " INFO:       number of parallel threads  > 1   but OpenMP not supported in this executable."));
    EXPECT_TRUE(has_line(r.out, " ==> Setting number of parallel threads to 1."));
    EXPECT_TRUE(has_line(r.out, " No parallelization."));
}

TEST_F(AltBuild, ResultsAsTheMainBuild) {
    const fs::path semquill3 = reference_build / "semquill3" / "semquill3";
    const fs::path semquill = reference_build / "semquill" / "semquill";
    // Both programs are needed, since the rows below use one or the other; if either is absent the
    // test is skipped, not failed.
    if (!fs::exists(semquill3) || !fs::exists(semquill))
        GTEST_SKIP() << "the main build is not in " << reference_build << " (build it first)";
    // A row pairs the two builds of one program with the example and arguments they share, so the
    // executable is the only thing that differs between its runs.
    struct row {
        fs::path reference, alt;
        std::string example;
        std::vector<std::string> args;
    };
    const std::vector<row> rows = {
        {semquill3, SEMQUILL3_EXE, "semquill3/pn_junction_gaas_1d.in", {"-inputfile", "run.in"}},
        {semquill3, SEMQUILL3_EXE, "semquill3/pn_junction_gaas_2d.in", {"-inputfile", "run.in"}},
        {semquill3, SEMQUILL3_EXE, "semquill3/qw_gaas_algaas_1d.in", {"-inputfile", "run.in"}},
        // The bias sweep: the current-voltage files and the fields of every step.
        {semquill, SEMQUILL_EXE, "semquill/diode.in", {"diode.in"}}};
    int k = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.example);
        // A running number names the directories, for example 1_main and 1_alt, since the
        // example's own name contains a slash.
        const std::string name = std::to_string(++k);
        const auto main_run = run(name + "_main", r.reference, r.example, r.args);
        // A failed run ends the test here, before output that may be incomplete is compared.
        ASSERT_EQ(main_run.status, 0) << main_run.out << main_run.err;
        const auto alt_run = run(name + "_alt", r.alt, r.example, r.args);
        ASSERT_EQ(alt_run.status, 0) << alt_run.out << alt_run.err;
        // Compares the output directories of the two runs, with the main build's results as the
        // first argument.
        test_support::expect_same_results(dir(name + "_main") / "output", dir(name + "_alt") / "output",
                                          1e-10, 1e-10);
    }
}

} // namespace
