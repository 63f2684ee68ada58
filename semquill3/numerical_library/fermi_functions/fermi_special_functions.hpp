// Building blocks of the Fermi-Dirac integral algorithm: the series
// accelerator, the Gamma function with an overflow convention, the Dirichlet
// eta function of real argument, the two confluent hypergeometric (Kummer)
// functions the algorithm needs, and the printer of its diagnostics.
#pragma once

#include <array>
#include <string_view>

namespace sq3::fermi_functions {

// Machine constants of 64-bit reals.
inline constexpr double eps = 2.220446049250313e-16;    // 2^-52
inline constexpr double xmax = 1.7976931348623157e308;  // largest finite
inline constexpr double xmin = 2.2250738585072014e-308; // smallest normal
inline constexpr double ln_xmin = -708.3964185322641;
inline constexpr double ln_xmax = 709.782712893384;
// Most terms of any series of the algorithm.
inline constexpr int itmax = 100;

// State of the u-transformation of Levin for one series (owned by the caller,
// passed to every step): the numerators and denominators of the transformed
// sums and the running partial sum. The n-th step writes entry n-1 and reads
// only the entries below it, all written by the steps before, so the arrays
// are left unset until then (a series of two terms does not clear 1.6 kB).
struct whiz_state {
    std::array<double, itmax> qnum;
    std::array<double, itmax> qden;
    double s = 0.0;
};

// Adds the n-th term (n = 1, 2, ..., at most itmax) and returns the
// accelerated value of the series. A term below xmin in magnitude is replaced
// by +-xmin (also in the caller's variable).
double whiz(double& term, int n, whiz_state& st);

// Gamma(x). ierr = 0: gamma is Gamma(x); ierr = -1: Gamma(x) overflows and
// gamma holds ln|Gamma(x)| (callers form their products in logarithms then).
struct gamma_result {
    double gamma = 0.0;
    int ierr = 0;
};
gamma_result gammac(double x, double eps_ = eps, double xmax_ = xmax);

// gammac(x, eps_, xmax_) for an x that repeats from call to call (an order of
// the integrals or a shift of it): the results of the last few argument sets
// are kept, keyed on the bits of all three arguments, so a repeated set
// returns the very result without evaluating it again.
gamma_result gamma_of_order(double x, double eps_ = eps, double xmax_ = xmax);

// Sign of Gamma(x) (+1 for x > 0; for x < 0 by the parity of floor(x)).
double gamma_sign(double x);

// eta(n) = (1 - 2^(1-n)) zeta(n) for integer n >= 0 (eta(0) = 1/2).
double etan(int n);
// eta(s) by the accelerated alternating series sum (-1)^(k+1) k^-s.
double etalev(double s, double relerr);
// eta(s) for any real s (the functional equation for s <= -1).
double etarie(double s, double eps_, double xmax_, double relerr);

// U(1, 1+a, x) = e^x x^-a Gamma(a, x), x >= 0 (Tricomi's function).
double u1kumm(double a, double x, double eps_, double xmax_, double relerr);
// Whether u1kumm(a, x, ...) is Legendre's continued fraction (x >= a + 1 for
// a > 0, else x at least one above the shifted order of the recurrence).
bool u1kumm_by_fraction(double a, double x);
// {u1kumm(a, x1, ...), u1kumm(a, x2, ...)}, the very values; two continued
// fractions are evaluated side by side.
std::array<double, 2> u1kumm_pair(double a, double x1, double x2, double eps_, double xmax_, double relerr);
// M(1, a+2, -x), x >= 0 (Kummer's function).
double m1kumm(double a, double x, double eps_, double xmax_, double relerr);

// Writes one diagnostic line of the algorithm exactly as given.
void fererr(std::string_view text);

} // namespace sq3::fermi_functions
