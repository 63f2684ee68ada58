// ARPACK drivers on the 1D Laplacian tridiag(-1, 2, -1), whose eigenvalues are 2 - 2 cos(k pi / (n + 1)), and
// on its phase-carrying complex twin, which is unitarily similar: the filtered and the shift-inverted
// iteration, the Rayleigh quotients, the ascending order, the iteration limit and the inner-solve status.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numerics/arpack_drivers.hpp"
#include "numerics/vector_ops.hpp"
#include "stop_capture.hpp"

using namespace semquill;

namespace {

// Runs the drivers on matrices with known eigenvalues and compares values, order and vector norms.
// The matrix is not stored: a Laplacian travels through the drivers as an untyped pointer, and
// realProduct() or complexProduct() applies it. An iteration driver runs first and leaves its
// state in a Work object; the matching vec driver then turns that state into nconv, d and z, so
// the buffers must pass from one call to the next. Standard output is captured around the driver
// calls, and a capture must be ended before the next one starts.
struct Laplacian {
    int n;
    double shift; // added to the diagonal
    // Entry (i, i + 1) of the complex matrix is -phase and entry (i + 1, i) its conjugate. The
    // modulus must be 1, or the eigenvalues are no longer those of exact(). realProduct() does not
    // read it.
    complex8 phase;
};

void realProduct(void* const& a1, void* const&, void* const&, const int& n, const double* x, double* y) {
    // The cast holds only if a1 points to a Laplacian. x and y must not overlap, since y[i] is
    // written before row i + 1 reads x[i].
    const auto& a = *static_cast<const Laplacian*>(a1);
    for (int i = 0; i < n; ++i) {
        y[i] = (2.0 + a.shift) * x[i];
        if (i > 0) y[i] -= x[i - 1];
        if (i + 1 < n) y[i] -= x[i + 1];
    }
}

void complexProduct(void* const& a1, void* const&, void* const&, const int& n, const complex8* x,
                    complex8* y) {
    const auto& a = *static_cast<const Laplacian*>(a1);
    for (int i = 0; i < n; ++i) {
        y[i] = (2.0 + a.shift) * x[i];
        // The conjugate on this side keeps the matrix Hermitian. With phase on both sides a phase
        // that is not real would make eigenvalues complex.
        if (i > 0) y[i] -= std::conj(a.phase) * x[i - 1];
        if (i + 1 < n) y[i] -= a.phase * x[i + 1];
    }
}

// k counts from 1 for the lowest eigenvalue. For n = 200 the first is about 0.000244, the fourth
// 0.003907 and the fifth 0.006104.
double exact(int k, int n) {
    return 2.0 - 2.0 * std::cos(k * M_PI / (n + 1));
}

// Buffers for one pair of driver calls, with V either double or complex8. v holds ncv columns and
// z holds nev columns of length n, one column after the other.
template <class V> struct Work {
    // These stand ahead of the vectors because members are initialised in order of declaration and
    // workl takes its length from lworkl.
    int n, ncv, lworkl;
    std::vector<int> iparam = std::vector<int>(11), ipntr = std::vector<int>(14);
    std::vector<V> resid, v, workd, workl, extra, z;
    std::vector<double> rwork, d;
    // For ncv = 20, lworkl is 20 * 28 = 560 in the real case and 20 * 65 = 1300 in the complex
    // one, the smallest lengths ARPACK accepts there. d starts at -7, outside the spectrum between
    // 0 and 4, so an entry that no driver has written is noticed.
    Work(int n_, int ncv_, int nev)
        : n(n_), ncv(ncv_), lworkl(std::is_same_v<V, double> ? ncv_ * (ncv_ + 8) : ncv_ * (3 * ncv_ + 5)),
          resid(n_), v(std::size_t(n_) * ncv_), workd(3 * n_), workl(lworkl), extra(4 * n_),
          z(std::size_t(n_) * nev), rwork(ncv_), d(nev, -7.0) {}
};

// d[j] is compared with exact value j + 1, so the ascending order is checked along with the
// values. The ASSERT leaves this function before d and z are read, but the calling test goes on.
template <class V> void checkPairs(const Work<V>& w, int nconv, int nev, const char* what) {
    ASSERT_EQ(nconv, nev) << what;
    for (int j = 0; j < nev; ++j) {
        EXPECT_NEAR(w.d[j], exact(j + 1, w.n), 1e-9) << what << " " << j;
        double r2 = 0;
        for (int i = 0; i < w.n; ++i)
            r2 += std::norm(w.z[std::size_t(j) * w.n + i]);
        EXPECT_NEAR(std::sqrt(r2), 1.0, 1e-10) << what;
    }
}

} // namespace

TEST(ArpackDrivers, FilteredIterationFindsTheLowestEigenpairs) {
    const int n = 200, nev = 4, ncv = 20;
    // Halfway between the fourth and the fifth eigenvalue, about 0.0050, so that exactly nev = 4
    // values lie below it. The 4.0 passed after it in the calls lies above the whole spectrum.
    const double cutoff = (exact(4, n) + exact(5, n)) / 2;
    void* none = nullptr;
    {
        Laplacian a{n, 0.0, complex8(1, 0)};
        void* a1 = &a;
        Work<double> w(n, ncv, nev);
        // Neither start value is the expected one (0 and nev), so a driver that forgot to set them
        // would be noticed.
        int info = 7, nconv = 0;
        testing::internal::CaptureStdout();
        arpack_rs_poly(n, nev, 1e-12, 5000, 15, ncv, cutoff, 4.0, 1, a1, none, none, realProduct, 0, info,
                       w.iparam.data(), w.ipntr.data(), w.extra.data(), w.resid.data(), w.v.data(),
                       w.workd.data(), w.lworkl, w.workl.data());
        // The streamed text is evaluated on failure only, and then ends the capture. On success
        // the capture stays open and is ended after the vector driver.
        ASSERT_EQ(info, 0) << testing::internal::GetCapturedStdout();
        arpack_rs_vec(n, nev, 1e-12, ncv, nconv, w.d.data(), w.z.data(), a1, none, none, realProduct, 0,
                      w.iparam.data(), w.ipntr.data(), w.resid.data(), w.v.data(), w.workd.data(), w.lworkl,
                      w.workl.data());
        testing::internal::GetCapturedStdout();
        checkPairs(w, nconv, nev, "real poly");
    }
    {
        // A phase of 0.8 radians makes the matrix truly complex but leaves its eigenvalues alone,
        // so checkPairs() can use the same reference values.
        Laplacian a{n, 0.0, std::polar(1.0, 0.8)};
        void* a1 = &a;
        Work<complex8> w(n, ncv, nev);
        int info = 7, nconv = 0;
        testing::internal::CaptureStdout();
        arpack_ch_poly(n, nev, 1e-12, 5000, 15, ncv, cutoff, 4.0, 1, a1, none, none, complexProduct, 0, info,
                       w.iparam.data(), w.ipntr.data(), w.extra.data(), w.resid.data(), w.v.data(),
                       w.workd.data(), w.rwork.data(), w.lworkl, w.workl.data());
        ASSERT_EQ(info, 0) << testing::internal::GetCapturedStdout();
        arpack_ch_vec(n, nev, 1e-12, ncv, nconv, w.d.data(), w.z.data(), a1, none, none, complexProduct, 0,
                      w.iparam.data(), w.ipntr.data(), w.resid.data(), w.v.data(), w.workd.data(),
                      w.rwork.data(), w.lworkl, w.workl.data());
        testing::internal::GetCapturedStdout();
        checkPairs(w, nconv, nev, "complex poly");
    }
}

TEST(ArpackDrivers, ShiftInvertedIterationOnTheComplexTwin) {
    const int n = 200, nev = 4, ncv = 20;
    void* none = nullptr;
    // Both values of side must lead to the same eigenpairs.
    for (int side : {0, 1}) {
        // The shift -0.01 subtracted from the diagonal during the iteration, the plain matrix for the
        // vectors.
        Laplacian shifted{n, 0.01, std::polar(1.0, -1.3)};
        // The shift raises the eigenvalues by 0.01 and leaves the eigenvectors as they are. The
        // vector driver takes its values from Rayleigh quotients with the matrix it is given, so
        // plain yields 0.000244 for the lowest where shifted would yield 0.010244. phase must be
        // equal in both, because the eigenvectors depend on it.
        Laplacian plain{n, 0.0, shifted.phase};
        void* as = &shifted;
        void* ap = &plain;
        Work<complex8> w(n, ncv, nev);
        int info = 7, nconv = 0;
        testing::internal::CaptureStdout();
        // The shift also eases the inner solves: the ratio of largest to smallest eigenvalue falls
        // from about 16000 to about 391.
        arpack_ch_inv(n, nev, 1e-12, 500, ncv, 0.0, 1e-14, 2000, side, as, none, none, none, none, none,
                      complexProduct, precond_none_c8, 0, info, w.iparam.data(), w.ipntr.data(),
                      w.extra.data(), w.resid.data(), w.v.data(), w.workd.data(), w.rwork.data(), w.lworkl,
                      w.workl.data());
        ASSERT_EQ(info, 0) << testing::internal::GetCapturedStdout();
        arpack_ch_vec(n, nev, 1e-12, ncv, nconv, w.d.data(), w.z.data(), ap, none, none, complexProduct, 0,
                      w.iparam.data(), w.ipntr.data(), w.resid.data(), w.v.data(), w.workd.data(),
                      w.rwork.data(), w.lworkl, w.workl.data());
        testing::internal::GetCapturedStdout();
        checkPairs(w, nconv, nev, side ? "side 1" : "side 0");
    }
}

TEST(ArpackDrivers, ShiftInvertedIterationOnTheRealLaplacian) {
    const int n = 200, nev = 4, ncv = 20;
    void* none = nullptr;
    for (int side : {0, 1}) {
        Laplacian shifted{n, 0.01, complex8(1, 0)};
        // As in the complex case, the vector driver needs the matrix without the shift, or the
        // values would come out 0.01 too high.
        Laplacian plain{n, 0.0, complex8(1, 0)};
        void* as = &shifted;
        void* ap = &plain;
        Work<double> w(n, ncv, nev);
        int info = 7, nconv = 0;
        testing::internal::CaptureStdout();
        arpack_rs_inv(n, nev, 1e-12, 500, ncv, 0.0, 1e-14, 2000, side, as, none, none, none, none, none,
                      realProduct, precond_none_r8, 0, info, w.iparam.data(), w.ipntr.data(), w.extra.data(),
                      w.resid.data(), w.v.data(), w.workd.data(), w.lworkl, w.workl.data());
        ASSERT_EQ(info, 0) << testing::internal::GetCapturedStdout();
        arpack_rs_vec(n, nev, 1e-12, ncv, nconv, w.d.data(), w.z.data(), ap, none, none, realProduct, 0,
                      w.iparam.data(), w.ipntr.data(), w.resid.data(), w.v.data(), w.workd.data(), w.lworkl,
                      w.workl.data());
        testing::internal::GetCapturedStdout();
        checkPairs(w, nconv, nev, side ? "side 1" : "side 0");
    }
}

TEST(ArpackDrivers, IterationLimitAndInnerSolveStatus) {
    const int n = 200, nev = 4, ncv = 20;
    void* none = nullptr;
    Laplacian a{n, 0.0, complex8(1, 0)};
    void* a1 = &a;
    {
        Work<double> w(n, ncv, nev);
        int info = 7;
        testing::internal::CaptureStdout();
        // One iteration is allowed where the test of the filtered iteration allows 5000, and 46
        // eigenvalues lie below the cutoff 0.5, so the four lowest cannot settle in time. The
        // driver reports this through info and a printed line and does not stop the program.
        arpack_rs_poly(n, nev, 1e-12, 1, 15, ncv, 0.5, 4.0, 1, a1, none, none, realProduct, 0, info,
                       w.iparam.data(), w.ipntr.data(), w.extra.data(), w.resid.data(), w.v.data(),
                       w.workd.data(), w.lworkl, w.workl.data());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(info, -1);
        EXPECT_NE(printed.find("arpack_rs_poly ERROR: maximum number of iterations exceeded."),
                  std::string::npos)
            << printed;
    }
    {
        Laplacian shifted{n, 0.01, complex8(0, 1)};
        void* as = &shifted;
        Work<complex8> w(n, ncv, nev);
        int info = 7;
        testing::internal::CaptureStdout();
        // The inner solve may take 2 steps in place of 2000, far too few for 1e-14, and its
        // failure comes back as -95 in info. The argument before info is 1 here and 0 in the other
        // calls, and the line with the iterations must be missing from the output.
        arpack_ch_inv(n, nev, 1e-12, 500, ncv, 0.0, 1e-14, 2, 0, as, none, none, none, none, none,
                      complexProduct, precond_none_c8, 1, info, w.iparam.data(), w.ipntr.data(),
                      w.extra.data(), w.resid.data(), w.v.data(), w.workd.data(), w.rwork.data(), w.lworkl,
                      w.workl.data());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(info, -95);
        EXPECT_EQ(printed.find("arpack_ch_inv - iterations"), std::string::npos) << printed;
    }
}

// A Lanczos basis scaled by 1.009 gives Ritz vectors of that norm, which are accepted with the eigenvalue
// still the Rayleigh quotient z^T A z / z^T z; scaled by 1.011 they stop the program.
TEST(ArpackDrivers, RitzVectorNormCheckAndRayleighQuotient) {
    const int n = 200, nev = 4, ncv = 20;
    const double cutoff = (exact(4, n) + exact(5, n)) / 2;
    void* none = nullptr;
    Laplacian a{n, 0.0, complex8(1, 0)};
    void* a1 = &a;
    for (const double scale : {1.009, 1.011}) {
        // Each scale needs a new iteration, since the scaling below alters the basis that the
        // iteration leaves in v.
        Work<double> w(n, ncv, nev);
        int info = 7, nconv = 0;
        testing::internal::CaptureStdout();
        arpack_rs_poly(n, nev, 1e-12, 5000, 15, ncv, cutoff, 4.0, 1, a1, none, none, realProduct, 0, info,
                       w.iparam.data(), w.ipntr.data(), w.extra.data(), w.resid.data(), w.v.data(),
                       w.workd.data(), w.lworkl, w.workl.data());
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(info, 0);
        // The Ritz vectors are combined from the columns of v, so the factor carries over to z.
        // Without the division by z^T z the eigenvalues would be 1.009 squared, about 1.018, times
        // too large: an error of about 4e-6 in the lowest one, far above the tolerance of 1e-9.
        for (double& e : w.v)
            e *= scale;
        const std::string stopped = stopText([&] {
            arpack_rs_vec(n, nev, 1e-12, ncv, nconv, w.d.data(), w.z.data(), a1, none, none, realProduct, 0,
                          w.iparam.data(), w.ipntr.data(), w.resid.data(), w.v.data(), w.workd.data(),
                          w.lworkl, w.workl.data());
        });
        // The driver has stopped before delivering a result for this scale, so d and z are not
        // examined.
        if (scale > 1.01) {
            EXPECT_NE(stopped.find("arpack_rs_vec: Invalid eigenvector"), std::string::npos) << stopped;
            continue;
        }
        EXPECT_EQ(stopped, "");
        ASSERT_EQ(nconv, nev);
        for (int j = 0; j < nev; ++j) {
            EXPECT_NEAR(w.d[j], exact(j + 1, n), 1e-9) << j;
            double r2 = 0;
            for (int i = 0; i < n; ++i)
                r2 += w.z[std::size_t(j) * n + i] * w.z[std::size_t(j) * n + i];
            // An accepted vector is not normalised afterwards: the deviation of 0.9 percent is
            // still there in z.
            EXPECT_NEAR(std::sqrt(r2), scale, 1e-9);
        }
    }
}
