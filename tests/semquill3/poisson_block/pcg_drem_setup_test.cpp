// The linear solve of the Poisson Newton step by the preconditioned
// conjugate-gradient package: the Newton steps of one problem share the
// ordering and fill pattern of the first, with the factors, solutions and
// lines of a fresh set-up bit for bit, and a problem of another pattern sets
// up anew.
#include "device23_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"

#include <cmath>
#include <string>

using namespace poisson_test;
namespace rpc = sq3::routines_poisson_class;
namespace p = sq3::poisson;
using sq3::pass_over_mod::jacv;

namespace {

class PcgDremSetUp : public Device23 {
  protected:
    struct solve_result {
        std::vector<double> x, u;
        std::vector<int> ip, ju;
        int info = -1;
        int nzu = 0;         // entries of the factor's pattern
        bool set_up = false; // the package made a full set-up
        std::string out;     // the lines of the solve
    };

    // A 2D device of nx x ny cells of 1 nm with a permittivity varying over
    // the nodes, assembled.
    void device(int nx, int ny) {
        hx = uniform(nx, 1e-9);
        hy = uniform(ny, 1e-9);
        eps_r = [](int, int i, int j, int) { return 1.0 + 0.3 * i + 0.7 * j * j; };
        build(2);
        ASSERT_FALSE(assemble().stopped());
    }

    // J x = b with J = A + diag(jacv), jacv of Newton step `step`.
    static solve_result solve(int step) {
        const int n = g::lengvecv;
        jacv.allocate({n}, 0.0);
        std::vector<double> b(static_cast<std::size_t>(n));
        for (int a = 1; a <= n; ++a) {
            jacv(a) = p::diagv(a) * (0.05 + 0.01 * step + 0.02 * std::sin(0.7 * a * (step + 1)));
            b[static_cast<std::size_t>(a - 1)] = std::cos(0.3 * a) + 0.1 * step;
        }
        solve_result r;
        r.x.assign(static_cast<std::size_t>(n), 0.0);
        int iterations = 500;
        double tolerance = 1e-12;
        const long long before = sq3::mod_pcg::real_branch().setup_id;
        const auto c =
            test_support::run_captured([&] { rpc::pcg_drem(n, r.x, b, 1, iterations, tolerance, r.info); });
        EXPECT_FALSE(c.stopped()) << c.out;
        r.out = c.out;
        const auto& branch = sq3::mod_pcg::real_branch();
        r.set_up = branch.setup_id != before;
        r.u = branch.u;
        r.ip = branch.ip;
        r.ju = branch.ju;
        r.nzu = r.ju[static_cast<std::size_t>(n)] - r.ju[0];
        // The solution solves the system.
        std::vector<double> y(r.x);
        rpc::newt_corr_matvec(1.0, r.x, 0.0, y);
        double res = 0.0, bb = 0.0;
        for (std::size_t a = 0; a < y.size(); ++a) {
            res += (y[a] - b[a]) * (y[a] - b[a]);
            bb += b[a] * b[a];
        }
        EXPECT_LT(std::sqrt(res / bb), 1e-10);
        jacv.deallocate();
        return r;
    }

    // The same solve after the package has forgotten every set-up.
    static solve_result fresh(int step) {
        sq3::mod_pcg::reset();
        return solve(step);
    }

    static void expect_identical(const solve_result& kept, const solve_result& full, const char* what) {
        EXPECT_EQ(kept.info, 0) << what;
        EXPECT_EQ(full.info, 0) << what;
        EXPECT_EQ(kept.ip, full.ip) << what;
        EXPECT_EQ(kept.ju, full.ju) << what;
        // Bit for bit: == on doubles, no tolerance.
        EXPECT_TRUE(kept.u == full.u) << what;
        EXPECT_TRUE(kept.x == full.x) << what;
        // The set-up's own lines too, the line of its path and fill at every
        // solve.
        EXPECT_NE(full.out.find("ILU_r preconditioner: path,maxfil"), std::string::npos) << what;
        EXPECT_EQ(kept.out, full.out) << what;
    }
};

} // namespace

TEST_F(PcgDremSetUp, NewtonStepsOfOneProblemKeepTheSetUp) {
    device(6, 4);
    const auto first = solve(0);
    EXPECT_TRUE(first.set_up);
    EXPECT_EQ(first.info, 0);
    for (int step = 1; step <= 2; ++step) {
        // The second step with the debug lines of the set-up's sizes.
        sq3::system_specific_module::debuglevel = step == 2 ? 3 : 0;
        const auto kept = solve(step);
        EXPECT_FALSE(kept.set_up) << step;
        EXPECT_FALSE(kept.u == first.u) << step; // refactored with the new values
        const auto full = fresh(step);
        EXPECT_TRUE(full.set_up) << step;
        expect_identical(kept, full, "same problem");
        if (step == 2) {
            EXPECT_NE(kept.out.find("ILU_r: nzu,lenju "), std::string::npos) << kept.out;
        }
    }
    sq3::system_specific_module::debuglevel = 0;

    // Another problem with as many unknowns but another pattern.
    const int n = g::lengvecv;
    sq3::mod_deallocate_poisson::deallocate_poisson();
    device(4, 6);
    ASSERT_EQ(g::lengvecv, n);
    const auto other = solve(3);
    EXPECT_TRUE(other.set_up);
    expect_identical(other, fresh(3), "other problem");
    const auto next = solve(4);
    EXPECT_FALSE(next.set_up);
    expect_identical(next, fresh(4), "other problem, next step");

    // Another fill limit is another set-up on the same pattern.
    sq3::control_numeric::fillingfactorilu = 0;
    const auto refill = solve(5);
    EXPECT_TRUE(refill.set_up);
    EXPECT_LT(refill.nzu, next.nzu);
}

// When another caller of the package's real branch has set up its own
// matrix in between, the kept set-up is no longer there: a full one follows.
TEST_F(PcgDremSetUp, ANewSetUpOfTheBranchByAnotherCallerIsNoticed) {
    device(5, 5);
    (void)solve(0);
    const auto ref = fresh(1);
    (void)solve(0);
    // Another system of another pattern through the same branch.
    const std::vector<int> ija = {4, 5, 5, 2};
    const std::vector<double> sa = {2.0, 2.0, 0.0, -1.0};
    std::vector<double> x(2), b = {1.0, 1.0};
    int newpattern = 1, maxit = 10, ierr = 0;
    double tol = 1e-12;
    (void)test_support::run_captured(
        [&] { sq3::mod_pcg::pcgija_real(newpattern, 2, 0, ija, sa, x, b, 10, maxit, tol, ierr); });
    ASSERT_EQ(ierr, 0);
    const auto again = solve(1);
    EXPECT_TRUE(again.set_up);
    expect_identical(again, ref, "after another caller");
}
