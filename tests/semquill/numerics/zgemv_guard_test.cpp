// The complex matrix-vector product of the linear-algebra library must not
// read past its vector: the library's no-transpose kernel does when the row
// count is 2 modulo 4, and inside zheev that read leaves the workspace. Each
// vector here ends at an inaccessible page, so such a read ends the test.
#include <gtest/gtest.h>

#include <complex>
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <lapacke.h>

#include "guard_page.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

using cplx = std::complex<double>;

extern "C" void zgemv_(const char*, const int*, const int*, const cplx*, const cplx*, const int*, const cplx*,
                       const int*, const cplx*, cplx*, const int*, std::size_t);

TEST(ZgemvGuard, NoTransposeProductReadsNothingPastItsVector) {
    struct row {
        int m, n, incx;
    };
    for (const auto [m, n, incx] : {row{2, 3, 1}, row{6, 5, 1}, row{2, 4, 7}, row{10, 3, -2}, row{4, 4, 1}}) {
        const int lda = m + 1;
        std::vector<cplx> a(static_cast<std::size_t>(lda * n));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i)
                a[static_cast<std::size_t>(j * lda + i)] = cplx(i + 1, j - i);
        const int step = incx > 0 ? incx : -incx;
        test_support::guarded_array<cplx> x(static_cast<std::size_t>((n - 1) * step + 1));
        for (int k = 0; k < (n - 1) * step + 1; ++k)
            x[static_cast<std::size_t>(k)] = cplx(0.5 * k, 1.0 - k);
        std::vector<cplx> y(static_cast<std::size_t>(m), cplx(1, 1));
        const cplx alpha(2, -1), beta(0.5, 0);
        const int one = 1;
        zgemv_("N", &m, &n, &alpha, a.data(), &lda, x.data(), &incx, &beta, y.data(), &one, 1);
        for (int i = 0; i < m; ++i) {
            cplx sum = 0;
            for (int j = 0; j < n; ++j) {
                // Element j of x: backwards from the last stored one for a negative stride.
                const int at = incx > 0 ? j * incx : (n - 1 - j) * step;
                sum += a[static_cast<std::size_t>(j * lda + i)] * x[static_cast<std::size_t>(at)];
            }
            const cplx expected = alpha * sum + beta * cplx(1, 1);
            EXPECT_NEAR(std::abs(y[static_cast<std::size_t>(i)] - expected), 0.0, 1e-12)
                << "m " << m << " n " << n << " incx " << incx << " row " << i;
        }
    }
}

TEST(ZgemvGuard, HermitianEigenvaluesWithAWorkspaceEndingAtAPage) {
    // The tridiagonal matrix 2, -1: eigenvalues 2 - 2 cos(k pi / (n + 1)).
    for (const int n : {50, 171}) {
        test_support::guarded_array<cplx> a(static_cast<std::size_t>(n * n));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                a[static_cast<std::size_t>(j * n + i)] =
                    i == j ? 2.0 : (i + 1 == j || j + 1 == i ? -1.0 : 0.0);
        std::vector<double> w(static_cast<std::size_t>(n)), rwork(static_cast<std::size_t>(3 * n));
        lapack_complex_double query;
        ASSERT_EQ(LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', n, a.data(), n, w.data(), &query, -1,
                                     rwork.data()),
                  0);
        const int lwork = static_cast<int>(query.real());
        test_support::guarded_array<cplx> work(static_cast<std::size_t>(lwork));
        ASSERT_EQ(LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', n, a.data(), n, w.data(), work.data(), lwork,
                                     rwork.data()),
                  0);
        EXPECT_NEAR(w[0], 2 - 2 * std::cos(3.141592653589793 / (n + 1)), 1e-12) << n;
    }
}
