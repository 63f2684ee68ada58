// Input numbers that size tables: runs of the built program on shipped
// examples with one number raised far past what the input holds. Each stops
// at once with its reader's located message, in little memory; before, each
// allocated gigabytes first (and the impurity message printed one flag per
// number up to it).
#include "sanitizer.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class InputSizes : public sq3_run_fixture {
  protected:
    InputSizes() : sq3_run_fixture("e2e_input_sizes_") {}
};

TEST_F(InputSizes, NumbersThatSizeTablesAreCheckedFirst) {
    struct row {
        const char* example;
        const char* from;
        const char* to;
        std::vector<std::string> lines; // in this order among the last lines
    };
    const row rows[] = {
        {"pn_junction_gaas_1d.in",
         " impurity-number = 2  impurity-name = acceptor",
         " impurity-number = 100000000  impurity-name = acceptor",
         {" Impurity numbering not dense. I`ve found input as follows:  ",
          " Largest impurity number = 100000000, but only 2 impurity entries.",
          " Keyword         = $impurity-parameters", " Specifier       = impurity-number",
          " Last line read  =           58"}},
        {"qw_gaas_algaas_1d.in",
         " conduction-band-numbers        = 1",
         " conduction-band-numbers        = 100000000",
         {" number            1 , a conduction band number    100000000",
          " only            3  bands are defined for this material.",
          " Keyword        : $quantum-model-electrons", " Specifier      : conduction-band-numbers",
          " Line           :           74"}},
    };
    for (const row& c : rows) {
        const std::string input = test_support::replaced(
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example), c.from, c.to);
        test_support::write_file(dir / "run.in", input);
        test_support::run_options opt;
        opt.cwd = dir;
        opt.timeout_seconds = 20;
        opt.output_limit = 4 << 20;
        // The address sanitizer reserves far more address space than any cap
        // and makes the run slower and larger: no cap and no bounds there.
        if (!test_support::sanitized_build) opt.address_space_bytes = 4ul << 30;
        const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
        EXPECT_FALSE(r.stopped) << c.example;
        EXPECT_EQ(r.status, 1) << c.example << "\n" << r.out;
        if (!test_support::sanitized_build) {
            EXPECT_LT(r.seconds, 1.0) << c.example;
            EXPECT_LT(r.max_rss_kib, 50 * 1024) << c.example;
        }
        EXPECT_LT(r.out.size(), 100u << 10) << c.example;
        const auto last = tail(r.out, 12);
        auto at = last.begin();
        for (const std::string& l : c.lines) {
            at = std::find(at, last.end(), l);
            EXPECT_NE(at, last.end()) << c.example << ": [" << l << "]\n"
                                      << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
            if (at == last.end()) break;
        }
    }
}

} // namespace
