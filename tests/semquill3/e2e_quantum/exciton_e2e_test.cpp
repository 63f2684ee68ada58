// Runs the built program on the quantum-well exciton example (10 nm GaAs
// between Al(0.3)Ga(0.7)As barriers, single-band electrons and heavy holes):
// the bulk reference of GaAs (m_e 0.067, m_hh 0.3497, eps 12.9), and the
// variational scan whose minimum, computed independently on the finite-well
// e1 and hh1 envelopes, is -9.321 meV at 10.778 nm; a well exciton lies
// between the bulk (1 E_B) and the strictly 2D (4 E_B) limits.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

// The first number after `label` in the text (NaN when the label is absent).
double value_after(const std::string& text, const std::string& label) {
    const auto p = text.find(label);
    if (p == std::string::npos) return std::nan("");
    return std::stod(text.substr(p + label.size()));
}

class ExcitonRun : public sq3_run_fixture {
  protected:
    ExcitonRun() : sq3_run_fixture("e2e_exciton_") {}

    // The example with `from` replaced by `to` in its text.
    test_support::run_result run_edited(const std::string& from = "", const std::string& to = "") {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_exciton_1d.in");
        if (!from.empty()) {
            const auto p = input.find(from);
            EXPECT_NE(p, std::string::npos) << from;
            input.replace(p, from.size(), to);
        }
        return run(input);
    }
    std::string table() const {
        return read_file(dir / "output" / "Schroedinger_1band" / "exciton_energy1D_sg.dat");
    }
};

TEST_F(ExcitonRun, WellExcitonLiesBetweenBulkAndTwoDimensionalLimits) {
    const auto r = run_edited();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Calculating exciton binding energy..."));
    EXPECT_NEAR(value_after(r.out, "Bulk Bohr radius of 3D exciton     = "), 12.141, 1e-3);
    EXPECT_NEAR(value_after(r.out, "Bulk 3D exciton energy             = "), -4.597, 1e-3);
    EXPECT_FALSE(contains(r.out, "Are you sure about this value?"));

    const auto rows = lines_of(table());
    const auto head = std::find(rows.begin(), rows.end(), " Calculated lambda and exciton energy:");
    ASSERT_NE(head, rows.end());
    ASSERT_NE(head + 1, rows.end());
    const auto v = test_support::numbers_of(*(head + 1));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 10.778, 0.01);
    EXPECT_NEAR(v[1], -9.321, 0.03);
    EXPECT_GT(v[2], 1.0);
    EXPECT_LT(v[2], 4.0);
    EXPECT_NEAR(v[2], 2.03, 0.005);
}

// A coarse resolution warns once per lambda; a start at the minimum finds
// the rise at the second lambda and says the result is not reliable.
TEST_F(ExcitonRun, WarningsOfResolutionAndOfTooFewSteps) {
    const auto coarse = run_edited("exciton-residual     = 1d-4", "exciton-residual     = 2d-4");
    ASSERT_EQ(coarse.status, 0) << coarse.err;
    const auto lambdas = count_of(coarse.out, "=> lambda        = ");
    EXPECT_GT(lambdas, 2u);
    EXPECT_EQ(count_of(coarse.out, "   Are you sure about this value? 1d-4 < resolution < 1d-6"), lambdas);
    EXPECT_EQ(count_of(coarse.out, "WARNING: I think"), 0u);

    const auto early =
        run_edited("exciton-residual     = 1d-4", "exciton-residual     = 1d-4\n exciton-lambda = 10.78d0\n"
                                                  " exciton-lambda-step-length = 0.5d0");
    ASSERT_EQ(early.status, 0) << early.err;
    EXPECT_EQ(count_of(early.out, "=> lambda        = "), 2u);
    EXPECT_TRUE(contains(early.out, "WARNING: I think that the calculated exciton energy is not reliable."));
    EXPECT_TRUE(contains(early.out, "         I only used two iterations."));
    EXPECT_TRUE(contains(table(), " Calculated lambda and exciton energy:"));
}

TEST_F(ExcitonRun, StateNumberBeyondTheStoredStatesStopsNamingBoth) {
    const auto r = run_edited("exciton-residual     = 1d-4",
                              "exciton-residual     = 1d-4\n exciton-hole-state-number = 3");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.err, "Error CalculateExciton1D: exciton-hole-state-number = 3 exceeds the 2 hole "
                                "states computed."))
        << r.err;
}

} // namespace
