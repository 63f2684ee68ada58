// Examples of both programs run to their normal end under an address-space
// cap of 2000000 KiB (the shell's "ulimit -v 2000000"), with the thread count
// of the linear-algebra library left to the programs. A threaded build of
// that library reserved a buffer per core at load: under such a cap every run
// past the input reader hung for ever.
#include "run_program.hpp"
#include "sanitizer.hpp"
#include "sq3_test_helpers.hpp"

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

} // namespace
