// Counts that give a run nothing to do, or give a solve no iteration, are
// taken as given: runs of the built program on shipped examples with one
// count changed. Before, each was refused at its line.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AcceptedCounts : public sq3_run_fixture {
  protected:
    AcceptedCounts() : sq3_run_fixture("e2e_accepted_counts_") {}
};

} // namespace

// No Monte Carlo field step: the run says so when it reads the count, makes
// its tables and ends normally without a mobility file. A linear solver of
// the coupled current-Poisson Newton with no iteration, or a negative count,
// returns no step: every bias step then ends unconverged and the run says so
// and fails, for either solver; it neither crashes nor reports a result.
TEST_F(AcceptedCounts, CountsWithoutWorkRunAndSayWhatTheyGive) {
    const std::string block_iterative = " current-poisson-method = block-iterative\n";
    const auto coupled = [&](const std::string& lines) {
        return " current-poisson-method = couple-all-true\n" + lines;
    };
    const std::string not_converged =
        " Warning main: Number of bias steps whose current-Poisson iteration did NOT converge =            3";
    const struct {
        const char* example;
        std::string from, to;
        int status;
        std::vector<std::string> lines;  // printed, in this order
        std::vector<const char*> absent; // files below output/
    } rows[] = {
        {"mc_holes_gaas_qw_1d.in",
         " number-of-electric-field-steps           = 1",
         " number-of-electric-field-steps           = 0",
         0,
         {" Note: number-of-electric-field-steps = 0: no electric-field step runs and no mobility file is "
          "written.",
          " niterfield       =            0"},
         {"MonteCarlo/mobility10.dat", "MonteCarlo/mobility11.dat"}},
        {"pn_junction_si_current_2d.in",
         block_iterative,
         coupled(" current-poisson-lin-eq-solv-iterations = 0\n"),
         1,
         {" Current-Poisson equation in 2D set via input file:           0",
          " Warning newton_corr_coupled: CurrentPoissonLinEqSolv = BiCGSTAB", not_converged},
         {}},
        {"pn_junction_si_current_2d.in",
         block_iterative,
         coupled(" current-poisson-lin-eq-solv-iterations = -5\n"),
         1,
         {" Current-Poisson equation in 2D set via input file:          -5",
          " Warning newton_corr_coupled: CurrentPoissonLinEqSolv = BiCGSTAB", not_converged},
         {}},
        {"pn_junction_si_current_2d.in",
         block_iterative,
         " current-poisson-method = couple-all-false\n current-poisson-lin-eq-solv = PCG_Drem\n"
         " current-poisson-lin-eq-solv-iterations = 0\n",
         1,
         {" Current-Poisson equation in 2D set via input file:           0",
          " Warning newton: Spurious convergence (gradient of funcV zero).", not_converged},
         {}},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(std::string(c.example) + ": " + c.to);
        fs::remove_all(dir / "output");
        const auto r = run(test_support::replaced(
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example), c.from, c.to));
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.status, c.status) << r.out;
        const auto lines = lines_of(r.out);
        auto at = lines.begin();
        for (const std::string& l : c.lines) {
            at = std::find(at, lines.end(), l);
            ASSERT_NE(at, lines.end()) << "no line '" << l << "' in order in\n" << r.out;
        }
        for (const char* name : c.absent)
            EXPECT_FALSE(fs::exists(dir / "output" / name)) << name;
    }
}
