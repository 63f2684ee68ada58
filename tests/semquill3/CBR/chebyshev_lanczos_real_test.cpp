// The Chebyshev-filtered Lanczos solver on the tridiagonal chain (2, -1) of
// n points, whose eigenvalues 2 - 2 cos(k pi / (n + 1)) are known: the
// lowest are found through the filter as Rayleigh quotients of A; the limit
// of n / 2 pairs and the basis size.
#include "CBR/chebyshev_lanczos_real.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ea = sq3::mod_eigensolver_real_arpack2;
using test_support::run_captured;

namespace {

// Applies the matrix to x without storing it: the unnamed arguments are ignored and the entries 2
// and -1 sit in the loop. For n = 3, x = (1, 1, 1) gives y = (1, 0, 1).
void chain(int n, std::span<const double>, std::span<const double> x, int, std::span<double> y) {
    for (int i = 1; i <= n; ++i) {
        double v = 2.0 * sq3::at1(x, i);
        // The end points have one neighbour only; without the two guards, at1 would index x at 0
        // and at n + 1.
        if (i > 1) v -= sq3::at1(x, i - 1);
        if (i < n) v -= sq3::at1(x, i + 1);
        sq3::at1(y, i) = v;
    }
}

TEST(ChebyshevArnoldi, FindsTheLowestStatesThroughTheFilter) {
    cbr_test::scratch work;
    const int n = 200, nev = 10;
    std::vector<double> ev(nev);
    sq3::array2<double> z({n, nev});
    int nconv = 0;
    const auto r = run_captured([&] {
        // The whole spectrum lies between 0 and 4, and the tenth eigenvalue is about 0.0244, well
        // below the 0.3 passed here.
        ea::eigensolver_real_arpack2(0, n, true, "LM", nev, 1e-14, 3000, 0.0, 1, nconv, ev, z, {}, chain, 8,
                                     0.3, 4.0);
    });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(test_support::contains(r.out, "basis space used:          30")) << r.out;
    ASSERT_EQ(nconv, nev) << r.out;
    // Sorted in a copy, so the comparison with the ascending formula does not depend on the order
    // in which the solver returns the pairs.
    std::vector<double> got(ev);
    std::sort(got.begin(), got.end());
    for (int k = 1; k <= nev; ++k)
        EXPECT_NEAR(got[static_cast<std::size_t>(k - 1)], 2 - 2 * std::cos(k * std::numbers::pi / (n + 1)),
                    1e-10)
            << k;
}

TEST(ChebyshevArnoldi, HalfTheDimensionIsTheLimit) {
    cbr_test::scratch work;
    const int n = 64;
    // Room for 33 pairs, one above the limit of 64 / 2 = 32, so that the refused request also
    // comes with buffers of matching size.
    std::vector<double> ev(33);
    sq3::array2<double> z({n, 33});
    int nconv = 0;
    const auto solve = [&](int nev) {
        return run_captured([&] {
            ea::eigensolver_real_arpack2(0, n, true, "LM", nev, 1e-12, 3000, 0.0, 1, nconv, ev, z, {}, chain,
                                         0, 0.0, 1.0);
        });
    };
    const auto ok = solve(32);
    EXPECT_FALSE(ok.stopped()) << ok.out << ok.message;
    const auto over = solve(33);
    EXPECT_TRUE(over.stopped());
    EXPECT_TRUE(test_support::contains(over.out, "reset max_eigval to           32")) << over.out;
    struct row {
        int nev, ncv;
    };
    // The rows fit the larger of 30 and 2 nev, with the change just above nev = 15.
    for (const auto [nev, ncv] : {row{14, 30}, row{15, 30}, row{16, 32}})
        EXPECT_EQ(ea::basis_size(nev), ncv) << nev;
}

} // namespace
