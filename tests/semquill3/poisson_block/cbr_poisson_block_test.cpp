// The Poisson-block mode of the self-consistent CBR loop on a classical pn
// junction (no quantum cluster, so the predicted charge is the classical
// one): started next to the solution it converges in its first iteration and
// leaves its last iterate in phiv; held back by the Newton step bound it
// reaches its iteration limit and stops.
#include "device1d_fixture.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/cbr_data_files.hpp"
#include "CBR/selfconsistent/selfconsistent_solution.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace poisson_test;
using test_support::run_captured;

namespace {

class CbrPoissonBlock : public Device1D {
  protected:
    // A 2 um pn junction, 1e23 m^-3 on each side, 100 cells; solution holds
    // its classical built-in potential, which phiv holds too.
    void solve_junction() {
        const int ncells = 100;
        x = uniform(2000e-9, ncells);
        cells.assign(static_cast<std::size_t>(ncells), {});
        for (int c = 1; c <= ncells; ++c)
            (c <= ncells / 2 ? cells[static_cast<std::size_t>(c - 1)].acceptors
                             : cells[static_cast<std::size_t>(c - 1)].donors) = 1e23;
        build();
        const auto solved = run_captured([] { sq3::mod_poisson_block::calcbuiltinpotential("cl"); });
        ASSERT_FALSE(solved.stopped()) << solved.message;
        solution.assign(pot::phiv.begin(), pot::phiv.end());
    }
    std::vector<double> solution;
};

} // namespace

TEST_F(CbrPoissonBlock, LastIterateGoesToPhi) {
    solve_junction();
    ASSERT_FALSE(HasFatalFailure());
    for (double& v : pot::phiv)
        v *= 1.0 + 1e-5;
    bool converged = false;
    const auto r = run_captured([&] {
        sq3::mod_poisson_block::definepoissonproblem(false);
        converged = sq3::mod_selfconsistent_solution::getselfconsistentpotential(1, 0);
        sq3::mod_deallocate_poisson::deallocate_poisson();
    });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(converged);
    EXPECT_TRUE(test_support::has_line(r.out, " CBR_Poisson_iteration =            1")) << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, " Schroedinger-Poisson iteration        1 of       20"))
        << r.out;
    EXPECT_EQ(r.out.find("CBR_Poisson_iteration =            2"), std::string::npos);
    double off = 0.0, moved = 0.0;
    for (std::size_t u = 0; u < solution.size(); ++u) {
        off = std::max(off, std::abs(pot::phiv.data()[u] - solution[u]));
        moved = std::max(moved, std::abs(solution[u]) * 1e-5);
    }
    EXPECT_LT(off, 0.01 * moved) << off << " " << moved;
}

// From the second iteration on the loop repeats the CBR solve; here it
// restores a CBR data set without CBR equations, so the charge stays the
// classical one. A step bound of 1e-5 (an input value of the nonlinear
// Poisson solver) lets each Newton iteration move the potential by at most
// 1e-5 times the node count, so every outer iteration changes it by far more
// than the required precision: after 20 iterations the loop says "Maximum
// number of iterations exceeded." and stops as not converged, with its last
// iterate (nearer the solution than the start) in phiv.
TEST_F(CbrPoissonBlock, IterationLimitStopsWithTheLastIterate) {
    solve_junction();
    ASSERT_FALSE(HasFatalFailure());
    for (double& v : pot::phiv)
        v *= 0.5;
    const std::vector<double> start(pot::phiv.begin(), pot::phiv.end());
    // The CBR data set goes to a folder of its own.
    const auto cbr_dir = test_support::fresh_dir("cbr_poisson_block_limit");
    sq3::control_cbr::cbr_directoryc = (cbr_dir / "").string();
    sq3::control_cbr::read_in_cbr_statesl = true;
    sq3::cbr_mod::ballisticcurrentv.allocate({1}, 0.0);
    ASSERT_FALSE(run_captured([] { sq3::calc_cbr_states_mod::save_cbr_data(1); }).stopped());
    sq3::control_numeric::nonlinpoissonstepmax2d = 1e-5;
    const auto r = run_captured([] {
        sq3::mod_poisson_block::definepoissonproblem(false);
        sq3::mod_selfconsistent_solution::getselfconsistentpotential(1, 0);
    });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.message,
              "Error GetSelfConsistentPotential: the CBR-Poisson iteration did not converge within 20 "
              "iterations (bias step 1).");
    EXPECT_TRUE(test_support::has_line(r.out, " CBR_Poisson_iteration =           20")) << r.out;
    const auto last = r.out.rfind(" Schroedinger-Poisson iteration       20 of       20");
    ASSERT_NE(last, std::string::npos) << r.out;
    const auto exceeded = r.out.find("Maximum number of iterations exceeded.");
    EXPECT_GT(exceeded, last);
    EXPECT_EQ(r.out.find("Maximum number of iterations exceeded.", exceeded + 1), std::string::npos);
    double from_start = 0.0, to_solution = 0.0, start_to_solution = 0.0;
    for (std::size_t u = 0; u < solution.size(); ++u) {
        const double v = pot::phiv.data()[u];
        from_start += (v - start[u]) * (v - start[u]);
        to_solution += (v - solution[u]) * (v - solution[u]);
        start_to_solution += (start[u] - solution[u]) * (start[u] - solution[u]);
    }
    EXPECT_GT(from_start, 0.0);
    EXPECT_LT(to_solution, start_to_solution);
    std::filesystem::remove_all(cbr_dir);
}
