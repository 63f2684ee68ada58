// Runs the built program on the well example with bound-state sets
// (10 nm GaAs in Al(0.3)Ga(0.7)As at 300 K, sets on the well) and its
// electric-field sweep of 3 steps: every step writes the squared overlap of
// the lowest bound electron and heavy hole, |<e1|hh1>|^2 = 0.98401 for the
// finite-well envelopes, and a Stark row at the field 0.05 V / 10 nm =
// 50 kV/cm with the transition energy e1 - hh1 = 1.461125 eV (flow-scheme 2
// at zero potential leaves the swept field out of the band edges, so the
// rows agree). Without a sweep the Stark file is not written.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class StarkOverlapRun : public sq3_run_fixture {
  protected:
    StarkOverlapRun() : sq3_run_fixture("e2e_stark_") {}
    std::string example() const {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_stark_1d.in");
    }
    const std::string tail = "_qc001_sgel001_sghl001_degel001_deghl001.dat";
    fs::path out() const { return dir / "output" / "Schroedinger_1band"; }
};

TEST_F(StarkOverlapRun, OneStarkRowAndOverlapPerSweepStep) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> fields; // the swept field of every step, kV/cm
    const std::string label = "       electric-field-strength = ";
    for (const auto& l : lines_of(r.out))
        if (l.rfind(label, 0) == 0) fields.push_back(std::stod(l.substr(label.size())));
    EXPECT_EQ(fields, (std::vector<double>{0.0, 50.0, 100.0}));

    const auto stark = lines_of(read_file(out() / ("stark_effect" + tail)));
    ASSERT_EQ(stark.size(), 4u);
    EXPECT_EQ(test_support::words_of(stark[0]), (std::vector<std::string>{"E_field", "el001-hl001"}));
    for (std::size_t k = 1; k < 4; ++k) {
        const auto v = test_support::numbers_of(stark[k]);
        ASSERT_EQ(v.size(), 4u) << stark[k];
        EXPECT_NEAR(v[0], 50.0, 1e-9);
        EXPECT_NEAR(v[1], 1.461125, 1e-6);
        EXPECT_NEAR(v[1], v[2] - v[3], 1e-7); // E_el - E_hl to the 8 digits of the row
        EXPECT_GT(v[2], 0.0);
        EXPECT_LT(v[3], 0.0);
    }

    const auto overlap = lines_of(read_file(out() / ("matrix_o" + tail)));
    ASSERT_EQ(overlap.size(), 4u);
    EXPECT_EQ(test_support::words_of(overlap[0]), (std::vector<std::string>{"E_field", "el001-hl001"}));
    for (std::size_t k = 1; k < 4; ++k) {
        const auto v = test_support::numbers_of(overlap[k]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0], 50.0, 1e-9);
        EXPECT_NEAR(v[1], 0.98401, 2e-4);
    }
}

TEST_F(StarkOverlapRun, WithoutSweepOnlyTheOverlapIsWritten) {
    std::string input = example();
    input.erase(input.find("$electric-field"));
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(read_file(out() / ("matrix_o" + tail)));
    ASSERT_EQ(rows.size(), 2u);
    const auto v = test_support::numbers_of(rows[1]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[1], 0.98401, 2e-4);
    EXPECT_FALSE(fs::exists(out() / ("stark_effect" + tail)));
}

} // namespace
