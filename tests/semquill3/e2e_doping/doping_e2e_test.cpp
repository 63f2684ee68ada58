// Runs the built program on inputs with doping functions and impurities: the
// shipped pn-diode example passes both readers, and a doping input that
// numbers its functions 2 and 3 ends the run with its framed message.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class DopingRun : public sq3_run_fixture {
  protected:
    DopingRun() : sq3_run_fixture("e2e_doping_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in");
    }
};

} // namespace

TEST_F(DopingRun, PnDiodeExamplePassesTheDopingAndImpurityReaders) {
    const auto r = run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in").string());
    EXPECT_TRUE(contains(r.out, "\n done read_doping_info\n done read_impurity_info\n")) << r.out;
    // The run goes on to its end.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

TEST_F(DopingRun, DopingFunctionsNumberedTwoAndThreeStop) {
    std::string input = example();
    input = test_support::replaced(input, "doping-function-number = 1", "doping-function-number = 3");
    const auto r = run(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "!--------------------------------------------------------------!\n"
                                "! Got troubles in SUBROUTINE read_doping_info                  !\n"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " Smallest doping function number =            2")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Bigest   doping function number =            3")) << r.out;
    EXPECT_TRUE(has_line(r.out, " total number doping functions   =            2")) << r.out;
    EXPECT_FALSE(contains(r.out, "done read_doping_info"));
}
