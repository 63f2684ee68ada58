// Integration in one variable: Simpson's rule from successive refinements of
// the trapezoidal rule for a function, and the overlapping-parabola rule for
// tabulated data.
#pragma once

#include <cmath>
#include <optional>
#include <span>

namespace sq3::mod_numericalintegration {

inline constexpr int qsimp_max_stages = 20;
inline constexpr double qsimp_tolerance = 1e-6;
// Absolute floor of the convergence test, in units of the integral of |f|:
// an integral whose value cancels to 0 (or to rounding noise) is accepted once
// its change is this small against the size of the integrand. Measured in
// those units the floor holds for integrands of any scale.
inline constexpr double qsimp_floor = 1e-12;

// How qsimp ended; only converged gives a usable integral.
enum class qsimp_status {
    converged,      // the estimate settled from stage 6 on
    too_many_steps, // stage 20 did not settle: the error line is printed
    not_finite      // an estimate became NaN or infinite (a singular or NaN
                    // integrand): qsimp stops at once, the result holds it
};

namespace detail {
void qsimp_not_converged(int stage);
}

// Trapezoidal estimate of stage n of the integral of f over [a, b]. For n > 1
// s must hold the estimate of stage n - 1; the stage adds 2^(n-2) midpoints.
template <class F> void trapzd(F&& f, double a, double b, double& s, int n) {
    if (n == 1) {
        const double fa = f(a);
        const double fb = f(b);
        s = 0.5 * (b - a) * (fa + fb);
        return;
    }
    const long long k = 1LL << (n - 2);
    const double d = (b - a) / static_cast<double>(k);
    double x = a + 0.5 * d;
    double t = 0.0;
    for (long long i = 0; i < k; ++i, x += d)
        t += f(x);
    s = 0.5 * (s + d * t);
}

// Simpson estimate of the integral of f over [a, b], into s. From stage 6 on
// an estimate is accepted when it changed by less than 1e-6 relative to the
// previous one, or by less than 1e-12 times the trapezoidal estimate of the
// integral of |f| (so that an integral that is 0 converges), or when both
// estimates are exactly 0. After stage 20 the last estimate is kept and the
// error line printed. A NaN or infinite estimate can never settle: qsimp stops
// at once with it. The status says which of these happened.
template <class F> [[nodiscard]] qsimp_status qsimp(F&& f, double a, double b, double& s) {
    double trapezoid = 0.0;
    double previous_trapezoid = 0.0;
    double previous_simpson = 0.0;
    // Trapezoidal estimate of the integral of |f| over the same points.
    double magnitude = 0.0;
    double stage_magnitude = 0.0;
    auto sampled = [&](double x) {
        const double v = f(x);
        stage_magnitude += std::abs(v);
        return v;
    };
    for (int j = 1; j <= qsimp_max_stages; ++j) {
        stage_magnitude = 0.0;
        trapzd(sampled, a, b, trapezoid, j);
        if (j == 1)
            magnitude = 0.5 * std::abs(b - a) * stage_magnitude;
        else
            magnitude =
                0.5 * (magnitude + std::abs(b - a) / static_cast<double>(1LL << (j - 2)) * stage_magnitude);
        s = (4.0 * trapezoid - previous_trapezoid) / 3.0;
        if (!std::isfinite(s)) return qsimp_status::not_finite;
        if (j > 5) {
            const double change = std::abs(s - previous_simpson);
            if (change < qsimp_tolerance * std::abs(previous_simpson) || change < qsimp_floor * magnitude ||
                (s == 0.0 && previous_simpson == 0.0))
                return qsimp_status::converged;
        }
        previous_simpson = s;
        previous_trapezoid = trapezoid;
    }
    detail::qsimp_not_converged(qsimp_max_stages);
    return qsimp_status::too_many_steps;
}

// Integral of the tabulated arrayv over abscissav from the abscissa at index
// lowerlimit to the one at index upperlimit (indices from 1; default the
// first and the last). Sizes, limits and the status of the tabulated rule
// are checked; any failure stops the run.
double integratearray(std::span<const double> abscissav, std::span<const double> arrayv,
                      std::optional<int> lowerlimit = std::nullopt,
                      std::optional<int> upperlimit = std::nullopt);

} // namespace sq3::mod_numericalintegration
