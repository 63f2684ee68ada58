#include "numerical_library/fermi_functions/fermi_special_functions.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sq3::fermi_functions {

namespace {

constexpr double pi = std::numbers::pi;
// Guard against a zero denominator in the continued fractions.
constexpr double tiny = 1.0e-300;

// The continued fractions stop on a step that changes the value by less than
// this. Their values enter the Fermi-Dirac series as differences of nearly
// equal numbers, so a step is required to be 100 times below relerr.
double cf_tolerance(double relerr) {
    return std::max(0.01 * relerr, eps);
}

bool is_integer(double s, double eps_) {
    return std::abs(s) * eps_ >= std::abs(s - std::round(s));
}

// sin(pi y), exact at the integers.
double sinpi(double y) {
    const double r = std::fmod(y, 2.0);
    if (r == 0.0 || std::abs(r) == 1.0) return 0.0;
    return std::sin(pi * r);
}

// Gamma on (0, 12) by the rational approximation on [1, 2] (W. J. Cody's
// minimax coefficients), carried by Gamma(x+1) = x Gamma(x).
double gamma_small(double x) {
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
double lngamma_large(double x) {
    static constexpr double c[7] = {1.0 / 12.0,   -1.0 / 360.0,      1.0 / 1260.0, -1.0 / 1680.0,
                                    1.0 / 1188.0, -691.0 / 360360.0, 1.0 / 156.0};
    const double r = 1.0 / x, r2 = r * r;
    double s = c[6];
    for (int i = 5; i >= 0; --i)
        s = s * r2 + c[i];
    return (x - 0.5) * std::log(x) - x + 0.9189385332046728 + s * r;
}

gamma_result gamma_positive(double x, double eps_, double xmax_) {
    if (x < eps_) return {1.0 / x, 0};
    if (x >= 12.0) {
        const double lg = lngamma_large(x);
        if (lg > std::log(xmax_)) return {lg, -1};
        return {std::exp(lg), 0};
    }
    return {gamma_small(x), 0};
}

} // namespace

namespace {

// The weights of the backward sweep of step n: c_j = (j+1) r^(n-2-j) / n,
// r = (n-1)/n, for j = n-2 down to 0, the power built by one product per j
// from 1 at j = n-2. They depend on n alone; row n holds them in the order of
// the sweep, formed by the same operations as the sweep used to form them.
struct whiz_weights {
    std::array<double, itmax*(itmax - 1) / 2> c{};
    constexpr whiz_weights() {
        int at = 1;
        for (int n = 2; n <= itmax; ++n) {
            const double ratio = static_cast<double>(n - 1) / n;
            double factor = 1.0;
            for (auto j = static_cast<std::size_t>(n - 1); j-- > 0;) {
                at1(c, at++) = static_cast<double>(j + 1) * factor / n;
                factor *= ratio;
            }
        }
    }
    // Index (from 1) of the first weight of step n (n >= 2).
    static constexpr int first(int n) { return (n - 2) * (n - 1) / 2 + 1; }
};

// Formed by the compiler, whose arithmetic on doubles rounds as the
// program's own does.
constexpr whiz_weights whiz_table{};

} // namespace

double whiz(double& term, int n, whiz_state& st) {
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
        int at = whiz_weights::first(n);
        for (std::size_t j = m; j-- > 0;) {
            const double cj = at1(whiz_table.c, at++);
            st.qden[j] = st.qden[j + 1] - cj * st.qden[j];
            st.qnum[j] = st.qnum[j + 1] - cj * st.qnum[j];
        }
    }
    return st.qnum[0] / st.qden[0];
}

gamma_result gammac(double x, double eps_, double xmax_) {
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

namespace {

struct gamma_slot {
    std::uint64_t x = 0, eps = 0, xmax = 0;
    gamma_result g;
    bool used = false;
};

// Four slots: the densities alternate between two orders and their shifts.
struct gamma_slots {
    std::array<gamma_slot, 4> slot{};
    int next = 1;
};

} // namespace

gamma_result gamma_of_order(double x, double eps_, double xmax_) {
    thread_local gamma_slots memo;
    const auto kx = std::bit_cast<std::uint64_t>(x);
    const auto ke = std::bit_cast<std::uint64_t>(eps_);
    const auto km = std::bit_cast<std::uint64_t>(xmax_);
    for (const gamma_slot& s : memo.slot)
        if (s.used && s.x == kx && s.eps == ke && s.xmax == km) return s.g;
    const gamma_result g = gammac(x, eps_, xmax_);
    at1(memo.slot, memo.next) = {kx, ke, km, g, true};
    memo.next = memo.next % static_cast<int>(memo.slot.size()) + 1;
    return g;
}

double gamma_sign(double x) {
    if (x > 0.0) return 1.0;
    return std::fmod(std::floor(x), 2.0) == 0.0 ? 1.0 : -1.0;
}

double etan(int n) {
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

double etalev(double s, double relerr) {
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

double etarie(double s, double eps_, double xmax_, double relerr) {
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

namespace {

// One step of Lentz's method for a continued fraction: the partial numerator
// an and denominator bn of the step update the ratios c and d (each kept off
// zero), and the factor returned multiplies the value.
double lentz_step(double an, double bn, double& c, double& d) {
    d = an * d + bn;
    if (std::abs(d) < tiny) d = tiny;
    c = bn + an / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1.0 / d;
    return d * c;
}

// Legendre's continued fraction of e^x x^-a Gamma(a, x), in its even form
// 1/(x+1-a - 1(1-a)/(x+3-a - 2(2-a)/(x+5-a - ...))), by Lentz's method: the
// state after the steps taken so far, h the value.
struct legendre_fraction {
    double a, b, c, d, h;
    legendre_fraction(double a_, double x) : a(a_), b(x + 1.0 - a_), c(1.0 / tiny), d(1.0 / b), h(d) {}
    // Step i (from 1); true once the step changes the value by at most tol.
    bool step(int i, double tol) {
        b += 2.0;
        const double del = lentz_step(-i * (i - a), b, c, d);
        h *= del;
        return std::abs(del - 1.0) <= tol;
    }
    // The steps from i on, to the tolerance or to itmax.
    double finish(int i, double tol) {
        for (; i <= itmax; ++i)
            if (step(i, tol)) break;
        return h;
    }
};

} // namespace

bool u1kumm_by_fraction(double a, double x) {
    if (x == 0.0) return false;
    if (a <= 0.0) return !(x < a + (std::floor(-a) + 1.0) + 1.0);
    return !(x < a + 1.0);
}

double u1kumm(double a, double x, double eps_, double xmax_, double relerr) {
    if (u1kumm_by_fraction(a, x)) return legendre_fraction(a, x).finish(1, cf_tolerance(relerr));
    if (x == 0.0) return -1.0 / a;
    if (a <= 0.0) {
        // The continued fraction converges slowly for small x: there U(1, 1+a, x)
        // comes from U(1, 1+b, x), b = a + n in (0, 1], by the downward recurrence
        // U(1, a, x) = (x U(1, 1+a, x) - 1) / (a - 1).
        const double n = std::floor(-a) + 1.0;
        const double b = a + n;
        double u = u1kumm(b, x, eps_, xmax_, relerr);
        for (double c = b; c > a + 0.5; c -= 1.0)
            u = (x * u - 1.0) / (c - 1.0);
        return u;
    }
    // x < a + 1: e^x x^-a (Gamma(a) - gamma(a, x)) with the series of the
    // lower incomplete Gamma.
    const gamma_result g = gamma_of_order(a, eps_, xmax_);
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

std::array<double, 2> u1kumm_pair(double a, double x1, double x2, double eps_, double xmax_, double relerr) {
    if (!u1kumm_by_fraction(a, x1) || !u1kumm_by_fraction(a, x2))
        return {u1kumm(a, x1, eps_, xmax_, relerr), u1kumm(a, x2, eps_, xmax_, relerr)};
    // The two fractions step side by side, each to its own end: their divisions
    // overlap, and each takes the very steps it takes alone.
    const double tol = cf_tolerance(relerr);
    legendre_fraction f1(a, x1), f2(a, x2);
    for (int i = 1; i <= itmax; ++i) {
        const bool done1 = f1.step(i, tol);
        const bool done2 = f2.step(i, tol);
        if (done1 && done2) break;
        if (done1) return {f1.h, f2.finish(i + 1, tol)};
        if (done2) return {f1.finish(i + 1, tol), f2.h};
    }
    return {f1.h, f2.h};
}

double m1kumm(double a, double x, double eps_, double xmax_, double relerr) {
    if (x == 0.0) return 1.0;
    const double cc = -(2.0 / 3.0) * std::log10(relerr);
    if (x > std::max({std::abs(cc - a), a - 1.0, cc + 2.0 - a * (cc / 10.0 + 2.0)})) {
        // Large x: M = (a+1)/x (1 - u + sum_k (-a)_k / x^k),
        // u = cos(pi a) Gamma(a+1) e^-x x^-a.
        const gamma_result g = gamma_of_order(a + 1.0, eps_, xmax_);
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
            const double del = lentz_step(aj, c1 + j - 1.0, cl, dl);
            f *= del;
            change = std::max(change, std::abs(del - 1.0));
        }
        if (change <= cf_tolerance(relerr)) break;
    }
    return 1.0 / f;
}

void fererr(std::string_view text) {
    out::line(text);
}

} // namespace sq3::fermi_functions
