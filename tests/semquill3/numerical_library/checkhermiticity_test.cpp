#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/integration/mod_checkhermiticity.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using cplx = std::complex<double>;
using sq3::mod_checkhermiticity::checkhermiticity;

std::string last_line(const std::string& s) {
    std::string t = s;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') + 1);
}

// Output of a check that must stop the run.
std::string failed_check(const sq3::matrix<cplx>& h, std::string_view label = "label of the caller") {
    sq3::out::capture cap;
    EXPECT_THROW(checkhermiticity(h, label), sq3::stop_exception);
    return cap.str();
}

sq3::matrix<cplx> hermitian_3x3() {
    sq3::matrix<cplx> h(3, 3);
    h(1, 1) = 1.0;
    h(2, 2) = -2.0;
    h(3, 3) = 0.5;
    h(1, 2) = cplx(0.3, 0.7);
    h(2, 1) = std::conj(h(1, 2));
    h(2, 3) = cplx(-1.0, 0.25);
    h(3, 2) = std::conj(h(2, 3));
    return h;
}

TEST(CheckHermiticity, HermitianMatricesPassSilently) {
    sq3::out::capture cap;
    checkhermiticity(hermitian_3x3(), "x");
    // a real symmetric matrix stored as complex
    sq3::matrix<cplx> s(2, 2);
    s(1, 2) = s(2, 1) = 4.0;
    checkhermiticity(s, "x");
    // a difference equal to the tolerance (1e-12 of the largest entry, 1) passes:
    // the test is strict
    sq3::matrix<cplx> t(2, 2);
    t(1, 1) = 1.0;
    t(1, 2) = 1e-12;
    checkhermiticity(t, "x");
    EXPECT_EQ(cap.str(), "");
}

TEST(CheckHermiticity, ReportOfSmallViolationEndsWithWarning) {
    sq3::matrix<cplx> h = hermitian_3x3();
    h(1, 3) = 5e-10; // H(3,1) = 0
    const std::string s = failed_check(h);
    EXPECT_EQ(last_line(s), " WARNING WARNING: Check the hermiticity!!!");
    const std::string head = " \n"
                             " -----------------------------------------\n"
                             " Error CheckHermiticity: Matrix is not hermitian.\n"
                             "           3  x            3  matrix:\n";
    EXPECT_EQ(s.substr(0, head.size()), head);
    // the violated pair is listed from both sides with its size and marked x on
    // both; the tolerance shown is 1e-12 of the largest entry, |H(2,2)| = 2
    EXPECT_NE(s.find(" i,j,Hij =          1         3  500.0000000000000311E-12    0.0000000000000000E+00\n"
                     " j,i,Hji =          3         1    0.0000000000000000E+00    0.0000000000000000E+00\n"
                     " ABS(Hij-CONJG(Hji)) =   500.0000000000000311E-12 >     2.000000E-12 *** ERROR *** \n"
                     " \n"
                     " i,j,Hij =          2         1"),
              std::string::npos)
        << s;
    // map: diagonal and the Hermitian pairs within tolerance are 1, the
    // violation x; the format's blank before a further character ends each row
    EXPECT_NE(s.find(" \n \n 1 1 x \n 1 1 1 \n x 1 1 \n label of the caller\n"), std::string::npos) << s;
}

TEST(CheckHermiticity, ReportOfLargeViolationEndsWithError) {
    sq3::matrix<cplx> h(2, 2);
    h(1, 2) = 2e-9;
    const std::string s = failed_check(h);
    EXPECT_EQ(last_line(s), " ERROR ERROR: Check the hermiticity!!!");
    // zero pairs keep 0 in the map and are not listed
    EXPECT_NE(s.find("\n 0 x \n x 0 \n"), std::string::npos) << s;
    EXPECT_EQ(s.find(" i,j,Hij =          1         1"), std::string::npos);
}

TEST(CheckHermiticity, ImaginaryDiagonalFails) {
    sq3::matrix<cplx> h(1, 1);
    h(1, 1) = cplx(1.0, 1e-12); // |H - conj(H)| = 2e-12, twice the tolerance
    const std::string s = failed_check(h);
    EXPECT_NE(s.find("\n x \n"), std::string::npos);
    EXPECT_EQ(last_line(s), " WARNING WARNING: Check the hermiticity!!!");
}

// The tolerance follows the size of the entries: rounding of large entries
// passes, while a violation that is large against small entries fails.
TEST(CheckHermiticity, ToleranceIsRelativeToTheLargestEntry) {
    struct row {
        const char* what;
        double scale;     // size of the entries
        double violation; // added to Re H(1,2), relative to scale
        bool passes;
    };
    const double ulp = std::numeric_limits<double>::epsilon();
    const row rows[] = {
        {"entries near 3e6, one ulp off", 3e6, ulp, true},
        {"entries near 3e6, 1e-13 off", 3e6, 1e-13, true},
        {"entries near 3e6, 1e-11 off", 3e6, 1e-11, false},
        {"entries near 1e-19, 1e-3 off", 1e-19, 1e-3, false},
        {"entries near 1e-19, one ulp off", 1e-19, ulp, true},
    };
    for (const auto& r : rows) {
        sq3::matrix<cplx> h(2, 2);
        h(1, 1) = r.scale;
        h(2, 2) = -0.5 * r.scale;
        h(2, 1) = cplx(0.75 * r.scale, 0.25 * r.scale);
        h(1, 2) = std::conj(h(2, 1)) + r.violation * r.scale;
        sq3::out::capture cap;
        if (r.passes) {
            EXPECT_NO_THROW(checkhermiticity(h, "x")) << r.what;
            EXPECT_EQ(cap.str(), "") << r.what;
        } else {
            EXPECT_THROW(checkhermiticity(h, "x"), sq3::stop_exception) << r.what;
            EXPECT_NE(cap.str().find("Error CheckHermiticity: Matrix is not hermitian."), std::string::npos)
                << r.what;
        }
    }
}

TEST(CheckHermiticity, WideMapContinuesAfterHundredColumns) {
    sq3::matrix<cplx> h(101, 101);
    h(1, 101) = 1.0;
    const std::string s = failed_check(h);
    std::string row1(200, ' ');
    for (int j = 0; j < 100; ++j)
        row1[2 * j + 1] = '0';
    // 100 characters fill a line exactly; the 101st continues on the next
    EXPECT_NE(s.find("\n" + row1 + "\n 0 \n"), std::string::npos);
    EXPECT_NE(s.find("\n x" + row1.substr(2) + "\n 0 \n"), std::string::npos);
}

TEST(Diagonalize, HermitianMatchesLapackDirectly) {
    const int n = 50;
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    sq3::matrix<cplx> a(n, n);
    for (int j = 1; j <= n; ++j) {
        a(j, j) = u(gen);
        for (int i = 1; i < j; ++i) {
            a(i, j) = cplx(u(gen), u(gen));
            a(j, i) = std::conj(a(i, j));
        }
    }
    std::vector<double> w(n);
    sq3::matrix<cplx> v(n, n);
    sq3::out::capture cap;
    sq3::generalmath::diagonalizematrix_c(n, a, w, v);
    EXPECT_EQ(cap.str(), "");

    // reference: LAPACK's divide-and-conquer driver on a copy
    sq3::matrix<cplx> b = a;
    std::vector<double> w_ref(n);
    ASSERT_EQ(LAPACKE_zheevd(LAPACK_COL_MAJOR, 'V', 'U', n, b.data(), n, w_ref.data()), 0);
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(w[k], w_ref[k], 1e-12) << k;

    // the eigenvectors solve the problem and the input is left unchanged
    double worst = 0.0;
    for (int k = 1; k <= n; ++k)
        for (int i = 1; i <= n; ++i) {
            cplx av = 0.0;
            for (int j = 1; j <= n; ++j)
                av += a(i, j) * v(j, k);
            worst = std::max(worst, std::abs(av - w[k - 1] * v(i, k)));
        }
    EXPECT_LT(worst, 1e-12);
}

TEST(Diagonalize, SmallCasesAndSections) {
    sq3::matrix<cplx> one(1, 1);
    one(1, 1) = 2.5;
    double w1[1];
    sq3::matrix<cplx> v1(1, 1);
    sq3::generalmath::diagonalizematrix_c(1, one, w1, v1);
    EXPECT_EQ(w1[0], 2.5);
    EXPECT_NEAR(std::abs(v1(1, 1)), 1.0, 1e-15);

    // a 2 x 2 block of a larger matrix, written into a strided section
    sq3::matrix<cplx> big(4, 4, cplx(9.0, 9.0));
    big(2, 2) = 1.0;
    big(3, 3) = 1.0;
    big(2, 3) = 2.0;
    big(3, 2) = 2.0;
    sq3::matrix_view<const cplx> block(&big(2, 2), 2, 2, 1, 4);
    sq3::matrix<cplx> out(4, 4);
    sq3::matrix_view<cplx> section(&out(1, 1), 2, 2, 2, 8); // every second row and column
    double w2[2];
    sq3::generalmath::diagonalizematrix_c(2, block, w2, section);
    EXPECT_NEAR(w2[0], -1.0, 1e-14);
    EXPECT_NEAR(w2[1], 3.0, 1e-14);
    EXPECT_NEAR(std::abs(out(1, 3)), std::sqrt(0.5), 1e-14);
    EXPECT_EQ(out(2, 2), cplx(0.0, 0.0));

    // orders above 6 need workspaces sized from n
    sq3::matrix<cplx> d(9, 9);
    for (int i = 1; i <= 9; ++i)
        d(i, i) = 10.0 - i;
    std::vector<double> w9(9);
    sq3::matrix<cplx> v9(9, 9);
    sq3::generalmath::diagonalizematrix_c(9, d, w9, v9);
    EXPECT_EQ(w9.front(), 1.0);
    EXPECT_EQ(w9.back(), 9.0);
}

TEST(Diagonalize, NonHermitianInputStopsBeforeTheDriver) {
    sq3::matrix<cplx> a(2, 2);
    a(1, 2) = 1.0;
    double w[2];
    sq3::matrix<cplx> v(2, 2);
    sq3::out::capture cap;
    EXPECT_THROW(sq3::generalmath::diagonalizematrix_c(2, a, w, v), sq3::stop_exception);
    EXPECT_NE(cap.str().find(" Hermiticity test: subroutine DiagonalizeMatrix_c\n"), std::string::npos);
}

TEST(Diagonalize, FailedDriverStops) {
    // LAPACK refuses a matrix holding a NaN (INFO /= 0); that must stop, never pass as a result
    sq3::matrix<double> a(2, 2);
    a(1, 1) = std::nan("");
    double w[2], wi[2];
    sq3::matrix<double> v(2, 2);
    {
        sq3::out::capture cap;
        EXPECT_THROW(sq3::generalmath::diagonalizematrix_r(2, a, w, v, wi), sq3::stop_exception);
        EXPECT_NE(cap.str().find(" Error DiagonalizeMatrix_r: Error in DGEEV.\n INFO = "), std::string::npos);
    }
    sq3::matrix<cplx> h(2, 2);
    h(2, 2) = std::nan("");
    sq3::matrix<cplx> vc(2, 2);
    sq3::out::capture cap;
    EXPECT_THROW(sq3::generalmath::diagonalizematrix_c(2, h, w, vc), sq3::stop_exception);
    EXPECT_NE(cap.str().find(" Error DiagonalizeMatrix_c: Error in ZHEEV.\n INFO = "), std::string::npos);
}

TEST(Diagonalize, RotationMatrixGivesUnitAndComplexPair) {
    const double t = 0.7;
    sq3::matrix<double> r(3, 3);
    r(1, 1) = std::cos(t);
    r(1, 2) = -std::sin(t);
    r(2, 1) = std::sin(t);
    r(2, 2) = std::cos(t);
    r(3, 3) = 1.0;
    double w[3], wi[3];
    sq3::matrix<double> v(3, 3);
    sq3::generalmath::diagonalizematrix_r(3, r, w, v, wi);
    int unit = -1, pair = -1;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(w[k] - 1.0) < 1e-12 && std::abs(wi[k]) < 1e-12) unit = k;
        if (wi[k] > 0) pair = k;
    }
    ASSERT_GE(unit, 0);
    ASSERT_GE(pair, 0);
    ASSERT_LT(pair, 2);
    EXPECT_NEAR(w[pair], std::cos(t), 1e-14);
    EXPECT_NEAR(wi[pair], std::sin(t), 1e-14);
    EXPECT_NEAR(wi[pair + 1], -std::sin(t), 1e-14);
    // real and imaginary part of the pair's eigenvector are in adjacent columns
    for (int i = 1; i <= 3; ++i) {
        cplx rv = 0.0;
        for (int j = 1; j <= 3; ++j)
            rv += r(i, j) * cplx(v(j, pair + 1), v(j, pair + 2));
        EXPECT_NEAR(std::abs(rv - cplx(w[pair], wi[pair]) * cplx(v(i, pair + 1), v(i, pair + 2))), 0.0,
                    1e-14);
    }
}

} // namespace
