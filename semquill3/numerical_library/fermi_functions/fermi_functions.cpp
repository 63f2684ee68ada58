#include "numerical_library/fermi_functions/fermi_functions.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/fermi_functions/fmdirac.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace sq3::fermi_functions {

namespace {

constexpr double pi = std::numbers::pi;

bool is_integer(double ord) {
    return std::abs(ord - std::round(ord)) <= std::abs(ord) * eps;
}

// cos(pi y), exact zero at the half-integers.
double cospi(double y) {
    const double r = std::fmod(std::abs(y), 2.0);
    if (r == 0.5 || r == 1.5) return 0.0;
    return std::cos(pi * r);
}

// x^(ord+1) / Gamma(ord+2), in logarithms when Gamma overflows.
double power_over_gamma(double ord, double x, double eps_, double xmax_) {
    const gamma_result g = gamma_of_order(ord + 2.0, eps_, xmax_);
    if (g.ierr == 0) return std::pow(x, ord + 1.0) / g.gamma;
    return gamma_sign(ord + 2.0) * std::exp((ord + 1.0) * std::log(x) - g.gamma);
}

// b^p / Gamma(q), in logarithms when Gamma overflows.
double power_over_gamma_at(double b, double p, double q) {
    const gamma_result g = gamma_of_order(q, eps, xmax);
    if (g.ierr == 0) return std::pow(b, p) / g.gamma;
    return gamma_sign(q) * std::exp(p * std::log(b) - g.gamma);
}

} // namespace

fd_result fdnint(int n, double x) {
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

fd_result fdneg(double ord, double x, double /*xmin_*/, double relerr) {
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

fd_result fdeta(double ord, double x, double eps_, double xmax_, double relerr) {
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

fd_result fdpos(double ord, double x, double eps_, double xmax_, double relerr) {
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

fd_result fdasym(double ord, double x, double eps_, double xmax_, double xmin_, double relerr) {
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

fd_result fermid(double ord, double x, double relerr) {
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

fd_result ferinc(double ord, double x, double b, double relerr) {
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
    // The series goes on past its first term unless the second underflows:
    // then the first two values of U are formed side by side.
    std::array<double, 2> first_two{};
    const bool paired = 2 * (x - b) >= ln_xmin;
    if (paired) first_two = u1kumm_pair(ord + 1.0, b, 2.0 * b, eps, xmax, relerr);
    for (int k = 1; k <= itmax; ++k) {
        const double u = paired && k <= 2 ? first_two[static_cast<std::size_t>(k - 1)]
                                          : u1kumm(ord + 1.0, k * b, eps, xmax, relerr);
        double term = (k % 2 == 1 ? 1.0 : -1.0) * std::exp(k * (x - b)) * u;
        s = whiz(term, k, st);
        if ((k > 1 && std::abs(s - previous) <= relerr * std::abs(s)) || (k + 1) * (x - b) < ln_xmin)
            return {prefactor * s, 0};
        previous = s;
    }
    fererr(" FERINC:  RELERR not achieved:  increase parameter ITMAX");
    return {prefactor * s, 4};
}

namespace {

using approximation = double (*)(double);

// The methods other than the approximation (the inline entry points take
// that one themselves).
double entry(const char* name, double ord, approximation approx, double x, std::string_view ch,
             double relerr) {
    const char c = ch.empty() ? '\0' : ch.front();
    if (c != '3') {
        out::print({std::string("Error in ") + name + ": Wrong character ch provided."});
        stop();
    }
    // The algorithm is not used in a narrow band of |x| around 354.
    const double ax = std::abs(x);
    if (353.6 < ax && ax < 354.2) return approx(x);
    const fd_result r = fermid(ord, x, relerr);
    if (r.ierr != 0) {
        out::print({std::string("Error ") + name + ": FERMID ierr= ", r.ierr});
        out::print({"Evaluation of Fermi integral failed."});
        stop();
    }
    return r.fd;
}

double entry_algorithm(const char* name, double ord, double x, double relerr) {
    const fd_result r = fermid(ord, x, relerr);
    if (r.ierr != 0) {
        out::print({std::string("Error ") + name + ": FERMID ierr= ", r.ierr});
        out::print({"Evaluation of Fermi integral failed."});
        stop();
    }
    return r.fd;
}

} // namespace

double detail::fermi_min_3_2_other(double x, std::string_view ch, double relerr) {
    return entry("fermi_min_3_2", -1.5, fmdirac::fd_m3half, x, ch, relerr);
}
double detail::fermi_min_1_2_other(double x, std::string_view ch, double relerr) {
    return entry("fermi_min_1_2", -0.5, fmdirac::fd_mhalf, x, ch, relerr);
}
double detail::fermi1_2_other(double x, std::string_view ch, double relerr) {
    return entry("fermi1_2", 0.5, fmdirac::fd_phalf, x, ch, relerr);
}
double detail::fermi3_2_other(double x, std::string_view ch, double relerr) {
    return entry("fermi3_2", 1.5, fmdirac::fd_p3half, x, ch, relerr);
}
double fermi0_0(double x, double relerr) {
    return entry_algorithm("fermi0_0", 0.0, x, relerr);
}
double fermi1_1(double x, double relerr) {
    return entry_algorithm("fermi1_1", 1.0, x, relerr);
}

} // namespace sq3::fermi_functions
