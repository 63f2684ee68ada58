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

// With lifetimes: the polar LO-phonon times at 300 K (N + 1 = 1.342,
// E_LO 35.36 meV, eps 12.9 / 10.89). The 2 -> 1 emission time is the
// Froehlich rate of the run's states and mass, 0.703733 ps from a direct
// double sum of the form factor; the 1 -> 2 absorption has the same phonon
// wave number, so its time is longer by (N + 1) / N.
TEST_F(IntrabandRun, LoPhononEmissionAndAbsorptionTimes) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_intersubband_hardwall_1d.in";
    std::string input = read_file(example);
    const std::string flag = " intraband-matrix-elements = yes\n";
    input.replace(input.find(flag), flag.size(), flag + " intraband-lifetime = yes\n");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " static  dielectric constant =   12.899999999999999\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " LO phonon energy =   3.5360000000000003E-002\n")) << r.out;
    const auto z = lines_of(
        read_file(dir / "output" / "Schroedinger_1band" / "intraband_z1D_cb001_qc001_sg001_deg001_dir.dat"));
    const auto down = after(z, " <psi001*|z|psi002>");
    const auto up = after(z, " <psi002*|z|psi001>");
    ASSERT_EQ(down.size(), 5u);
    ASSERT_EQ(up.size(), 5u);
    EXPECT_NEAR(down[4], 0.703733, 2e-4);
    const double n = 1.0 / std::expm1(0.03536 * 1.602176634e-19 / (1.380649e-23 * 300.0));
    EXPECT_NEAR(up[4] / down[4], (n + 1.0) / n, 1e-3);
    const auto life = after(z, "Lifetime        (psi002) = ");
    ASSERT_EQ(life.size(), 1u);
    const auto rate = after(z, "Scattering rate (psi002) = ");
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_NEAR(life[0] * rate[0], 1.0, 1e-6);
    EXPECT_LT(life[0], down[4]);
}
