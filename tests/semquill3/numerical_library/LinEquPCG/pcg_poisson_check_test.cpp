// Physics check of the preconditioned CG package: the Dirichlet Poisson
// problem -Laplace u = 3 pi^2 u on the unit cube with u = sin(pi x) sin(pi y)
// sin(pi z), discretised by the 7-point stencil. The discrete solution must
// match u within the O(h^2) discretisation error and the discrete solution
// of the reverse-communication CG within the solvers' tolerances.
#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/LinEquPCG/ija2ja.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/templates/cg_templates.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"

#include "pcg_test_matrices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace sq3;
using namespace pcg_test;

TEST(PcgPoissonCheck, SineModeOfTheUnitCube) {
    run_state::reset_all();
    // 100^3 nodes; the checked build (bounds checks and sanitizers) takes 40^3,
    // whose discretisation error (about 5e-4) is still below the bound.
    const int nodes = bounds::checked ? 40 : 100;
    auto m = laplacian(nodes, nodes, nodes, false, 0.0);
    const int n = m.n;
    const double h = 1.0 / (nodes + 1), pi = std::numbers::pi;
    std::vector<double> exact(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    for (int k = 1; k <= nodes; ++k)
        for (int j = 1; j <= nodes; ++j)
            for (int i = 1; i <= nodes; ++i) {
                const auto p = static_cast<std::size_t>(((k - 1) * nodes + j - 1) * nodes + i - 1);
                exact[p] = std::sin(pi * i * h) * std::sin(pi * j * h) * std::sin(pi * k * h);
                b[p] = h * h * 3.0 * pi * pi * exact[p];
            }
    // The package.
    std::vector<double> x(static_cast<std::size_t>(n)), r = b;
    int newpattern = 1, maxit = 2000, ierr = -1;
    double tol = 1e-12;
    {
        out::capture cap;
        mod_pcg::pcgija_real(newpattern, n, 0, m.ija, m.sa, x, r, 10, maxit, tol, ierr);
    }
    ASSERT_EQ(ierr, 0);
    double err = 0.0;
    for (int p = 0; p < n; ++p)
        err = std::max(err, std::abs(x[static_cast<std::size_t>(p)] - exact[static_cast<std::size_t>(p)]));
    EXPECT_LT(err, 1e-3); // max |u| is 1 within h^2
    EXPECT_GT(err, 1e-6); // and the discretisation error is really there

    // The reverse-communication CG with a diagonal preconditioner.
    std::vector<int> ja(m.ija.size());
    std::vector<double> a(m.sa.size());
    int lenja = 0, lena = 0;
    mod_ija2ja::ija2ja(n, m.ija, ja, lenja);
    mod_ija2ja::sa2a_r(n, m.ija, m.sa, ja, a, lena, ierr);
    std::vector<double> ax(static_cast<std::size_t>(n));
    const auto matvec = [&](double s1, std::span<const double> v, double s2, std::span<double> y) {
        mod_amult::amult_r(0, n, ja, a, v, ax);
        for (std::size_t p = 0; p < y.size(); ++p)
            y[p] = s1 * ax[p] + (s2 == 0.0 ? 0.0 : s2 * y[p]);
    };
    const auto psolve = [](std::span<double> v, std::span<const double> w) {
        for (std::size_t p = 0; p < v.size(); ++p)
            v[p] = w[p] / 6.0;
    };
    std::vector<double> xc(static_cast<std::size_t>(n), 0.0);
    int iter = 5000, info = -1;
    double resid = 1e-12;
    cg_templates::cg(n, xc, iter, resid, info, b, matvec, psolve);
    ASSERT_EQ(info, 0);
    double diff = 0.0;
    for (int p = 0; p < n; ++p)
        diff = std::max(diff, std::abs(x[static_cast<std::size_t>(p)] - xc[static_cast<std::size_t>(p)]));
    EXPECT_LT(diff, 1e-8);
}

} // namespace
