#include "numerics/erf.hpp"

#include <cmath>

namespace semquill {

namespace {

// Coefficients of the three approximations: A/B for |x| <= 0.46875 (erf), C/D for 0.46875 < |x| <= 4 (erfcx),
// P/Q for |x| > 4 (erfcx in powers of 1/x^2).
constexpr double A[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                         3.20937758913846947e03, 1.85777706184603153e-1};
constexpr double B[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                         2.84423683343917062e03};
constexpr double C[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                         2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                         2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
constexpr double D[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                         1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                         3.43936767414372164e03, 1.23033935480374942e03};
constexpr double P[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                         1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
constexpr double Q[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                         6.05183413124413191e-2, 2.33520497626869185e-3};

constexpr double ONE_OVER_SQRT_PI = 0.5641895835477563;
constexpr double THRESHOLD = 0.46875;
constexpr double X_SMALL = 1.11e-16; // below it the linear term alone is exact
constexpr double X_BIG = 26.543;     // erfc underflows above it
constexpr double X_HUGE = 6.71e7;    // erfcx is 1/(sqrt(pi) x) to double precision above it
constexpr double X_MAX = 2.53e307;   // erfcx underflows above it
constexpr double X_NEG = -26.628;    // erfcx overflows below it
constexpr double X_INF = 1.79e308;

// exp(-y^2) with the square split at a multiple of 1/16: u*u is exact, and the two factors keep the rounding
// of y*y out of the exponent (one exp of the rounded sum would lose up to |y^2| ulps near y = 26).
double expMinusSquare(double y) {
    const double u = std::trunc(y * 16) / 16;
    return std::exp(-(u * u)) * std::exp(-((y - u) * (y + u)));
}

// erfc(|x|) for kind 0 and 1, erfcx(|x|) for kind 2, for |x| > THRESHOLD.
double upperRanges(double y, int kind) {
    double r;
    if (y <= 4) {
        double num = C[8] * y;
        double den = y;
        for (int i = 0; i < 7; ++i) {
            num = (num + C[i]) * y;
            den = (den + D[i]) * y;
        }
        r = (num + C[7]) / (den + D[7]);
    } else {
        if (y >= X_BIG) {
            if (kind != 2 || y >= X_MAX) return 0;
            if (y >= X_HUGE) return ONE_OVER_SQRT_PI / y;
        }
        const double z = 1 / (y * y);
        double num = P[5] * z;
        double den = z;
        for (int i = 0; i < 4; ++i) {
            num = (num + P[i]) * z;
            den = (den + Q[i]) * z;
        }
        r = z * (num + P[4]) / (den + Q[4]);
        r = (ONE_OVER_SQRT_PI - r) / y;
    }
    if (kind != 2) r *= expMinusSquare(y);
    return r;
}

// The common evaluation; erfHalfForm selects how erf is formed from erfc in the outer ranges.
double evaluate(double x, int kind, bool erfHalfForm) {
    const double y = std::fabs(x);
    if (y <= THRESHOLD) {
        const double s = y > X_SMALL ? y * y : 0;
        double num = A[4] * s;
        double den = s;
        for (int i = 0; i < 3; ++i) {
            num = (num + A[i]) * s;
            den = (den + B[i]) * s;
        }
        double r = x * (num + A[3]) / (den + B[3]);
        if (kind != 0) r = 1 - r;
        if (kind == 2) r = std::exp(s) * r;
        return r;
    }
    double r = upperRanges(y, kind);
    if (kind == 0) {
        r = erfHalfForm ? (0.5 - r) + 0.5 : 2 * 0.5 - r;
        return x < 0 ? -r : r;
    }
    if (kind == 1) return x < 0 ? 2 - r : r;
    if (x >= 0) return r;
    if (x < X_NEG) return X_INF;
    const double u = std::trunc(x * 16) / 16;
    const double ex = std::exp(u * u) * std::exp((x - u) * (x + u));
    return (ex + ex) - r;
}

} // namespace

double erf(const double& x) {
    return evaluate(x, 0, false);
}

double erfc(const double& x) {
    return evaluate(x, 1, false);
}

double erfcx(const double& x) {
    return evaluate(x, 2, false);
}

void erf_core(const double& x, double& result, const int& kind) {
    result = evaluate(x, kind == 0 || kind == 1 ? kind : 2, true);
}

} // namespace semquill
