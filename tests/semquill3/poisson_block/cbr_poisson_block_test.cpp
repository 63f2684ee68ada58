// The Poisson-block mode of the self-consistent CBR loop on a classical pn
// junction (no quantum cluster, so the predicted charge is the classical
// one): started next to the solution it converges in its first iteration and
// leaves its last iterate in phiv.
#include "device1d_fixture.hpp"

#include "CBR/selfconsistent/selfconsistent_solution.hpp"

#include <algorithm>
#include <cmath>

using namespace poisson_test;
using test_support::run_captured;

namespace {

class CbrPoissonBlock : public Device1D {};

} // namespace

TEST_F(CbrPoissonBlock, LastIterateGoesToPhi) {
    const int ncells = 100;
    x = uniform(2000e-9, ncells);
    cells.assign(static_cast<std::size_t>(ncells), {});
    for (int c = 1; c <= ncells; ++c)
        (c <= ncells / 2 ? cells[static_cast<std::size_t>(c - 1)].acceptors
                         : cells[static_cast<std::size_t>(c - 1)].donors) = 1e23;
    build();
    const auto solved = run_captured([] { sq3::mod_poisson_block::calcbuiltinpotential("cl"); });
    ASSERT_FALSE(solved.stopped()) << solved.message;
    const std::vector<double> solution(pot::phiv.begin(), pot::phiv.end());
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
