// Flow scheme 18 reaches the self-consistent CBR of the built-in double-gate
// transistor from the input: the example's four leads pass the CBR checks and
// the device set-up runs; with three leads the run stops at the start of the
// double-gate CBR naming the count, since the gate needs leads 3 and 4.
// (A whole self-consistent run takes many minutes; the benchmark runs it.)
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "text_edit.hpp"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

class CbrDgfetRun : public sq3_run_fixture {
  protected:
    CbrDgfetRun() : sq3_run_fixture("e2e_cbr_dgfet_") {}
};

} // namespace

TEST_F(CbrDgfetRun, ThreeLeadsStopAtTheStart) {
    std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cbr_dgfet_2d.in");
    for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {" num-leads             = 4", " num-leads             = 3"},
             {" lead-qr-numbers       = 2 3 4 5", " lead-qr-numbers       = 2 3 4"},
             {" propagation-direction = 1 2 1 2", " propagation-direction = 1 2 1"},
             {" num-modes-per-lead    = 10 10 10 10", " num-modes-per-lead    = 10 10 10"}})
        in = replaced(in, from, to);
    const auto r = run(in);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("STOP Error CBR_DGFET: num-leads = 3, but the double-gate device needs 4 leads"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("CBR: number of points in x direction"), std::string::npos);
}
