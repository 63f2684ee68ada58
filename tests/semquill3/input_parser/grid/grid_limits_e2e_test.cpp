// Runs the built program on the inputs beside this test (inputs/), whose grid
// or domain is too large to hold or to compute: each run must end within
// seconds, with little output and memory, either with a message that names
// the input file, the line, the keyword and the specifier, or having run with
// its repeated warnings cut short. The child's processor time and address
// space are capped, so that a run that loops or allocates without end fails
// the test instead of stalling the machine.
#include "sanitizer.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Under the address sanitizer the program reserves far more address space
// than it uses, so no address-space cap is set and the resident size is not
// compared.
constexpr bool address_sanitizer = test_support::sanitized_build;

const fs::path inputs = fs::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "input_parser" / "grid" / "inputs";

class GridLimitsRun : public sq3_run_fixture {
  protected:
    GridLimitsRun() : sq3_run_fixture("grid_limits_") {}

    test_support::run_result run_input(const fs::path& input) {
        test_support::run_options opt;
        opt.cwd = dir;
        opt.cpu_seconds = 20;
        if (!address_sanitizer) opt.address_space_bytes = test_support::cap_within_outer_limit(512ul << 20);
        // The run is single-threaded; a pool of BLAS threads started with the
        // program would take its share of the address-space cap.
        opt.env["OPENBLAS_NUM_THREADS"] = "1";
        return run_program(SEMQUILL3_EXE, {"-inputfile", input.string()}, opt);
    }
};

long count_lines(const std::string& text, const std::string& line) {
    const auto all = lines_of(text);
    return std::count(all.begin(), all.end(), line);
}

} // namespace

TEST_F(GridLimitsRun, InputsTooLargeToHoldOrComputeEndQuickly) {
    struct run_case {
        const char* input;
        int line;                       // the line the message names (0: not checked)
        std::vector<std::string> lines; // printed lines expected in the output
        bool grid_built;                // the grid summary is printed
        int status = 1;                 // exit status of the run
    };
    const std::string too_many = " Error get_grid_info: the grid has too many points.";
    const std::string grid_keyword = " keyword   = $grid-specification";
    const run_case cases[] = {
        {"x_nodes_2147483647.in", 19, {too_many, grid_keyword, " specifier = x-nodes =  2147483647"}, false},
        {"x_nodes_2000000000.in", 19, {too_many, grid_keyword, " specifier = x-nodes =  2000000000"}, false},
        {"x_nodes_20000000.in", 20, {too_many, grid_keyword, " specifier = x-nodes =    20000000"}, false},
        {"x_grid_factor_overflow.in",
         19,
         {" Error get_grid_info: the planes of an interval cannot be computed in double precision.",
          grid_keyword, " specifier = x-grid-factors =  100.00000000000000",
          " specifier = x-nodes =         200"},
         false},
        {"domain_1d308.in",
         10,
         {" Error get_domain_info: a coordinate is too large to be used.", " keyword   = $domain-coordinates",
          " specifier = x-coordinates = -1.0000000000000000E+308  1.0000000000000000E+308"},
         false},
        {"orientation_46342.in",
         0,
         {" I`ve no idea what I should do with the following input data:",
          " specifier: orientation =        46342           0           0"},
         false},
        // Runs on through the device set-up; 20000 spacings lie below the smallest width.
        {"x_nodes_20000.in",
         0,
         {" Further grid spacings smaller than the minimum grid width along axis no.            1 , not "
          "shown:"
          "                 19997",
          " Thank you for using semquill3!"},
         true,
         0},
    };
    // The too-large inputs end in milliseconds of processor time, the 20,000-node device set-up in 0.05 s
    // (the sanitizer build runs it an order of magnitude slower); the bound is on the processor time,
    // which the machine's other jobs leave as it is.
    const double time_limit = address_sanitizer ? 60.0 : 2.0;
    for (const auto& c : cases) {
        const fs::path input = inputs / c.input;
        const auto r = run_input(input);
        EXPECT_EQ(r.status, c.status) << c.input << "\n" << r.err;
        EXPECT_LT(r.cpu_seconds, time_limit) << c.input;
        if (!address_sanitizer) {
            EXPECT_LT(r.max_rss_kib, 100l * 1024) << c.input;
        }
        EXPECT_LT(r.out.size(), 20000u) << c.input;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.input << ": [" << l << "]\n" << r.out;
        if (c.line != 0) {
            // The line number in free format: one blank, then 11 columns.
            const std::string number = std::to_string(c.line);
            const std::string place = " input file: " + input.string() + " line no. " +
                                      std::string(12 - number.size(), ' ') + number;
            EXPECT_TRUE(has_line(r.out, place)) << c.input << ": [" << place << "]\n" << r.out;
        }
        EXPECT_EQ(contains(r.out, " number of nodes to create in x-direction ="), c.grid_built) << c.input;
        EXPECT_LE(count_lines(r.out, " Grid spacing is smaller than minimum grid width defined as "), 3)
            << c.input;
    }
}

// A run that stops soon after building a large grid ends at once and with its
// fatal status every time, also under an address-space limit and without a
// thread setting in the environment: the linear-algebra library must not
// reserve a work buffer per core when it is loaded (the allocation fails under
// the limit and the program hangs), nor leave threads behind that the exit
// waits for.
TEST_F(GridLimitsRun, LargeGridStopEndsAtOnceUnderAnAddressSpaceLimit) {
    const fs::path input = inputs / "x_nodes_200000_no_cluster.in";
    test_support::run_options opt;
    opt.cwd = dir;
    opt.timeout_seconds = 30;
    opt.unset_env = {"OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS"};
    // ulimit -v 2000000, or the hard limit set outside the test where that lies lower.
    if (!address_sanitizer) opt.address_space_bytes = test_support::cap_within_outer_limit(2000000ul * 1024);
    for (int i = 0; i < 20; ++i) {
        const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", input.string()}, opt);
        const std::string end = r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        ASSERT_FALSE(r.stopped) << "run " << i << " did not end";
        ASSERT_EQ(r.status, 1) << "run " << i << "\n" << end << r.err;
        ASSERT_TRUE(has_line(r.out, " Couldn`t find keyword = $region-cluster")) << end;
        // 0.06 s of processor time at most; a run that waits for its threads is ended by the wall time of
        // the time limit (test_support::wall_factor times it).
        if (!address_sanitizer) {
            EXPECT_LT(r.cpu_seconds, 2.0) << "run " << i;
        }
    }
}
