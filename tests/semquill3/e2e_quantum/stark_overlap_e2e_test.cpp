// Runs the built program on the well example with bound-state sets
// (10 nm GaAs in Al(0.3)Ga(0.7)As, sets on the well): without a sweep the
// run writes the squared overlap of the lowest bound electron and heavy
// hole, |<e1|hh1>|^2 = 0.98401 for the finite-well envelopes, at the field
// 0.05 V / 10 nm = 50 kV/cm; the Stark file belongs to sweeps only.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class StarkOverlapRun : public sq3_run_fixture {
  protected:
    StarkOverlapRun() : sq3_run_fixture("e2e_stark_") {}
};

TEST_F(StarkOverlapRun, OverlapOfTheLowestBoundPair) {
    const auto r = run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_stark_1d.in").string());
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path out = dir / "output" / "Schroedinger_1band";
    const std::string tail = "_qc001_sgel001_sghl001_degel001_deghl001.dat";
    const auto rows = lines_of(read_file(out / ("matrix_o" + tail)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(test_support::words_of(rows[0]), (std::vector<std::string>{"E_field", "el001-hl001"}));
    const auto v = test_support::numbers_of(rows[1]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 50.0, 1e-9);
    EXPECT_NEAR(v[1], 0.98401, 2e-4);
    EXPECT_FALSE(fs::exists(out / ("stark_effect" + tail)));
}

} // namespace
