// The complex linear solve of the strain services on sparse matrix 1: a
// Hermitian matrix held as its upper triangle and a general matrix held
// in full, each solved and checked against a dense product of the stored
// matrix with the solution.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "strain/strain_services.hpp"

#include <gtest/gtest.h>

#include "sq3_random_store.hpp"

#include <cmath>
#include <complex>
#include <vector>

namespace {

using cd = std::complex<double>;

class StrainComplexSolve : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::sparse_matrix::allocatesparse(1, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

// The dense matrix of a row-indexed store; an upper store is mirrored as
// the Hermitian matrix it stands for.
std::vector<std::vector<cd>> dense(const sq3::sparse_store::record<cd>& m, bool upper) {
    const int n = m.ija[0] - 2;
    std::vector<std::vector<cd>> a(static_cast<std::size_t>(n), std::vector<cd>(static_cast<std::size_t>(n)));
    for (int i = 1; i <= n; ++i) {
        a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(i - 1)] =
            m.sa[static_cast<std::size_t>(i - 1)];
        for (int p = m.ija[static_cast<std::size_t>(i - 1)]; p < m.ija[static_cast<std::size_t>(i)]; ++p) {
            const int j = m.ija[static_cast<std::size_t>(p - 1)];
            const cd v = m.sa[static_cast<std::size_t>(p - 1)];
            a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = v;
            if (upper) a[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] = std::conj(v);
        }
    }
    return a;
}

} // namespace

TEST_F(StrainComplexSolve, HermitianUpperAndGeneralFullStores) {
    const int n = 40;
    const struct {
        bool symmetric;
        unsigned seed;
    } cases[] = {{true, 7}, {false, 8}};
    for (const auto& c : cases) {
        auto store = test_support::random_store<cd>(n, 3, c.symmetric, 6, c.seed);
        // A Hermitian matrix has a real diagonal.
        if (c.symmetric)
            for (int i = 0; i < n; ++i)
                store.sa[static_cast<std::size_t>(i)] = store.sa[static_cast<std::size_t>(i)].real();
        const auto a = dense(store, c.symmetric);
        sq3::sparse_matrix::sparsev(1) = store;
        std::vector<cd> b(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n), cd{});
        for (int i = 0; i < n; ++i)
            b[static_cast<std::size_t>(i)] = cd(std::cos(0.3 * i), std::sin(0.7 * i) - 0.2);
        int maxit = 500, info = -1;
        double tol = 1e-10;
        sq3::strain_services::pcg_drem_c(n, x, b, c.symmetric, maxit, tol, info);
        EXPECT_EQ(info, 0) << c.symmetric;
        EXPECT_LE(tol, 1e-10) << c.symmetric;
        EXPECT_GT(maxit, 0) << c.symmetric;
        // The storage kind is recorded in the spare entry n + 1.
        EXPECT_EQ(sq3::sparse_matrix::sparsev(1).sa[static_cast<std::size_t>(n)],
                  cd(c.symmetric ? 0.0 : 1.0));
        double r2 = 0.0, b2 = 0.0;
        for (int i = 0; i < n; ++i) {
            cd ax = 0.0;
            for (int j = 0; j < n; ++j)
                ax += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                      x[static_cast<std::size_t>(j)];
            r2 += std::norm(ax - b[static_cast<std::size_t>(i)]);
            b2 += std::norm(b[static_cast<std::size_t>(i)]);
        }
        EXPECT_LT(std::sqrt(r2 / b2), 1e-8) << c.symmetric;
    }
}
