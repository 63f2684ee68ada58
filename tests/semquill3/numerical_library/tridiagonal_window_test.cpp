// A window of eigenpairs of a symmetric tridiagonal matrix, by the fast
// pairs or, for the spectra those decline, by LAPACK's driver: both paths
// against the dense symmetric solve of the same matrix.
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/tridiagonal_window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace tw = sq3::tridiagonal_window;

struct matrix {
    std::vector<double> d, e; // e(n) is not part of the matrix
    int n() const { return static_cast<int>(d.size()); }
};

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// A rough potential with mass steps: no two eigenvalues come close.
matrix rough(int n) {
    matrix t;
    for (int i = 1; i <= n; ++i) {
        const double c = i < n / 2 ? 14.0 : 9.0;
        t.d.push_back(2 * c + 0.3 * std::sin(0.71 * i) + (i > n / 3 && i < 2 * n / 3 ? 0.0 : 0.5));
        t.e.push_back(-c);
    }
    return t;
}

// Two copies of the discrete Laplacian joined by one coupling `link`:
// without it every eigenvalue comes twice, with a tiny one the pairs split
// by far less than the fast pairs can tell apart.
matrix two_laplacians(int half, double link) {
    matrix t{std::vector<double>(at(2 * half), 2.0), std::vector<double>(at(2 * half), -1.0)};
    t.e[at(half - 1)] = -link;
    return t;
}

std::vector<double> dense_eigenvalues(const matrix& t) {
    const int n = t.n();
    std::vector<double> a(at(n) * at(n), 0.0), w(at(n));
    for (int i = 1; i <= n; ++i) {
        a[at(i - 1) * at(n) + at(i - 1)] = t.d[at(i - 1)];
        if (i < n) a[at(i) * at(n) + at(i - 1)] = t.e[at(i - 1)];
    }
    EXPECT_EQ(LAPACKE_dsyev(LAPACK_COL_MAJOR, 'N', 'U', n, a.data(), n, w.data()), 0);
    return w;
}

TEST(TridiagonalWindow, BothPathsAgreeWithTheDenseSolve) {
    struct case_ {
        std::string what;
        matrix t;
        int il, iu;
        bool driver; // the pairs decline the spectrum
    };
    const std::vector<case_> cases{{"separated, lowest", rough(400), 1, 6, false},
                                   {"separated, highest", rough(400), 395, 400, false},
                                   {"separated, inside", rough(400), 150, 153, false},
                                   {"degenerate blocks", two_laplacians(30, 0.0), 1, 6, true},
                                   {"nearly degenerate", two_laplacians(30, 1e-12), 1, 4, true}};
    for (const case_& c : cases) {
        const int n = c.t.n(), m = c.iu - c.il + 1;
        const std::vector<double> reference = dense_eigenvalues(c.t);
        double norm = 0; // the largest row sum bounds |T|
        for (int i = 1; i <= n; ++i)
            norm = std::max(norm, std::abs(c.t.d[at(i - 1)]) + (i > 1 ? std::abs(c.t.e[at(i - 2)]) : 0.0) +
                                      (i < n ? std::abs(c.t.e[at(i - 1)]) : 0.0));
        matrix work = c.t; // the solve may overwrite d and e
        std::vector<double> w(at(n)), z(at(n) * at(m));
        tw::workspace ws;
        int found = -1;
        ASSERT_EQ(tw::solve(work.d, work.e, c.il, c.iu, w, z.data(), n, ws, found), 0) << c.what;
        ASSERT_EQ(found, m) << c.what;
        EXPECT_EQ(ws.driver_used, c.driver) << c.what;
        for (int j = 1; j <= m; ++j) {
            const double lambda = w[at(j - 1)];
            EXPECT_NEAR(lambda, reference[at(c.il + j - 2)], 1e-12 * norm) << c.what << " pair " << j;
            if (j > 1) {
                EXPECT_LE(w[at(j - 2)], lambda) << c.what;
            }
            // Residual |T v - lambda v| and orthonormality: the vectors of a
            // repeated eigenvalue are fixed only up to a rotation.
            const double* v = z.data() + at(n) * at(j - 1);
            double residual = 0;
            for (int i = 1; i <= n; ++i) {
                double r = (c.t.d[at(i - 1)] - lambda) * v[at(i - 1)];
                if (i > 1) r += c.t.e[at(i - 2)] * v[at(i - 2)];
                if (i < n) r += c.t.e[at(i - 1)] * v[at(i)];
                residual = std::max(residual, std::abs(r));
            }
            EXPECT_LT(residual, 1e-11 * norm) << c.what << " pair " << j;
            for (int k = 1; k <= j; ++k) {
                const double* u = z.data() + at(n) * at(k - 1);
                double s = 0;
                for (int i = 1; i <= n; ++i)
                    s += u[at(i - 1)] * v[at(i - 1)];
                EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-11) << c.what << " pairs " << j << ", " << k;
            }
        }
    }
}

TEST(TridiagonalWindow, AnEmptyWindowFindsNothing) {
    matrix t = rough(20);
    std::vector<double> w(20, 7.0), z(20, 7.0);
    tw::workspace ws;
    int found = -1;
    EXPECT_EQ(tw::solve(t.d, t.e, 5, 4, w, z.data(), 20, ws, found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(w[0], 7.0); // nothing written
}

} // namespace
