// The Poisson Newton of the block-iterative 2 um Si diode on 1 nm cells with
// a residual tolerance of 1e-20, below what the equations' rounding allows
// (the residual of its solves stops between 7e-18 and 7e-17):
// a line search that stalls at a potential whose residual is at that rounding
// floor ends the solve as converged (and nothing else ends it at the floor),
// and the run ends with the current of the coarser and looser runs.
#include "sq3_run_fixture.hpp"

#include "column_rows.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace fs = std::filesystem;
using test_support::numeric_rows;
using test_support::replaced;

namespace {

class PoissonFloor : public sq3_run_fixture {
  protected:
    PoissonFloor() : sq3_run_fixture("e2e_poisson_floor_") {}
};

// The example diode at flow scheme 4 (block-iterative, constant mobility,
// SRH), 1 nm cells, its p contact swept from 0 to 0.6 V in 0.1 V steps.
std::string race_diode() {
    std::string s = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_si_current_1d.in");
    s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
    s = replaced(s, " zero-potential       = yes\n",
                 " current-poisson-method = block-iterative\n nonlinear-poisson-residual = 1d-20\n");
    s = replaced(s, "Auger-recombination = yes", "Auger-recombination = no");
    s = replaced(s, " mobility-out          = yes\n", " IV-curve-out          = yes\n");
    s = replaced(s, " x-nodes        = 1 245 245 1", " x-nodes        = 1 989 989 1");
    return s + "$voltage-sweep\n"
               " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.1d0\n"
               " number-of-steps = 6\n"
               "$end_voltage-sweep\n";
}

// The total current of the p contact in the last row of the I-V file (A/m^2).
double last_total(const fs::path& file) {
    const auto lines = lines_of(read_file(file));
    if (lines.empty()) return 0;
    std::istringstream h(lines[0]);
    std::vector<std::string> header;
    for (std::string w; h >> w;)
        header.push_back(w);
    const auto at = std::find(header.begin(), header.end(), "CUR_TOTAL001[A/m^2]");
    EXPECT_NE(at, header.end()) << lines[0];
    const auto rows = numeric_rows(file);
    if (at == header.end() || rows.empty()) return 0;
    return rows.back().at(static_cast<std::size_t>(at - header.begin()));
}

} // namespace

TEST_F(PoissonFloor, StalledSearchAtTheFloorEndsConverged) {
    const auto r = run(race_diode());
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 30);
    EXPECT_FALSE(contains(r.out, "did NOT converge"));
    // The solver's own warning of the stall, then the line that finds its
    // start at the rounding floor.
    EXPECT_TRUE(contains(r.out, "Warning newton: Spurious convergence (gradient of funcV zero).\n"
                                " Residual at the start of the stalled search = "))
        << r.out;
    EXPECT_TRUE(
        contains(r.out, "residual at the rounding floor of its equations (the line search stalled there)"));
    // The Poisson solves end at the floor only where their search stalls,
    // never on a residual that merely stopped halving (the coupled Newton's
    // end, which would cut the solves short of what the search can reach).
    EXPECT_FALSE(contains(r.out, " Message newton: residual at the rounding floor of its equations.\n"));
    // 10.5175 A/cm^2 at 0.6 V on 2 nm and 0.5 nm cells with a tolerance of 1e-14.
    EXPECT_NEAR(std::abs(last_total(ran_in / "output" / "current" / "IV_characteristics1D.dat")) * 1e-4,
                10.5175, 2e-4 * 10.5175);
}
