// Runs the hard-wall intersubband example: 99 nodes of 0.1 nm between the
// walls at 20 and 30 nm, ten electron states. The 1 -> 2 dipole is that of
// the infinite well, 16 L / (9 pi^2) with L = 10 nm, and the oscillator
// strength follows from it with the discrete levels.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

class IntrabandRun : public sq3_run_fixture {
  protected:
    IntrabandRun() : sq3_run_fixture("e2e_intraband_") {}
};

std::vector<double> after(const std::vector<std::string>& lines, const std::string& label) {
    for (const auto& l : lines)
        if (l.starts_with(label)) return numbers_of(l.substr(label.size()));
    ADD_FAILURE() << "no line " << label;
    return {};
}

} // namespace

TEST_F(IntrabandRun, HardWallDipoleOverlapAndSumRule) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_intersubband_hardwall_1d.in";
    const auto r = run(read_file(example));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " Print out matrix element: z\n Print out matrix element: pz\n"
                                " Print out matrix element: o\n"))
        << r.out;
    const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
    const std::string tail = "1D_cb001_qc001_sg001_deg001_dir.dat";
    const auto z = lines_of(read_file(sg_dir / ("intraband_z" + tail)));
    const auto v = after(z, " <psi002*|z|psi001>");
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], 16.0 * 100.0 / (9.0 * std::numbers::pi * std::numbers::pi), 0.002);
    EXPECT_NEAR(v[1], 0.9603, 2e-4);
    EXPECT_NEAR(v[2], 0.1683025, 1e-6);
    EXPECT_NEAR(v[3], 0.067, 1e-4);
    EXPECT_EQ(after(z, " <psi003*|z|psi001>").size(), 1u);
    // Ten of the well's states; the complete sum is 1.
    const auto sum = after(z, "Sum rule of oscillator strength: f_j,001 = ");
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_NEAR(sum[0], 0.9987, 3e-4);
    // The solver normalises with half cells at the two end nodes, the
    // overlap weighs every node with a whole cell: psi_1(1)^2 h = 2e-5 more.
    const auto o = after(lines_of(read_file(sg_dir / ("intraband_o" + tail))), " <psi001*|psi001>");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0], 1.0, 3e-5);
    EXPECT_TRUE(fs::exists(sg_dir / "intraband_pz1D_cb001_qc001_sg001_deg001_dir_2Dplot.dat"));
}
