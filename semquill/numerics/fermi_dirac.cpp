#include "numerics/fermi_dirac.hpp"

#include "numerics/exponentials.hpp"
#include "numerics/wide_kernels.hpp"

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

// Above this eta the Sommerfeld expansion holds to double precision.
constexpr double degenerateLimit = 40;

constexpr int seriesTerms = 24;

// (-1)^(k+1) / k^power for k = 1..24, the weights of the alternating series.
struct SeriesWeights {
    explicit SeriesWeights(double power) {
        for (int k = 1; k <= seriesTerms; ++k)
            w[k - 1] = (k % 2 ? 1.0 : -1.0) / std::pow(double(k), power);
    }
    double w[seriesTerms];
};

// sum over k >= 1 of (-1)^(k+1) x^k / k^power; x <= exp(-2), so 24 terms reach the last digit.
double series(double x, const SeriesWeights& weights) {
    double sum = 0;
    for (int k = seriesTerms - 1; k >= 0; --k)
        sum = (sum + weights.w[k]) * x;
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

double halfByQuadrature(double eta) {
    // 2 int u^2 / (1 + exp(u^2 - eta)) du
    const double integral = trapezoid(eta, [eta](double u) {
        const double t = u * u;
        return 2 * t / (1 + std::exp(t - eta));
    });
    return inverseGammaThreeHalves * integral;
}

double minusHalfByQuadrature(double eta) {
    // 2 int 1 / (1 + exp(u^2 - eta)) du
    const double integral = trapezoid(eta, [eta](double u) { return 2 / (1 + std::exp(u * u - eta)); });
    return inverseGammaHalf * integral;
}

// Between the series and the Sommerfeld expansion the densities are evaluated in every Newton step at every
// point, so the quadrature is done once: Chebyshev expansions of degree 20 on intervals of width 2, made
// from it when first used. The nearest singularities of the integrals lie at eta +- i pi, so on an interval
// of half width 1 the coefficients fall by a factor of about 6 per degree and 20 reach the last digits.
class ChebyshevTable {
  public:
    static constexpr int degree = 20;
    static constexpr int intervals = int((degenerateLimit - seriesLimit) / 2);

    explicit ChebyshevTable(double (*f)(double)) {
        for (int i = 0; i < intervals; ++i) {
            const double mid = seriesLimit + 2 * i + 1;
            double values[degree];
            for (int k = 0; k < degree; ++k)
                values[k] = f(mid + std::cos(std::numbers::pi * (k + 0.5) / degree));
            for (int j = 0; j < degree; ++j) {
                double c = 0;
                for (int k = 0; k < degree; ++k)
                    c += values[k] * std::cos(std::numbers::pi * j * (k + 0.5) / degree);
                coefficients_[i][j] = c * 2 / degree;
            }
        }
    }

    // For seriesLimit <= eta < degenerateLimit: Clenshaw's recurrence on the interval of eta.
    double operator()(double eta) const {
        const int i = std::min(int((eta - seriesLimit) / 2), intervals - 1);
        const double t = eta - (seriesLimit + 2 * i + 1), t2 = 2 * t;
        const double* c = coefficients_[i];
        double b1 = 0, b2 = 0;
        for (int j = degree - 1; j >= 1; --j) {
            const double b = t2 * b1 - b2 + c[j];
            b2 = b1;
            b1 = b;
        }
        return t * b1 - b2 + 0.5 * c[0];
    }

  private:
    double coefficients_[intervals][degree];
};

// The Sommerfeld expansion of F(j, eta) for large eta: eta^(j+1) / Gamma(j+2) (1 + sum over n of
// 2 (1 - 2^(1-2n)) zeta(2n) (j+1) j ... (j+2-2n) eta^-2n); the exponentially small rest is below 1e-17.
double sommerfeld(double eta, double j, double inverseGamma) {
    constexpr double pi2 = std::numbers::pi * std::numbers::pi;
    constexpr double zeta[4] = {pi2 / 6, pi2 * pi2 / 90, pi2 * pi2 * pi2 / 945, pi2 * pi2 * pi2 * pi2 / 9450};
    // 2^(1 - 2n), exact powers of two.
    constexpr double halving[4] = {0.5, 0.125, 0.03125, 0.0078125};
    const double inv2 = 1 / (eta * eta);
    double sum = 1, power = 1, falling = 1;
    for (int n = 1; n <= 4; ++n) {
        falling *= (j + 1 - (2 * n - 2)) * (j + 1 - (2 * n - 1));
        power *= inv2;
        sum += 2 * (1 - halving[n - 1]) * zeta[n - 1] * falling * power;
    }
    return inverseGamma * std::pow(eta, j + 1) * sum;
}

const SeriesWeights& halfWeights() {
    static const SeriesWeights weights(1.5);
    return weights;
}

const SeriesWeights& minusHalfWeights() {
    static const SeriesWeights weights(0.5);
    return weights;
}

// The series sums of m arguments, m a multiple of lanes, to their first `terms` terms: groups of `lanes`
// arguments keep their sums in registers through all the terms, so the independent sums overlap instead of
// waiting on each other and on memory. Every sum gets the operations of the last `terms` steps of series()
// in the same order, no fused multiply-add, so the values are the same bit for bit in either build of this
// kernel.
template <std::size_t lanes>
[[gnu::always_inline]] inline void seriesSums(const double* x, double* sum, std::size_t m,
                                              const SeriesWeights& weights, int terms) {
    for (std::size_t j = 0; j < m; j += lanes) {
        double s[lanes] = {};
        for (int k = terms - 1; k >= 0; --k) {
            const double w = weights.w[k];
            for (std::size_t l = 0; l < lanes; ++l)
                s[l] = (s[l] + w) * x[j + l];
        }
        for (std::size_t l = 0; l < lanes; ++l)
            sum[j + l] = s[l];
    }
}

constexpr std::size_t seriesLanes = 16;

void narrowSeriesSums(const double* x, double* sum, std::size_t m, const SeriesWeights& weights, int terms) {
    seriesSums<seriesLanes>(x, sum, m, weights, terms);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same kernel for processors with 256-bit vector registers (fused multiply-add stays off).
[[gnu::target("avx2")]] void wideSeriesSums(const double* x, double* sum, std::size_t m,
                                            const SeriesWeights& weights, int terms) {
    seriesSums<2 * seriesLanes>(x, sum, m, weights, terms);
}

// And for processors with 512-bit registers: twice the sums again, enough independent ones to keep the
// adders and multipliers busy through the latency of each step. These processors have fused multiply-add,
// which the compiler must not form from one step's product and the next step's sum.
#if defined(__clang__)
[[gnu::target("avx512f")]] void widestSeriesSums(const double* x, double* sum, std::size_t m,
                                                 const SeriesWeights& weights, int terms) {
#pragma clang fp contract(off)
    seriesSums<4 * seriesLanes>(x, sum, m, weights, terms);
}
#else
[[gnu::target("avx512f,prefer-vector-width=512"), gnu::optimize("fp-contract=off")]] void
widestSeriesSums(const double* x, double* sum, std::size_t m, const SeriesWeights& weights, int terms) {
    seriesSums<4 * seriesLanes>(x, sum, m, weights, terms);
}
#endif

bool widestVectors() {
    static const bool widest = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return widest;
}
constexpr std::size_t widestLanes = 4 * seriesLanes;
#else
constexpr std::size_t widestLanes = seriesLanes;
#endif

// The terms of the series that arguments up to exp(largest) need, largest < -2: after K terms the rest of
// a sum in x <= exp(largest) is below x^(K+1) / (K+1)^power, of a sum above x / 2, so K terms with
// exp(K largest) below 2^-56 leave it below the sum's last digit. Arguments far from the upper end of the
// series range need a few: the majority carriers of silicon doped to 1e16 cm^-3 lie near exp(-8), whose
// sums take 5 of the 24 terms.
int termsFor(double largest) {
    if (!(largest < 0)) return seriesTerms;
    return std::clamp(int(std::ceil(56 * std::numbers::ln2 / -largest)), 1, seriesTerms);
}

// Whether every one of eta[0..m) lies in the series range (a number that is not does not), and the largest
// of them; m is a positive multiple of four. Four running minima and maxima, which do not wait on each
// other, in the form of the vector instructions.
bool inSeriesRange(const double* eta, std::size_t m, double& largest) {
    double low[4], high[4];
    bool numbers[4];
    for (std::size_t l = 0; l < 4; ++l) {
        low[l] = high[l] = eta[0];
        numbers[l] = true;
    }
    for (std::size_t i = 0; i < m; i += 4)
        for (std::size_t l = 0; l < 4; ++l) {
            const double v = eta[i + l];
            low[l] = v < low[l] ? v : low[l];
            high[l] = v > high[l] ? v : high[l];
            numbers[l] = numbers[l] & (v == v);
        }
    const double lowest = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    largest = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
    return numbers[0] & numbers[1] & numbers[2] & numbers[3] & (lowest >= boltzmannLimit) &
           (largest < seriesLimit);
}

// The series range of a block of arguments is gathered and summed by seriesSums; the other ranges take
// the one-argument form. The exponentials of the series and the Boltzmann range are taken from givenExps
// when it is not null, and stored into savedExps when that is not null.
void seriesBatch(const double* eta, double* out, std::size_t n, const SeriesWeights& weights,
                 double (*single)(double), const double* givenExps, double* savedExps) {
    constexpr std::size_t block = 128;
    static_assert(block % widestLanes == 0);
    double x[block], sum[block], argument[block], exps[block];
    std::size_t where[block];
#if defined(__x86_64__) && defined(__GNUC__)
    const bool widest = widestVectors(), wide = wideVectors();
    const std::size_t lanes = widest ? 4 * seriesLanes : wide ? 2 * seriesLanes : seriesLanes;
#else
    const std::size_t lanes = seriesLanes;
#endif
    const auto sums = [&](const double* from, double* to, std::size_t m, double largest) {
        const int terms = termsFor(largest);
#if defined(__x86_64__) && defined(__GNUC__)
        if (widest)
            widestSeriesSums(from, to, m, weights, terms);
        else if (wide)
            wideSeriesSums(from, to, m, weights, terms);
        else
#endif
            narrowSeriesSums(from, to, m, weights, terms);
    };
    for (std::size_t start = 0; start < n; start += block) {
        const std::size_t end = std::min(n, start + block);
        // A whole block in the series range (most of them in a device) is summed in place.
        double largest = 0;
        if (end - start == block && inSeriesRange(eta + start, block, largest)) {
            double* saved = savedExps ? savedExps + start : exps;
            if (givenExps) {
                if (savedExps) std::copy(givenExps + start, givenExps + start + block, saved);
            } else {
                exponentials(eta + start, saved, block);
            }
            sums(givenExps ? givenExps + start : saved, out + start, block, largest);
            continue;
        }
        // The exponentials of the series and the Boltzmann range, in one pass (0 for the others).
        const double* ex = givenExps ? givenExps + start : exps;
        if (!givenExps) {
            for (std::size_t i = start; i < end; ++i) {
                const double e = eta[i];
                argument[i - start] = e < boltzmannLimit ? std::max(e, -650.0) : e < seriesLimit ? e : 0.0;
            }
            exponentials(argument, exps, end - start);
        }
        std::size_t m = 0;
        largest = boltzmannLimit;
        for (std::size_t i = start; i < end; ++i) {
            const double e = eta[i];
            if (e >= boltzmannLimit && e < seriesLimit) {
                largest = std::max(largest, e);
                x[m] = ex[i - start];
                if (savedExps) savedExps[i] = x[m];
                where[m++] = i;
            } else if (e < boltzmannLimit) {
                // single's first branch, taken here without the call.
                out[i] = ex[i - start];
                if (savedExps) savedExps[i] = out[i];
            } else {
                out[i] = single(e);
            }
        }
        // The last group is filled up with zeros, whose sums are not used.
        const std::size_t padded = (m + lanes - 1) / lanes * lanes;
        std::fill(x + m, x + padded, 0.0);
        sums(x, sum, padded, largest);
        for (std::size_t j = 0; j < m; ++j)
            out[where[j]] = sum[j];
    }
}

} // namespace

double fermiDiracHalf(double eta) {
    if (eta < boltzmannLimit) return std::exp(std::max(eta, -650.0));
    if (eta < seriesLimit) return series(std::exp(eta), halfWeights());
    static const ChebyshevTable table(halfByQuadrature);
    if (eta < degenerateLimit) return table(eta);
    return sommerfeld(eta, 0.5, inverseGammaThreeHalves / 1.5);
}

double fermiDiracMinusHalf(double eta) {
    if (eta < boltzmannLimit) return std::exp(std::max(eta, -650.0));
    if (eta < seriesLimit) return series(std::exp(eta), minusHalfWeights());
    static const ChebyshevTable table(minusHalfByQuadrature);
    if (eta < degenerateLimit) return table(eta);
    return sommerfeld(eta, -0.5, inverseGammaHalf / 0.5);
}

void fermiDiracHalf(const double* eta, double* out, std::size_t n, double* exps) {
    seriesBatch(eta, out, n, halfWeights(), fermiDiracHalf, nullptr, exps);
}

void fermiDiracMinusHalf(const double* eta, double* out, std::size_t n, double* exps) {
    seriesBatch(eta, out, n, minusHalfWeights(), fermiDiracMinusHalf, nullptr, exps);
}

void fermiDiracMinusHalfFromExps(const double* eta, const double* exps, double* out, std::size_t n) {
    seriesBatch(eta, out, n, minusHalfWeights(), fermiDiracMinusHalf, exps, nullptr);
}

} // namespace semquill
