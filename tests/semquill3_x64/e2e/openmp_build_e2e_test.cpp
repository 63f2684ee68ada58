// Runs of semquill3_x64 beside semquill3: the thread lines and the banner of
// each build, the echo of the OpenMP environment, and the results of the
// two-dimensional pn junction, whose Poisson solves multiply by their matrix
// on the threads.
#include "column_rows.hpp"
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

class OpenMpBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = test_support::fresh_dir(std::string("x64_") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { test_support::remove_scratch_dir(base_); }

    // Runs `exe` on the example (below examples/semquill3/) in a directory
    // of its own, `name`, with the thread count of the input replaced.
    test_support::run_result run(const std::string& name, const char* exe, const std::string& example,
                                 int threads, std::vector<std::string> extra = {},
                                 const std::map<std::string, std::string>& env = {}) {
        const fs::path dir = base_ / name;
        fs::create_directories(dir);
        auto opt = test_support::example_run_dir(dir, "semquill3/" + example);
        std::string input = test_support::read_file(dir / "run.in");
        const std::string key = "number-of-parallel-threads = 1";
        const auto at = input.find(key);
        EXPECT_NE(at, std::string::npos);
        input.replace(at, key.size(), "number-of-parallel-threads = " + std::to_string(threads));
        test_support::write_file(dir / "run.in", input);
        for (const auto& [k, v] : env)
            opt.env[k] = v;
        opt.unset_env = {"OMP_STACKSIZE", "GOMP_STACKSIZE"};
        if (!env.count("OMP_NUM_THREADS")) opt.unset_env.push_back("OMP_NUM_THREADS");
        opt.timeout_seconds = 300;
        std::vector<std::string> args{"-inputfile", "run.in"};
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::run_program(exe, args, opt);
    }
    fs::path dir(const std::string& name) const { return base_ / name; }

  private:
    fs::path base_;
};

TEST_F(OpenMpBuild, ThreadLinesOfBothBuilds) {
    const auto x64 = run("x64", SEMQUILL3_X64_EXE, "pn_junction_gaas_1d.in", 4);
    ASSERT_EQ(x64.status, 0) << x64.out << x64.err;
    EXPECT_TRUE(has_line(x64.out, " Using     4 parallel threads (useful for multi-core CPUs)."));
    EXPECT_TRUE(has_line(x64.out, " Parallelization using OpenMP."));
    EXPECT_TRUE(has_line(x64.out, " Setting number of parallel threads: NumberOfThreads =     4"));
    EXPECT_TRUE(has_line(x64.out, " Parallelization:               OpenMP"));
    EXPECT_TRUE(has_line(
        x64.out, " Precompiled numerical library: OpenBLAS (BLAS/LAPACK, OpenMP threads), ARPACK, SPARSKIT"));
    EXPECT_FALSE(contains(x64.out, "INFO:"));
    EXPECT_FALSE(contains(x64.out, " No parallelization."));
    EXPECT_FALSE(contains(x64.out, "Environment variable 'OMP_")); // debug level 0

    const auto one = run("sq3", SEMQUILL3_EXE, "pn_junction_gaas_1d.in", 4);
    ASSERT_EQ(one.status, 0) << one.out << one.err;
    EXPECT_TRUE(has_line(
        one.out,
        " INFO:       number of parallel threads  > 1   but OpenMP not supported in this executable."));
    EXPECT_TRUE(has_line(one.out, " ==> Setting number of parallel threads to 1."));
    EXPECT_TRUE(has_line(one.out, " No parallelization."));
    EXPECT_TRUE(has_line(one.out, " Parallelization:               none"));
    EXPECT_FALSE(contains(one.out, "Parallelization using OpenMP."));
}

// The OpenMP variables are only echoed, above debug level 1; the count of
// the input holds whatever OMP_NUM_THREADS says, and a variable the user did
// not set shows nothing.
TEST_F(OpenMpBuild, EnvironmentEchoByDebugLevel) {
    const auto two = run("two", SEMQUILL3_X64_EXE, "pn_junction_gaas_1d.in", 4, {"-debuglevel", "2"},
                         {{"OMP_NUM_THREADS", "8"}});
    ASSERT_EQ(two.status, 0) << two.out << two.err;
    const std::string start = " Environment variable 'OMP_STACKSIZE' = \n"
                              " Parallelization using OpenMP.\n"
                              " Setting number of parallel threads: NumberOfThreads =     4\n"
                              " Environment variable 'OMP_NUM_THREADS' = 8\n";
    EXPECT_TRUE(contains(two.out, start)) << two.out;
    const auto unset = run("unset", SEMQUILL3_X64_EXE, "pn_junction_gaas_1d.in", 4, {"-debuglevel", "2"});
    ASSERT_EQ(unset.status, 0);
    EXPECT_TRUE(contains(unset.out, " Setting number of parallel threads: NumberOfThreads =     4\n"
                                    " Environment variable 'OMP_NUM_THREADS' = \n"));
    const auto one = run("one", SEMQUILL3_X64_EXE, "pn_junction_gaas_1d.in", 4, {"-debuglevel", "1"},
                         {{"OMP_NUM_THREADS", "8"}});
    ASSERT_EQ(one.status, 0);
    // (The environment report of the start names the variables at any debug level above 0.)
    EXPECT_TRUE(contains(one.out, "\n Parallelization using OpenMP.\n"
                                  " Setting number of parallel threads: NumberOfThreads =     4\n"));
    EXPECT_FALSE(contains(one.out, "OMP_STACKSIZE' = \n Parallelization using OpenMP.\n"));
    EXPECT_FALSE(contains(one.out, "NumberOfThreads =     4\n Environment variable"));
}

// The log without the lines that differ by build and by run: the thread
// lines, the build facts, the command line, the working directory and the
// times.
std::vector<std::string> comparable_log(const std::string& out, const fs::path& dir) {
    std::vector<std::string> kept;
    for (const auto& l : test_support::lines(out)) {
        const bool differs = contains(l, dir.string()) || contains(l, "arallelization") ||
                             contains(l, "Precompiled numerical library") ||
                             contains(l, " Setting number of parallel threads") ||
                             contains(l, "command line") || contains(l, "command name") ||
                             contains(l, "time") || contains(l, "Time") || contains(l, "secs");
        if (!differs) kept.push_back(l);
    }
    return kept;
}

// The potential of the two-dimensional pn junction (conjugate-gradient
// Poisson solves) on 1 and 4 threads equals semquill3's.
TEST_F(OpenMpBuild, PnJunction2dAsOnOneThread) {
    const auto serial = run("sq3", SEMQUILL3_EXE, "pn_junction_gaas_2d.in", 1);
    ASSERT_EQ(serial.status, 0) << serial.out << serial.err;
    const auto expected =
        test_support::numeric_rows(dir("sq3") / "output" / "band_structure" / "potential2D.dat");
    ASSERT_GT(expected.size(), 1000u);
    for (int threads : {1, 4}) {
        const std::string name = "x64_" + std::to_string(threads);
        const auto r = run(name, SEMQUILL3_X64_EXE, "pn_junction_gaas_2d.in", threads);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const auto rows =
            test_support::numeric_rows(dir(name) / "output" / "band_structure" / "potential2D.dat");
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), expected[i].size());
            for (std::size_t k = 0; k < rows[i].size(); ++k)
                ASSERT_LE(std::abs(rows[i][k] - expected[i][k]), 1e-10 * std::abs(expected[i][k]) + 1e-14)
                    << threads << " threads, row " << i;
        }
        if (threads == 1) {
            EXPECT_EQ(comparable_log(r.out, dir(name)), comparable_log(serial.out, dir("sq3")));
        }
    }
}

} // namespace
