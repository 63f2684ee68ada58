// The Fermi-Dirac series as they stood before their evaluation was made
// cheaper: the tests compare the present routines with these bit for bit.
// Only the diagnostics are dropped (fererr prints nothing here).
#pragma once

#include "numerical_library/fermi_functions/fermi_special_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace fermi_reference {

using sq3::fermi_functions::eps;
using sq3::fermi_functions::itmax;
using sq3::fermi_functions::ln_xmin;
using sq3::fermi_functions::xmax;
using sq3::fermi_functions::xmin;
inline constexpr int nmax = 100;

struct whiz_state {
    std::array<double, itmax> qnum{};
    std::array<double, itmax> qden{};
    double s = 0.0;
};
struct gamma_result {
    double gamma = 0.0;
    int ierr = 0;
};
struct fd_result {
    double fd = 0.0;
    int ierr = 0;
};

inline gamma_result gammac(double x, double eps_ = eps, double xmax_ = xmax);
inline double u1kumm(double a, double x, double eps_, double xmax_, double relerr);
inline double m1kumm(double a, double x, double eps_, double xmax_, double relerr);
inline double gamma_sign(double x);
inline double etan(int n);
inline double etarie(double s, double eps_, double xmax_, double relerr);
inline void fererr(std::string_view);
inline fd_result fermid(double ord, double x, double relerr);

namespace detail {

constexpr double pi = std::numbers::pi;
// Guard against a zero denominator in the continued fractions.
constexpr double tiny = 1.0e-300;

// The continued fractions stop on a step that changes the value by less than
// this. Their values enter the Fermi-Dirac series as differences of nearly
// equal numbers, so a step is required to be 100 times below relerr.
inline double cf_tolerance(double relerr) {
    return std::max(0.01 * relerr, eps);
}

inline bool is_integer(double s, double eps_) {
    return std::abs(s) * eps_ >= std::abs(s - std::round(s));
}

// sin(pi y), exact at the integers.
inline double sinpi(double y) {
    const double r = std::fmod(y, 2.0);
    if (r == 0.0 || std::abs(r) == 1.0) return 0.0;
    return std::sin(pi * r);
}

// Gamma on (0, 12) by the rational approximation on [1, 2] (W. J. Cody's
// minimax coefficients), carried by Gamma(x+1) = x Gamma(x).
inline double gamma_small(double x) {
    static constexpr double p[8] = {-1.71618513886549492533811e+0, 2.47656508055759199108314e+1,
                                    -3.79804256470945635097577e+2, 6.29331155312818442661052e+2,
                                    8.66966202790413211295064e+2,  -3.14512729688483675254357e+4,
                                    -3.61444134186911729807069e+4, 6.64561438202405440627855e+4};
    static constexpr double q[8] = {-3.08402300119738975254353e+1, 3.15350626979604161529144e+2,
                                    -1.01515636749021914166146e+3, -3.10777167157231109440444e+3,
                                    2.25381184209801510330112e+4,  4.75584627752788110767815e+3,
                                    -1.34659959864969306392456e+5, -1.15132259675553483497211e+5};
    double y = x;
    int n = 0;
    if (y < 1.0) {
        y += 1.0;
    } else {
        n = static_cast<int>(y) - 1;
        y -= n;
    }
    const double z = y - 1.0;
    double num = 0.0, den = 1.0;
    for (int i = 0; i < 8; ++i) {
        num = (num + p[i]) * z;
        den = den * z + q[i];
    }
    double r = num / den + 1.0;
    if (x < 1.0) return r / x;
    for (int i = 0; i < n; ++i)
        r *= y++;
    return r;
}

// ln Gamma(x) for x >= 12: Stirling's formula with the corrections in 1/x to 1/x^13.
inline double lngamma_large(double x) {
    static constexpr double c[7] = {1.0 / 12.0,   -1.0 / 360.0,      1.0 / 1260.0, -1.0 / 1680.0,
                                    1.0 / 1188.0, -691.0 / 360360.0, 1.0 / 156.0};
    const double r = 1.0 / x, r2 = r * r;
    double s = c[6];
    for (int i = 5; i >= 0; --i)
        s = s * r2 + c[i];
    return (x - 0.5) * std::log(x) - x + 0.9189385332046728 + s * r;
}

inline gamma_result gamma_positive(double x, double eps_, double xmax_) {
    if (x < eps_) return {1.0 / x, 0};
    if (x >= 12.0) {
        const double lg = lngamma_large(x);
        if (lg > std::log(xmax_)) return {lg, -1};
        return {std::exp(lg), 0};
    }
    return {gamma_small(x), 0};
}

} // namespace detail
using namespace detail;

inline double whiz(double& term, int n, whiz_state& st) {
    if (std::abs(term) < xmin) term = std::signbit(term) ? -xmin : xmin;
    const auto m = static_cast<std::size_t>(n - 1);
    if (n == 1) {
        st.s = term;
        st.qden[0] = 1.0 / term;
        st.qnum[0] = 1.0;
    } else {
        st.s += term;
        st.qden[m] = 1.0 / (term * n * n);
        st.qnum[m] = st.s * st.qden[m];
        const double ratio = static_cast<double>(n - 1) / n;
        double factor = 1.0;
        for (std::size_t j = m; j-- > 0;) {
            const double cj = static_cast<double>(j + 1) * factor / n;
            factor *= ratio;
            st.qden[j] = st.qden[j + 1] - cj * st.qden[j];
            st.qnum[j] = st.qnum[j + 1] - cj * st.qnum[j];
        }
    }
    return st.qnum[0] / st.qden[0];
}

inline gamma_result gammac(double x, double eps_, double xmax_) {
    if (x > 0.0) return gamma_positive(x, eps_, xmax_);
    // Reflection; at a pole the result is an infinite logarithm, so 1/Gamma = 0.
    const double s = sinpi(x);
    if (s == 0.0) return {INFINITY, -1};
    const gamma_result g = gamma_positive(1.0 - x, eps_, xmax_);
    if (g.ierr == 0) {
        const double d = s * g.gamma;
        if (std::abs(d) * xmax_ > pi) return {pi / d, 0};
        return {std::log(pi) - std::log(std::abs(d)), -1};
    }
    return {std::log(pi) - std::log(std::abs(s)) - g.gamma, -1};
}

inline double gamma_sign(double x) {
    if (x > 0.0) return 1.0;
    return std::fmod(std::floor(x), 2.0) == 0.0 ? 1.0 : -1.0;
}

inline double etan(int n) {
    static constexpr double table[84] = {
        0.6931471805599453,
        0.8224670334241132,
        0.9015426773696957,
        0.9470328294972459,
        0.9721197704469093,
        0.9855510912974351,
        0.9925938199228302,
        0.9962330018526478,
        0.9980942975416053,
        0.9990395075982715,
        0.9995171434980608,
        0.9997576851438582,
        0.9998785427632652,
        0.9999391703459797,
        0.9999695512130993,
        0.9999847642149061,
        0.999992378292041,
        0.9999961878696101,
        0.9999980935081717,
        0.9999990466115816,
        0.9999995232582155,
        0.9999997616132308,
        0.9999998808013184,
        0.9999999403988924,
        0.999999970198857,
        0.999999985099232,
        0.9999999925495505,
        0.9999999962747534,
        0.9999999981373694,
        0.9999999990686823,
        0.9999999995343404,
        0.9999999997671699,
        0.9999999998835849,
        0.9999999999417925,
        0.9999999999708962,
        0.9999999999854481,
        0.999999999992724,
        0.999999999996362,
        0.999999999998181,
        0.9999999999990905,
        0.9999999999995453,
        0.9999999999997726,
        0.9999999999998863,
        0.9999999999999432,
        0.9999999999999716,
        0.9999999999999858,
        0.9999999999999929,
        0.9999999999999964,
        0.9999999999999982,
        0.9999999999999991,
        0.9999999999999996,
        0.9999999999999998,
        0.9999999999999999,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
        1.0,
    };
    if (n <= 0) return 0.5;
    if (n <= 84) return table[n - 1];
    return 1.0;
}

inline double etalev(double s, double relerr) {
    whiz_state st;
    double result = 0.0, previous = 0.0;
    for (int k = 1; k <= itmax; ++k) {
        double term = (k % 2 == 1 ? 1.0 : -1.0) * std::pow(static_cast<double>(k), -s);
        result = whiz(term, k, st);
        if (std::abs(result) * relerr >= std::abs(result - previous)) break;
        previous = result;
    }
    return result;
}

inline double etarie(double s, double eps_, double xmax_, double relerr) {
    if (s == 0.0) return 0.5;
    if (s < 0.0 && std::fmod(s, 2.0) == 0.0) return 0.0;
    if (s > -1.0) return is_integer(s, eps_) ? etan(static_cast<int>(std::round(s))) : etalev(s, relerr);
    // Functional equation: eta(s) = (2^s - 2)/(1 - 2^s) pi^(s-1) sin(pi s/2) Gamma(1-s) eta(1-s).
    const double s1 = 1.0 - s;
    const double eta1 = is_integer(s1, eps_) ? etan(static_cast<int>(std::round(s1))) : etalev(s1, relerr);
    const double two_s = std::exp2(s);
    const double factor = (two_s - 2.0) / (1.0 - two_s) * sinpi(0.5 * s);
    const gamma_result g = gammac(s1, eps_, xmax_);
    if (g.ierr == 0) return factor * std::pow(pi, s - 1.0) * g.gamma * eta1;
    return factor * std::exp((s - 1.0) * std::log(pi) + g.gamma + std::log(eta1));
}

inline double u1kumm(double a, double x, double eps_, double xmax_, double relerr) {
    if (x == 0.0) return -1.0 / a;
    if (a <= 0.0) {
        // The continued fraction converges slowly for small x: there U(1, 1+a, x)
        // comes from U(1, 1+b, x), b = a + n in (0, 1], by the downward recurrence
        // U(1, a, x) = (x U(1, 1+a, x) - 1) / (a - 1).
        const double n = std::floor(-a) + 1.0;
        const double b = a + n;
        if (x < b + 1.0) {
            double u = u1kumm(b, x, eps_, xmax_, relerr);
            for (double c = b; c > a + 0.5; c -= 1.0)
                u = (x * u - 1.0) / (c - 1.0);
            return u;
        }
    } else if (x < a + 1.0) {
        // e^x x^-a (Gamma(a) - gamma(a, x)) with the series of the lower incomplete Gamma.
        const gamma_result g = gammac(a, eps_, xmax_);
        const double first =
            g.ierr == 0 ? g.gamma * std::exp(x - a * std::log(x)) : std::exp(x + g.gamma - a * std::log(x));
        double term = 1.0 / a, sum = term;
        for (int k = 1; k < itmax; ++k) {
            term *= x / (a + k);
            sum += term;
            if (term < relerr * sum) break;
        }
        return first - sum;
    }
    // Legendre's continued fraction of e^x x^-a Gamma(a, x), in its even form
    // 1/(x+1-a - 1(1-a)/(x+3-a - 2(2-a)/(x+5-a - ...))), by Lentz's method.
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= itmax; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::abs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::abs(del - 1.0) <= cf_tolerance(relerr)) break;
    }
    return h;
}

inline double m1kumm(double a, double x, double eps_, double xmax_, double relerr) {
    if (x == 0.0) return 1.0;
    const double cc = -(2.0 / 3.0) * std::log10(relerr);
    if (x > std::max({std::abs(cc - a), a - 1.0, cc + 2.0 - a * (cc / 10.0 + 2.0)})) {
        // Large x: M = (a+1)/x (1 - u + sum_k (-a)_k / x^k),
        // u = cos(pi a) Gamma(a+1) e^-x x^-a.
        const gamma_result g = gammac(a + 1.0, eps_, xmax_);
        const double cospia = sinpi(a + 0.5);
        bool usable = true;
        double u = 0.0;
        if (g.ierr == 0) {
            u = cospia * g.gamma * std::exp(-x - a * std::log(x));
        } else {
            const double lu = g.gamma - x - a * std::log(x);
            if (lu < std::log(xmax_))
                u = cospia * gamma_sign(a + 1.0) * std::exp(lu);
            else
                usable = false;
        }
        if (usable) {
            double sum = 1.0 - u, term = 1.0, previous = 1.0;
            for (int k = 1; k <= itmax; ++k) {
                term *= (k - 1.0 - a) / x;
                if (std::abs(term) >= previous) break;
                sum += term;
                if (std::abs(term) <= relerr * std::abs(sum)) return (a + 1.0) / x * sum;
                previous = std::abs(term);
            }
        }
    }
    // M(1, c, -x) = 1/(1 + x/(c - x/(c+1 + c x/(c+2 - 2x/(c+3 + (c+1)x/(c+4 - ...)))))),
    // c = a + 2, by Lentz's method, two partial steps per pass.
    const double c1 = a + 2.0;
    double f = 1.0, cl = f, dl = 0.0;
    int j = 0;
    for (int pass = 0; pass < itmax; ++pass) {
        double change = 0.0;
        for (int half = 0; half < 2; ++half) {
            ++j;
            double aj;
            if (j == 1)
                aj = x;
            else if (j % 2 == 0)
                aj = -(j / 2) * x;
            else
                aj = (c1 + (j - 1) / 2 - 1.0) * x;
            const double bj = c1 + j - 1.0;
            dl = bj + aj * dl;
            if (std::abs(dl) < tiny) dl = tiny;
            cl = bj + aj / cl;
            if (std::abs(cl) < tiny) cl = tiny;
            dl = 1.0 / dl;
            const double del = cl * dl;
            f *= del;
            change = std::max(change, std::abs(del - 1.0));
        }
        if (change <= cf_tolerance(relerr)) break;
    }
    return 1.0 / f;
}

inline void fererr(std::string_view) {}

namespace detail {

inline bool is_integer(double ord) {
    return std::abs(ord - std::round(ord)) <= std::abs(ord) * eps;
}

// cos(pi y), exact zero at the half-integers.
inline double cospi(double y) {
    const double r = std::fmod(std::abs(y), 2.0);
    if (r == 0.5 || r == 1.5) return 0.0;
    return std::cos(pi * r);
}

// x^(ord+1) / Gamma(ord+2), in logarithms when Gamma overflows.
inline double power_over_gamma(double ord, double x, double eps_, double xmax_) {
    const gamma_result g = gammac(ord + 2.0, eps_, xmax_);
    if (g.ierr == 0) return std::pow(x, ord + 1.0) / g.gamma;
    return gamma_sign(ord + 2.0) * std::exp((ord + 1.0) * std::log(x) - g.gamma);
}

// b^p / Gamma(q), in logarithms when Gamma overflows.
inline double power_over_gamma_at(double b, double p, double q) {
    const gamma_result g = gammac(q, eps, xmax);
    if (g.ierr == 0) return std::pow(b, p) / g.gamma;
    return gamma_sign(q) * std::exp(p * std::log(b) - g.gamma);
}

} // namespace detail
using namespace detail;

inline fd_result fdnint(int n, double x) {
    if (n < -nmax - 1) {
        fererr(" FDNINT:  order too large:  increase parameter NMAX");
        return {0.0, 3};
    }
    if (n == 0) return {x >= 0.0 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x)), 0};
    if (n == -1) {
        if (x >= 0.0) return {1.0 / (1.0 + std::exp(-x)), 0};
        const double e = std::exp(x);
        return {e / (1.0 + e), 0};
    }
    // F_n = d^k/dx^k F_-1 = y P_k(y) / (1+y)^(k+1), k = -n-1, with y = exp(x) for
    // x < 0 and the mirrored form y = exp(-x), polynomial (-1)^(k-1) P_k, for
    // x >= 0, so that no exponential overflows. P_k holds the signed Eulerian numbers.
    const int k = -n - 1;
    std::array<double, nmax> a{};
    a[0] = 1.0;
    for (int i = 2; i <= k; ++i) {
        a[i - 1] = -a[i - 2];
        for (int m = i - 1; m >= 2; --m)
            a[m - 1] = m * a[m - 1] - (i - m + 1) * a[m - 2];
    }
    const double y = std::exp(x < 0.0 ? x : -x);
    double p = a[k - 1];
    for (int m = k - 1; m >= 1; --m)
        p = p * y + a[m - 1];
    if (x >= 0.0 && k % 2 == 0) p = -p;
    return {y * p / std::pow(1.0 + y, k + 1), 0};
}

inline fd_result fdneg(double ord, double x, double /*xmin_*/, double relerr) {
    if (x <= ln_xmin) return {0.0, 0};
    // sum_k (-1)^(k+1) exp(k x) / k^(ord+1), accelerated.
    whiz_state st;
    double result = 0.0, previous = 0.0;
    int settled = 0;
    for (int k = 1; k <= itmax; ++k) {
        double term =
            (k % 2 == 1 ? 1.0 : -1.0) * std::exp(k * x - (ord + 1.0) * std::log(static_cast<double>(k)));
        result = whiz(term, k, st);
        // Two settled steps in a row, as in fdpos: near x = 0 the accelerated
        // value can repeat itself by chance one step and still be 1e-12 off.
        if (k > 1 && std::abs(result - previous) <= relerr * std::abs(result)) {
            if (++settled == 2) return {result, 0};
        } else {
            settled = 0;
        }
        if ((k + 1) * x < ln_xmin) return {result, 0};
        previous = result;
    }
    fererr(" FDNEG:  RELERR not achieved:  increase parameter ITMAX");
    return {result, 4};
}

inline fd_result fdeta(double ord, double x, double eps_, double xmax_, double relerr) {
    // Taylor series about 0: F_ord(x) = sum_k eta(ord + 1 - k) x^k / k!.
    double sum = 0.0, xk = 1.0;
    int small = 0;
    for (int k = 0; k < itmax; ++k) {
        if (k > 0) xk *= x / k;
        const double term = etarie(ord + 1.0 - k, eps_, xmax_, relerr) * xk;
        sum += term;
        if (std::abs(term) <= relerr * std::abs(sum)) {
            if (++small == 3) return {sum, 0};
        } else {
            small = 0;
        }
    }
    fererr(" FDETA:  RELERR not achieved:  increase parameter ITMAX");
    return {sum, 4};
}

inline fd_result fdpos(double ord, double x, double eps_, double xmax_, double relerr) {
    // F = x^(ord+1)/Gamma(ord+2) (1 + S),
    // S = sum_k (-1)^(k+1) [(ord+1) U(1, ord+2, kx) - M(1, ord+2, -kx)].
    const double prefactor = power_over_gamma(ord, x, eps_, xmax_);
    whiz_state st;
    double s = 0.0, previous = 0.0;
    int settled = 0;
    for (int k = 1; k <= itmax; ++k) {
        const double kx = k * x;
        double term = (k % 2 == 1 ? 1.0 : -1.0) * ((ord + 1.0) * u1kumm(ord + 1.0, kx, eps_, xmax_, relerr) -
                                                   m1kumm(ord, kx, eps_, xmax_, relerr));
        s = whiz(term, k, st);
        // Two settled steps in a row: a single one can be a chance near-repeat of
        // the accelerated value.
        if (k > 1 && std::abs(s - previous) <= relerr * std::abs(1.0 + s)) {
            if (++settled == 2) return {prefactor * (1.0 + s), 0};
        } else {
            settled = 0;
        }
        previous = s;
    }
    fererr(" FDPOS:  RELERR not achieved:  increase parameter ITMAX");
    return {prefactor * (1.0 + s), 4};
}

inline fd_result fdasym(double ord, double x, double eps_, double xmax_, double xmin_, double relerr) {
    // F = cos(pi ord) F(-x) + 2 x^(ord+1)/Gamma(ord+2) (1/2 + sum_i c_i eta(2i)),
    // c_i = (ord+1) ord (ord-1) ... (ord+2-2i) / x^(2i).
    const bool integer = is_integer(ord);
    const double x2 = x * x;
    double sum = 0.5, c = 1.0, previous = 0.5;
    bool done = false;
    for (int i = 1; i <= itmax; ++i) {
        c *= (ord + 3.0 - 2.0 * i) * (ord + 2.0 - 2.0 * i) / x2;
        const double term = c * etan(2 * i);
        if (!integer && std::abs(term) >= std::abs(previous)) return {0.0, 1};
        sum += term;
        // The remainder of the expansion is not bounded by its last term (near
        // the threshold of fermid the terms keep one sign and shrink slowly), so
        // the sum stops a decade below relerr. An expansion whose terms grow
        // before that returns code 1, and fermid takes fdeta or fdpos instead.
        if (std::abs(term) <= 0.1 * relerr * std::abs(sum)) {
            done = true;
            break;
        }
        previous = term;
    }
    const double cosine = cospi(ord);
    const double mirror = cosine == 0.0 ? 0.0 : cosine * fdneg(ord, -x, xmin_, relerr).fd;
    const double fd = mirror + 2.0 * power_over_gamma(ord, x, eps_, xmax_) * sum;
    if (!done) {
        fererr(" FDASYM:  RELERR not achieved:  increase parameter ITMAX");
        return {fd, 4};
    }
    return {fd, 0};
}

inline fd_result fermid(double ord, double x, double relerr) {
    if (relerr < eps) {
        fererr(" FERMID:  Input error:  RELERR is smaller than the machine precision");
        return {0.0, 1};
    }
    if (std::isnan(ord) || std::isnan(x)) {
        fererr(" FERMID:  Input error:  ORD or X is not a number");
        return {std::numeric_limits<double>::quiet_NaN(), 5};
    }
    const bool integer = is_integer(ord);
    if (integer && ord <= 0.0) return fdnint(static_cast<int>(std::round(ord)), x);
    if (x <= 0.0) return fdneg(ord, x, xmin, relerr);
    const double d = -std::log10(relerr);
    const double t = std::max({std::sqrt(std::abs((2.0 * d - 1.0 - ord) * (2.0 * d - ord))), ord - 1.0,
                               2.0 * d - ord * (d / 10.0 + 2.0)});
    if (integer || x > t) {
        const fd_result r = fdasym(ord, x, eps, xmax, xmin, relerr);
        if (r.ierr == 0) return r;
    }
    fd_result r =
        ord > -2.0 && x < 2.0 / 3.0 ? fdeta(ord, x, eps, xmax, relerr) : fdpos(ord, x, eps, xmax, relerr);
    // Far outside the orders the program uses, the series can run out of range
    // without noticing; a value that is not finite is never returned as a success.
    if (r.ierr == 0 && !std::isfinite(r.fd)) {
        fererr(" FERMID:  RELERR not achieved:  the series left the range of the real numbers");
        r = {0.0, 4};
    }
    return r;
}

inline fd_result ferinc(double ord, double x, double b, double relerr) {
    if (relerr < eps) {
        fererr(" FERINC:  Input error:  RELERR smaller than machine precision");
        return {0.0, 1};
    }
    if (b < 0.0) {
        fererr(" FERINC:  Input error:  B is lower than zero");
        return {0.0, 2};
    }
    if (std::isnan(ord) || std::isnan(x) || std::isnan(b)) {
        fererr(" FERINC:  Input error:  ORD, X or B is not a number");
        return {std::numeric_limits<double>::quiet_NaN(), 5};
    }
    if (b == 0.0) return fermid(ord, x, relerr);
    if (is_integer(ord) && ord <= 0.0) {
        if (std::round(ord) != 0.0) return {0.0, 0};
        const double d = x - b;
        return {d >= 0.0 ? d + std::log1p(std::exp(-d)) : std::log1p(std::exp(d)), 0};
    }
    whiz_state st;
    double s = 0.0, previous = 0.0;
    if (b < x) {
        // F(x, b) = F(x) - b^(ord+1)/Gamma(ord+2) (1 - S),
        // S = sum_k (-1)^(k+1) exp(k(b-x)) M(1, ord+2, -kb).
        // The code of the complete integral is kept unless the series fails.
        const fd_result complete = fermid(ord, x, relerr);
        const double prefactor = power_over_gamma_at(b, ord + 1.0, ord + 2.0);
        for (int k = 1; k <= itmax; ++k) {
            double term =
                (k % 2 == 1 ? 1.0 : -1.0) * std::exp(k * (b - x)) * m1kumm(ord, k * b, eps, xmax, relerr);
            s = whiz(term, k, st);
            const double fdi = complete.fd - prefactor * (1.0 - s);
            if ((k > 1 && std::abs(s - previous) <= relerr * std::abs(1.0 - s)) ||
                (k + 1) * (b - x) < ln_xmin)
                return {fdi, complete.ierr};
            previous = s;
        }
        fererr(" FERINC:  RELERR not achieved:  increase parameter ITMAX");
        return {complete.fd - prefactor * (1.0 - s), 4};
    }
    // b >= x: F(x, b) = b^(ord+1)/Gamma(ord+1) S, S = sum_k (-1)^(k+1) exp(k(x-b)) U(1, ord+2, kb).
    const double prefactor = power_over_gamma_at(b, ord + 1.0, ord + 1.0);
    for (int k = 1; k <= itmax; ++k) {
        double term =
            (k % 2 == 1 ? 1.0 : -1.0) * std::exp(k * (x - b)) * u1kumm(ord + 1.0, k * b, eps, xmax, relerr);
        s = whiz(term, k, st);
        if ((k > 1 && std::abs(s - previous) <= relerr * std::abs(s)) || (k + 1) * (x - b) < ln_xmin)
            return {prefactor * s, 0};
        previous = s;
    }
    fererr(" FERINC:  RELERR not achieved:  increase parameter ITMAX");
    return {prefactor * s, 4};
}

} // namespace fermi_reference
