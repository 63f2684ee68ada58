#include "numerics/fermi_dirac.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace semquill {

namespace {

constexpr double inverseGammaThreeHalves = 1.1283791670955126; // 2 / sqrt(pi)
constexpr double inverseGammaHalf = 0.5641895835477563;        // 1 / sqrt(pi)

// Below this eta the integral is exp(eta) to double precision.
constexpr double boltzmannLimit = -37;
// Below this eta the alternating series in exp(eta) converges in a few tens of terms.
constexpr double seriesLimit = -2;

// sum over k >= 1 of (-1)^(k+1) x^k / k^power; x <= exp(-2), so 24 terms reach the last digit.
double series(double x, double power) {
    double sum = 0, xk = 1, sign = 1;
    for (int k = 1; k <= 24; ++k) {
        xk *= x;
        sum += sign * xk / std::pow(double(k), power);
        sign = -sign;
    }
    return sum;
}

// The integral int_0^inf t^j / (1 + exp(t - eta)) dt with t = u^2 becomes an even, analytic integrand in
// u that falls off like exp(-u^2). The trapezoid rule converges exponentially for it: the error is about
// exp(-2 pi d / h), d the distance of the nearest pole u = sqrt(eta + i pi) from the real axis, so the step
// follows d for a relative error near 1e-14, and the range ends where the integrand is below 1e-19 of
// its peak.
template <class Integrand> double trapezoid(double eta, Integrand g) {
    const double d = std::sqrt(std::complex<double>(eta, std::numbers::pi)).imag();
    const double h = 2 * std::numbers::pi * d / 34;
    const double end = std::sqrt(std::max(eta, 0.0) + 44);
    const int n = int(std::ceil(end / h));
    double sum = 0.5 * g(0.0);
    for (int k = 1; k <= n; ++k)
        sum += g(k * h);
    return sum * h;
}

} // namespace

double fermiDiracHalf(double eta) {
    if (eta < boltzmannLimit) return std::exp(std::max(eta, -650.0));
    if (eta < seriesLimit) return series(std::exp(eta), 1.5);
    // 2 int u^2 / (1 + exp(u^2 - eta)) du
    const double integral = trapezoid(eta, [eta](double u) {
        const double t = u * u;
        return 2 * t / (1 + std::exp(t - eta));
    });
    return inverseGammaThreeHalves * integral;
}

double fermiDiracMinusHalf(double eta) {
    if (eta < boltzmannLimit) return std::exp(std::max(eta, -650.0));
    if (eta < seriesLimit) return series(std::exp(eta), 0.5);
    // 2 int 1 / (1 + exp(u^2 - eta)) du
    const double integral = trapezoid(eta, [eta](double u) { return 2 / (1 + std::exp(u * u - eta)); });
    return inverseGammaHalf * integral;
}

} // namespace semquill
