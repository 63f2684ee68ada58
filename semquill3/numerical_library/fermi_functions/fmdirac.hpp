// Fermi-Dirac integrals of the orders -3/2, -1/2, 1/2 and 3/2 by fixed
// piecewise rational approximations: the fast path of the density code.
//
// Normalisation: F_j(x) = 1/Gamma(j+1) * int_0^inf t^j / (exp(t-x) + 1) dt, so
// F_j(x) -> exp(x) for x -> -inf and F_j(x) -> x^(j+1)/Gamma(j+2) for x -> +inf.
// Each function costs at most one exponential or one square root and two short
// polynomials; none can fail. A NaN argument gives NaN.
//
// Orders -1/2, 1/2, 3/2: the rational approximations of H. M. Antia,
// Astrophys. J. Suppl. 84, 101 (1993), of the integrals without 1/Gamma(j+1),
// which is applied last. x < 2: exp(x) P(e)/Q(e) in e = exp(x); x >= 2:
// x^(j+1) N(t)/D(t) in t = 1/x^2. Four coefficients below were re-derived here
// rather than copied: the numerator coefficients of e^2, e^3 and e^4 of order 3/2
// (x < 2) and the coefficient of t^10 in D of order 1/2 (x >= 2). Each was
// obtained by a linear least-squares fit of that coefficient alone, the others
// held, against 30-digit values of -Li_{j+1}(-exp(x)) on 120 to 160 points of
// its interval. Measured against 30-digit values (steps of 0.01 from -50 to
// 100, 0.0005 around the split at 2, and out to 1e6), the approximations reach
// a relative error of 2.9e-12 for -1/2 (worst near x = 33), 1.2e-12 for 1/2
// (near x = 2.03) and 7.5e-13 for 3/2 (near x = 1.97).
//
// Order -3/2 has tables of its own, fitted here: relative minimax fits (a
// linearised least-squares iteration with Lawson reweighting, in 50-digit
// arithmetic against -Li_{-1/2}(-exp(x)) on Chebyshev points) of
//   x < 0:       exp(x) (1 + e R(e)),           R of degree 5/5 in e = exp(x)
//   0 <= x < 4:  R(x),                          degree 8/8
//   4 <= x < 20: R(x),                          degree 10/10
//   x >= 20:     (t R(t) + 1/sqrt(pi))/sqrt(x), degree 5/5 in t = 1/x^2
// with the constant terms held at -1.4142135623731051 (the series
// e - sqrt(2) e^2 + ...), 0.38010481260967605 (F(0)), 0.39153269200636254 and
// 0.6960409997305907 (the first asymptotic correction pi^(3/2)/8). Evaluated
// in double precision the four branches agree with the integral to 2.5e-14
// relative, and neighbouring branches agree at 0, 4 and 20 to 2.3e-14. Every
// denominator stays positive on its interval.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace sq3::fmdirac {

inline constexpr double inv_sqrt_pi = 0.5641895835477563;     // 1/Gamma(1/2)
inline constexpr double two_inv_sqrt_pi = 1.1283791670955126; // 1/Gamma(3/2)
inline constexpr double four_3rd_sqrt_pi = 0.752252778063675; // 1/Gamma(5/2)
inline constexpr double exp_m700 = 9.85967654375977e-305;
inline constexpr double exp_p700 = 1.0142320547350045e304;

// (c_0 + c_1 x + ... + c_n x^n) / (1 + c_{n+1} x + ... + c_{n+m} x^m).
inline double ratfun(double x, std::span<const double> c, int n, int m) {
    double p = c[static_cast<std::size_t>(n)];
    for (int k = n - 1; k >= 0; --k)
        p = p * x + c[static_cast<std::size_t>(k)];
    double q = 0.0;
    for (int k = n + m; k > n; --k)
        q = (q + c[static_cast<std::size_t>(k)]) * x;
    return p / (1.0 + q);
}

namespace detail {

// Horner's rule, lowest coefficient first.
template <std::size_t N> inline double poly(const std::array<double, N>& c, double t) {
    double r = c[N - 1];
    for (std::size_t k = N - 1; k-- > 0;)
        r = r * t + c[k];
    return r;
}

// exp(x) for the low branches (only taken below their upper bound).
inline double exp_low(double x) {
    return x < -700.0 ? exp_m700 : std::exp(x);
}

inline constexpr std::array<double, 11> m3half_left = {
    -1.4142135623731051,  -2.7019750649249685,   -1.756539012071997, -0.44638567103841775,
    -0.03542891767928686, 1.260848752901517e-06, 3.1353297623992256, 3.6678261309887126,
    1.9549065379204462,   0.45756512717765346,   0.03536502300314882};
inline constexpr std::array<double, 17> m3half_center = {
    0.38010481260967605,    0.23180519167037125,   0.08850723355609054,    0.024583322821274428,
    0.005279046820328604,   0.0008807714535943377, 0.00011947059420215854, 1.2370572735684796e-05,
    4.0705003987461924e-07, 0.2976134929006459,    0.2554736542706461,     0.061411408680392555,
    0.021769062942922007,   0.0036691978906598466, 0.0006853411633369923,  5.26659438267065e-05,
    6.5946633777906885e-06};
inline constexpr std::array<double, 21> m3half_rwing = {
    0.39153269200636254,    0.4904999526497011,      0.22480512734142907,    -0.005156909224472569,
    0.013125161753822914,   -0.00032040117389720225, 0.00013877472454525066, 5.743147868901704e-08,
    3.2497059016333056e-07, 1.2871150012130471e-08,  2.3704547676499215e-11, 1.0617305523397442,
    0.2724942898118222,     0.1380782761633739,      0.023331618666087645,   0.0037748038222607267,
    0.00023452296320186693, 4.7185695927827027e-05,  1.5674424028718002e-07, 1.705334817164036e-07,
    1.5294339760119382e-09};
inline constexpr std::array<double, 11> m3half_right = {
    0.6960409997305907, -572.3154308368967,  233053.26235242715, -42424806.22166034,
    3048999957.1050158, -29081614028.091396, -832.3190660791689, 342953.18154159584,
    -64203622.54006407, 4947810695.593921,   -78485888869.71123};

// Order -1/2.
inline constexpr std::array<double, 8> mhalf_p = {
    1.71446374704454e7, 3.88148302324068e7, 3.16743385304962e7, 1.14587609192151e7,
    1.83696370756153e6, 1.14980998186874e5, 1.98276889924768e3, 1.0};
inline constexpr std::array<double, 8> mhalf_q = {9.67282587452899e6, 2.87386436731785e7, 3.26070130734158e7,
                                                  1.77657027846367e7, 4.81648022267831e6, 6.13709569333207e5,
                                                  3.13595854332114e4, 4.35061725080755e2};
inline constexpr std::array<double, 12> mhalf_n = {
    -4.46620341924942e-15, -1.58654991146236e-12, -4.44467627042232e-10, -6.84738791621745e-8,
    -6.64932238528105e-6,  -3.69976170193942e-4,  -1.12295393687006e-2,  -1.60926102124442e-1,
    -8.52408612877447e-1,  -7.45519953763928e-1,  2.98435207466372,      1.0};
inline constexpr std::array<double, 12> mhalf_d = {
    -2.23310170962369e-15, -7.94193282071464e-13, -2.22564376956228e-10, -3.43299431079845e-8,
    -3.33919612678907e-6,  -1.86432212187088e-4,  -5.69764436880529e-3,  -8.34904593067194e-2,
    -4.78770844009440e-1,  -4.99759250374148e-1,  1.86795964993052,      4.16485970495288e-1};

// Order 1/2.
inline constexpr std::array<double, 8> phalf_p = {
    5.75834152995465e6, 1.30964880355883e7, 1.07608632249013e7, 3.93536421893014e6,
    6.42493233715640e5, 4.16031909245777e4, 7.77238678539648e2, 1.0};
inline constexpr std::array<double, 8> phalf_q = {6.49759261942269e6, 1.70750501625775e7, 1.69288134856160e7,
                                                  7.95192647756086e6, 1.83167424554505e6, 1.95155948326832e5,
                                                  8.17922106644547e3, 9.02129136642157e1};
inline constexpr std::array<double, 11> phalf_n = {4.85378381173415e-14,
                                                   1.64429113030738e-11,
                                                   3.76794942277806e-9,
                                                   4.69233883900644e-7,
                                                   3.40679845803144e-5,
                                                   1.32212995937796e-3,
                                                   2.60768398973913e-2,
                                                   2.48653216266227e-1,
                                                   1.08037861921488,
                                                   1.91247528779676,
                                                   1.0};
inline constexpr std::array<double, 12> phalf_d = {
    7.28067571760518e-14, 2.45745452167585e-11, 5.62152894375277e-9, 6.96888634549649e-7,
    5.02360015186394e-5,  1.92040136756592e-3,  3.66887808002874e-2, 3.24095226486468e-1,
    1.16434871200131,     1.34981244060549,     2.01311837012388e-1, -2.14562434782759e-2};

// Order 3/2.
inline constexpr std::array<double, 7> p3half_p = {4.32326386604283e4,
                                                   8.55472308218786e4,
                                                   5.95275291211152e4,
                                                   1.77294861571798e4,
                                                   2.21876607796883e3,
                                                   9.90562948053193e1,
                                                   1.0};
inline constexpr std::array<double, 8> p3half_q = {3.25218725353467e4, 7.01022511904373e4, 5.50859144223638e4,
                                                   1.95942074576400e4, 3.20803912586318e3, 2.20853967067789e2,
                                                   5.05580641737527e0, 1.99507945223266e-2};
inline constexpr std::array<double, 10> p3half_n = {
    2.80452693148553e-13, 8.60096863656367e-11, 1.62974620742993e-8, 1.63598843752050e-6, 9.12915407846722e-5,
    2.62988766922117e-3,  3.85682997219346e-2,  2.78383256609605e-1, 9.02250179334496e-1, 1.0};
inline constexpr std::array<double, 11> p3half_d = {
    7.01131732871184e-13, 2.10699282897576e-10, 3.94452010378723e-8, 3.84703231868724e-6,
    2.04569943213216e-4,  5.31999109566385e-3,  6.39899717779153e-2, 3.14236143831882e-1,
    4.70252591891375e-1,  -2.15540156936373e-2, 2.34829436438087e-3};

} // namespace detail

// F_{-3/2}(x) for x < 0 from e = exp(x): callers that have the exponential
// already (a product of two of them) skip its evaluation.
inline double fd_m3half_below_0(double e) {
    return e * (1.0 + e * ratfun(e, detail::m3half_left, 5, 5));
}

// F_{-3/2}(x).
inline double fd_m3half(double x) {
    using namespace detail;
    if (x < 0.0) return fd_m3half_below_0(exp_low(x));
    if (x < 4.0) return ratfun(x, m3half_center, 8, 8);
    if (x < 20.0) return ratfun(x, m3half_rwing, 10, 10);
    const double t = 1.0 / (x * x);
    return (t * ratfun(t, m3half_right, 5, 5) + inv_sqrt_pi) / std::sqrt(x);
}

// F_{-1/2}(x) for x < 2 from e = exp(x).
inline double fd_mhalf_below_2(double e) {
    return e * detail::poly(detail::mhalf_p, e) / detail::poly(detail::mhalf_q, e) * inv_sqrt_pi;
}

// F_{-1/2}(x).
inline double fd_mhalf(double x) {
    using namespace detail;
    if (x < 2.0) return fd_mhalf_below_2(exp_low(x));
    const double t = 1.0 / (x * x);
    return std::sqrt(x) * poly(mhalf_n, t) / poly(mhalf_d, t) * inv_sqrt_pi;
}

// F_{1/2}(x).
inline double fd_phalf(double x) {
    using namespace detail;
    if (x < 2.0) {
        const double e = exp_low(x);
        return e * poly(phalf_p, e) / poly(phalf_q, e) * two_inv_sqrt_pi;
    }
    const double t = 1.0 / (x * x);
    return x * std::sqrt(x) * poly(phalf_n, t) / poly(phalf_d, t) * two_inv_sqrt_pi;
}

// F_{3/2}(x).
inline double fd_p3half(double x) {
    using namespace detail;
    if (x < 2.0) {
        const double e = exp_low(x);
        return e * poly(p3half_p, e) / poly(p3half_q, e) * four_3rd_sqrt_pi;
    }
    const double t = 1.0 / (x * x);
    return x * x * std::sqrt(x) * poly(p3half_n, t) / poly(p3half_d, t) * four_3rd_sqrt_pi;
}

// F_0(x) = ln(1 + exp(x)).
inline double fd_zero(double x) {
    if (x < -45.0) return detail::exp_low(x);
    if (x < -6.0) {
        const double e = std::exp(x);
        return e * (1.0 - e * (1.0 / 2 - e * (1.0 / 3 - e * (1.0 / 4 - e * (1.0 / 5 - e / 6)))));
    }
    // log1p keeps the digits that log(exp(x) + 1) loses to the rounding of the
    // sum where exp(x) is small.
    if (x < 45.0) return std::log1p(std::exp(x));
    return x;
}

// F_{-1}(x) = 1/(1 + exp(-x)). NaN gives NaN.
inline double fd_mone(double x) {
    if (std::isnan(x)) return x;
    if (x < -700.0) return exp_m700;
    if (x > 700.0) return 1.0;
    return 1.0 / (std::exp(-x) + 1.0);
}

inline double fd_fermi(double x) {
    return fd_mone(x);
}

// exp(x)/(1 + exp(x))^2.
inline double fd_dfermi(double x) {
    if (!(std::abs(0.5 * x) <= 350.0)) return 9.859676543759773e-305;
    const double b = std::exp(-0.5 * x);
    const double s = b + 1.0 / b;
    return 1.0 / (s * s);
}

// exp(x) with guards at |x| = 350.
inline double fd_exp(double x) {
    if (!(x <= 350.0)) return 1.0070908870280797e152;
    if (x < -350.0) return 9.92959039626498e-153;
    return std::exp(x);
}

} // namespace sq3::fmdirac
