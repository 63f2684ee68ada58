// Runs the built program on the one-dimensional quantum-well example with
// its barrier made an alloy: the alloy profiles are read after the material
// records and before the doping input, and a ternary without a profile
// stops the run.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class AlloyRun : public sq3_run_fixture {
  protected:
    AlloyRun() : sq3_run_fixture("e2e_alloy_") {}

    // The example with the progress lines and Al(x)Ga(1-x)As as barrier;
    // `profiles` is put in front of the materials.
    std::string example(const std::string& profiles) const {
        std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_well_1d.in");
        const std::string debug = "debug-level                = 0";
        auto p = in.find(debug);
        EXPECT_NE(p, std::string::npos);
        in.replace(p, debug.size(), "debug-level                = 3");
        const std::string barrier = "material-name = AlAs ";
        p = in.find(barrier);
        EXPECT_NE(p, std::string::npos);
        in.replace(p, barrier.size(), "material-name = Al(x)Ga(1-x)As  alloy-function = constant ");
        p = in.find("$material");
        in.insert(p, profiles);
        return in;
    }
};

} // namespace

TEST_F(AlloyRun, ProfilesAreReadBeforeTheDoping) {
    const auto r =
        run(example("$alloy-function\n material-number = 1  function-name = constant  xalloy = 0.3d0\n"
                    "$end_alloy-function\n"));
    EXPECT_NE(
        r.out.find("\n done alloc_mat_models\n done read_zb_binary_models\n done read_zb_ternary_models\n"
                   " done read_wz_binary_models\n done read_wz_ternary_models\n"
                   " done normalize_principal_axes\n done read_alloy_info\n done read_doping_info\n"),
        std::string::npos)
        << r.out;
    // The input goes on, and the run to its end.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

TEST_F(AlloyRun, ATernaryWithoutProfileStops) {
    const auto r = run(example(""));
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{" Missing input for material no. 1", " keyword  : $alloy-function",
                                        " specifier: material-number"}))
        << r.out;
    EXPECT_EQ(r.out.find("done read_alloy_info"), std::string::npos);
}

TEST_F(AlloyRun, AlloySweepLabelsItsStepsAndTabulatesTheContent) {
    // The GaAs well between Al(x)Ga(1-x)As barriers, x = 0.30, 0.35, 0.40.
    std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in");
    in = test_support::replaced(in, "xalloy = 0.3d0",
                                "xalloy = 0.3d0  alloy-sweep-active = yes  alloy-sweep-step-size = 0.05d0"
                                "  alloy-sweep-number-of-steps = 2");
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out;
    for (int step = 0; step <= 2; ++step)
        EXPECT_TRUE(has_line(r.out, " Outer sweep: OuterSweepStep =       " + std::to_string(step) +
                                        " (alloy sweep)"))
            << step;

    // Each step writes its own eigenvalue list, and the sweep table holds
    // one line per step: the content, then the same eigenvalues.
    const fs::path sg = dir / "output" / "Schroedinger_1band";
    const auto table = lines_of(read_file(sg / "alloy_ev1D_cb001_qc001_sg001_deg001_dir.dat"));
    ASSERT_EQ(table.size(), 3u);
    double last_e1 = 0;
    for (int step = 0; step <= 2; ++step) {
        SCOPED_TRACE(step);
        const auto row = test_support::numbers_of(table[static_cast<std::size_t>(step)]);
        ASSERT_EQ(row.size(), 4u);
        EXPECT_NEAR(row[0], 0.30 + 0.05 * step, 1e-9);
        const auto ev = lines_of(
            read_file(sg / ("ev1D_cb001_ind00" + std::to_string(step) + "_qc001_sg001_deg001_dir.dat")));
        ASSERT_EQ(ev.size(), 4u);
        for (std::size_t n = 1; n <= 3; ++n)
            EXPECT_NEAR(row[n], test_support::numbers_of(ev[n])[1], 1e-6);
        // Higher barriers confine the states more strongly.
        EXPECT_GT(row[1], last_e1);
        last_e1 = row[1];
    }
}
