// Polynomial filters on diagonal matrices, where p(B) x is p(b_i) x_i elementwise: the recurrence values, the
// low degrees and the product counts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/poly_filters.hpp"

using namespace semquill;

namespace {

// Both product functions add to this one counter, so a test sets it to zero just before the calls
// it counts.
int products = 0;

// y = diag(a1) x, counting the calls.
void diagProduct(void* const& a1, void* const&, void* const&, const int& n, const double* x, double* y) {
    const double* d = static_cast<const double*>(a1);
    for (int i = 0; i < n; ++i)
        y[i] = d[i] * x[i];
    ++products;
}

// The complex vector is multiplied by the same real diagonal, so a1 points to doubles here too,
// not to complex8.
void diagProductC(void* const& a1, void* const&, void* const&, const int& n, const complex8* x, complex8* y) {
    const double* d = static_cast<const double*>(a1);
    for (int i = 0; i < n; ++i)
        y[i] = d[i] * x[i];
    ++products;
}

// T_k(t) = cos(k acos t) holds only for |t| <= 1. The clamp keeps acos from returning NaN, but it
// also turns a larger t into an endpoint, so callers need another formula outside the interval.
double chebyshev(int k, double t) {
    return std::cos(k * std::acos(std::fmax(-1.0, std::fmin(1.0, t))));
}

// Three-term recurrence (j + 1) P_{j+1} = (2j + 1) t P_j - j P_{j-1}, valid for t outside [-1, 1]
// as well. For t = 1.5: P_2 = (3 * 1.5 * 1.5 - 1) / 2 = 2.875 and P_3 = (5 * 1.5 * 2.875 - 2 *
// 1.5) / 3 = 6.1875. For k = 1 the loop does not run and t is returned.
double legendreP(int k, double t) {
    double p0 = 1, p1 = t;
    if (k == 0) return p0;
    for (int j = 1; j < k; ++j) {
        const double p2 = ((2 * j + 1) * t * p1 - j * p0) / (j + 1);
        p0 = p1;
        p1 = p2;
    }
    return p1;
}

} // namespace

TEST(PolyFilters, ScalarMultipleOfIdentity) {
    // A = 1.5 I and B = A: T_3(1.5) = 9, P_3(1.5) = 6.1875; degree 1 gives B x, degree 0 the copy for the
    // recurrence but B x for the power filter.
    const int n = 3;
    double d[n] = {1.5, 1.5, 1.5};
    void* a1 = d;
    void* none = nullptr;
    const double x[n] = {1, -2, 0.5};
    std::vector<double> work(3 * n);
    const struct {
        int degree;
        bool legendre;
        double factor;
    } cases[] = {{3, false, 9.0}, {3, true, 6.1875}, {1, false, 1.5}, {1, true, 1.5},
                 {0, false, 1.0}, {0, true, 1.0},    {-2, false, 1.0}};
    for (const auto& c : cases) {
        double y[n] = {};
        products = 0;
        // The interval [-1, 1] has centre 0 and half-width 1, which is what makes B equal to A
        // here.
        poly_rs_recurrence(n, x, y, c.degree, c.legendre, a1, none, none, diagProduct, work.data(), -1.0,
                           1.0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], c.factor * x[i], 1e-13) << c.degree << " " << c.legendre;
        // One product per degree, and none for degree 0 or -2. This has to be read before the
        // complex run below, which raises the same counter.
        EXPECT_EQ(products, c.degree > 0 ? c.degree : 0);

        complex8 xc[n], yc[n];
        for (int i = 0; i < n; ++i)
            xc[i] = complex8(x[i], -x[i]);
        std::vector<complex8> workc(3 * n);
        poly_ch_recurrence(n, xc, yc, c.degree, c.legendre, a1, none, none, diagProductC, workc.data(), -1.0,
                           1.0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(std::abs(yc[i] - c.factor * xc[i]), 0, 1e-13);
    }
    for (int degree : {0, 1}) {
        double y[n] = {};
        poly_rs_power(n, x, y, degree, a1, none, none, diagProduct, work.data(), -1.0, 1.0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], 1.5 * x[i], 1e-15) << degree;
    }
}

TEST(PolyFilters, ShiftedScaledSpectrum) {
    // Diagonal entries spread over and beyond [emin, emax] = [2, 6]: b = (a - 4) / 2.
    const int n = 6;
    // These map to b = -1.5, -1, -0.35, 0, 1 and 1.75: both ends, the centre, and a point outside
    // on each side.
    double d[n] = {1.0, 2.0, 3.3, 4.0, 6.0, 7.5};
    void* a1 = d;
    void* none = nullptr;
    double x[n] = {1, 2, -1, 0.5, 3, -0.25};
    std::vector<double> work(3 * n);
    for (int degree = 2; degree <= 9; ++degree) {
        double yc[n], yl[n], yp[n], ylin[n];
        products = 0;
        poly_rs_recurrence(n, x, yc, degree, false, a1, none, none, diagProduct, work.data(), 2.0, 6.0);
        poly_rs_recurrence(n, x, yl, degree, true, a1, none, none, diagProduct, work.data(), 2.0, 6.0);
        poly_rs_power(n, x, yp, degree, a1, none, none, diagProduct, work.data(), 2.0, 6.0);
        // Three filters of the same degree share the count; poly_rs_linear comes after the check
        // because its product would add to it.
        EXPECT_EQ(products, 3 * degree);
        poly_rs_linear(n, x, ylin, a1, none, none, diagProduct, 2.0, 6.0);
        for (int i = 0; i < n; ++i) {
            const double b = (d[i] - 4.0) / 2.0;
            // Beyond the interval |T_k(b)| = cosh(k acosh|b|), and T_k is odd for odd k: b = -1.5
            // at degree 3 gives -9.
            const double cheb = std::fabs(b) <= 1 ? chebyshev(degree, b)
                                                  : std::cosh(degree * std::acosh(std::fabs(b))) *
                                                        (b < 0 && degree % 2 ? -1.0 : 1.0);
            // The tolerance is absolute up to magnitude 1 and relative above it, since the values
            // grow quickly outside the interval: T_9(1.75) is about 1.7e4.
            EXPECT_NEAR(yc[i], cheb * x[i], 1e-9 * std::fmax(1.0, std::fabs(cheb))) << degree << " " << i;
            const double leg = legendreP(degree, b);
            EXPECT_NEAR(yl[i], leg * x[i], 1e-9 * std::fmax(1.0, std::fabs(leg))) << degree << " " << i;
            const double pw = std::pow(b, degree);
            EXPECT_NEAR(yp[i], pw * x[i], 1e-9 * std::fmax(1.0, std::fabs(pw))) << degree << " " << i;
            EXPECT_NEAR(ylin[i], b * x[i], 1e-14);
        }
    }
}

TEST(PolyFilters, ComplexLinearFilterMapsTheInterval) {
    // [emin, emax] = [1, 5]: q = 0.5, u = -1.5, so B = diag(0.5 d - 1.5) maps 1 to -1, 3 to 0 and 5 to 1.
    const int n = 3;
    double d[n] = {1, 3, 5};
    void* a1 = d;
    void* none = nullptr;
    const complex8 x[n] = {complex8(1, 2), complex8(-0.5, 1), complex8(2, -3)};
    complex8 y[n];
    products = 0;
    poly_ch_linear(n, x, y, a1, none, none, diagProductC, 1.0, 5.0);
    EXPECT_EQ(products, 1);
    // The middle entry tests cancellation: 0.5 * 3 x and -1.5 x must sum to zero in both parts.
    const double b[n] = {-1, 0, 1};
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::abs(y[i] - b[i] * x[i]), 0.0, 1e-14) << i;
}
