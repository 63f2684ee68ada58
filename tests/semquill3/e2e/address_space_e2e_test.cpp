// Examples of both programs run to their normal end under an address-space
// cap of 2000000 KiB (the shell's "ulimit -v 2000000"), with the thread count
// of the linear-algebra library left to the programs. A threaded build of
// that library reserved a buffer per core at load: under such a cap every run
// past the input reader hung for ever.
#include "run_program.hpp"
#include "sanitizer.hpp"
#include "sq3_test_helpers.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(AddressSpaceCap, ExamplesOfBothProgramsRunToTheirEnd) {
    // The address sanitizer reserves far more address space than any cap.
    if (test_support::sanitized_build) GTEST_SKIP() << "no address-space cap under the address sanitizer";
    struct row {
        const char* exe;
        const char* example; // below examples/
        std::vector<std::string> args;
        const char* last_line; // of the normal end
    };
    const row rows[] = {
        {SEMQUILL3_EXE,
         "semquill3/qw_gaas_algaas_sp_1d.in",
         {"-inputfile", "run.in"},
         " Thank you for using semquill3!"},
#ifdef SEMQUILL_EXE
        {SEMQUILL_EXE, "semquill/pn_junction_1d.in", {"run.in"}, "DONE."},
#endif
    };
    for (const row& c : rows) {
        const fs::path dir = test_support::fresh_dir("address_space_cap");
        auto opt = test_support::example_run_dir(dir, c.example);
        opt.unset_env = {"OMP_NUM_THREADS"};
        // ulimit -v 2000000, or the hard limit set outside the test where that lies lower.
        opt.address_space_bytes = test_support::cap_within_outer_limit(2000000ul * 1024);
        opt.timeout_seconds = 120;
        const auto r = test_support::run_program(c.exe, c.args, opt);
        EXPECT_FALSE(r.stopped) << c.example << ": killed after " << r.seconds << " s";
        EXPECT_EQ(r.status, 0) << c.example << "\n"
                               << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        EXPECT_TRUE(test_support::contains(r.out, c.last_line)) << c.example;
    }
}

// The 8-band well by LAPACK-ZHEEVX (one k point per carrier) on a grid
// whose dense solve does not fit under a cap of 1200000 KiB: the run is
// refused before the solve, naming the largest count of points that fits;
// the well of that count runs to its end under the same cap. The count
// covers the assembled matrix, the solver's scaled copy and what the named
// driver allocates beside them (on the one-dimensional band, the band and
// its factor and the window's vectors). Before, the count covered the two
// copies only, and its well stopped with "Allocation failed: out of
// memory." at the driver's own copy of the matrix.
TEST(AddressSpaceCap, DenseKpSolveAtTheLargestCountItsRefusalNamesRunsToItsEnd) {
    if (test_support::sanitized_build) GTEST_SKIP() << "no address-space cap under the address sanitizer";
    std::string well =
        test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in");
    for (int carrier = 0; carrier < 2; ++carrier)
        well = test_support::replaced(well, "num-kp-parallel                      = 25",
                                      "num-kp-parallel                      = 1");
    well = test_support::replaced(well, " k-par-dispersion  = 01-00-10\n", "");
    // The nodes of the barrier, the well and the barrier (2 : 1 : 2); the
    // cluster holds their sum and four more points.
    const auto with_nodes = [&](int barrier, int middle) {
        return test_support::replaced(well, " x-nodes        = 79  39  79",
                                      " x-nodes        = " + std::to_string(barrier) + "  " +
                                          std::to_string(middle) + "  " + std::to_string(barrier));
    };
    const auto run = [&](const std::string& input) {
        const fs::path dir = test_support::fresh_dir("address_space_dense_kp");
        auto opt = test_support::example_run_dir(dir, "semquill3/qw_gaas_algaas_kp_1d.in");
        test_support::write_file(dir / "run.in", input);
        opt.env["OPENBLAS_NUM_THREADS"] = "1";
        opt.address_space_bytes = test_support::cap_within_outer_limit(1200000ul * 1024);
        opt.timeout_seconds = 120;
        return test_support::run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    };
    const auto refused = run(with_nodes(999, 499));
    ASSERT_EQ(refused.status, 1) << refused.out;
    const std::string fits = " The largest value that fits is ";
    const auto at = refused.out.find(fits);
    ASSERT_NE(at, std::string::npos) << refused.out;
    EXPECT_TRUE(
        test_support::contains(refused.out, "the solve by 'LAPACK-ZHEEVX' holds the caller's copy of"))
        << refused.out;
    const int largest = std::stoi(refused.out.substr(at + fits.size()));
    ASSERT_GT(largest, 100) << refused.out;
    const int nodes = largest - 4, middle = nodes / 5, barrier = (nodes - middle) / 2;
    const auto r = run(with_nodes(barrier, nodes - 2 * barrier));
    EXPECT_FALSE(r.stopped) << "killed after " << r.cpu_seconds << " s";
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_TRUE(test_support::contains(r.out, " Thank you for using semquill3!"));
    EXPECT_FALSE(test_support::contains(r.out, "Allocation failed")) << r.out;
}

} // namespace
