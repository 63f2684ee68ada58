// Exponential-type expressions of reduced energies (E - E_F)/kT of any
// magnitude, evaluated without overflow, harmful underflow or division by zero.
//
// exponentv and fermi_trap_levelv work on whole vectors (one call serves all
// grid points or states of a caller). The scalar kernels below are what they
// apply to each element; inner loops that already hold one value call those.
#pragma once

#include <cmath>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::exponent_function {

// Machine epsilon of 64-bit reals, 2^-52.
inline constexpr double eps = 2.220446049250313e-16;

// The three guarded exponentials: exp(y) inside [-L, L], fixed finite values
// outside; a NaN argument counts as above the upper limit.
inline constexpr double guard_limit = 698.782712893384;      // ln(largest double) - 11
inline constexpr double guard_high = 3.0024532851148425e303; // exp(guard_limit)
inline constexpr double guard_low = 3.330609688276134e-304;  // exp(-guard_limit)
inline constexpr double fc_limit = 708.782712893384;         // ln(largest double) - 1
inline constexpr double fc_high = 6.613343458508713e307;
inline constexpr double df_limit = 344.391356446692; // (ln(largest double) - 21) / 2
inline constexpr double df_high = 3.692034239539982e149;
inline constexpr double df_low = 2.708533927693469e-150;
inline constexpr double lnexp_high = 708.782712893384;  // above: ln(1+exp(x)) = x
inline constexpr double lnexp_low = -36.04365338911715; // ln(eps); below: ln(1+exp(x)) = exp(x)

inline double guarded_exp(double y) {
    if (!(y <= guard_limit)) return guard_high; // also NaN
    if (y < -guard_limit) return guard_low;
    return std::exp(y);
}

inline double guarded_exp_fc(double y) {
    if (!(y <= fc_limit)) return fc_high;
    if (y < -fc_limit) y = -fc_limit;
    return std::exp(y);
}

inline double guarded_exp_df(double y) {
    if (!(y <= df_limit)) return df_high;
    if (y < -df_limit) return df_low;
    return std::exp(y);
}

// 1 / (1 + exp(x)); a NaN argument gives the value of a very large x.
inline double fermi(double x) {
    if (x > 0.0) {
        const double a = guarded_exp(-x);
        return a / (a + 1.0);
    }
    return 1.0 / (guarded_exp(x) + 1.0);
}

// x / (exp(x) - 1); exact 1 at x = 0, limit -x for x -> -inf, NaN for NaN.
inline double bern(double x) {
    if (std::isnan(x)) return x;
    if (std::abs(x) < eps) return 1.0 - 0.5 * x;
    if (x < 0.0) return x / (guarded_exp(x) - 1.0);
    const double a = guarded_exp(-x);
    return x * a / (1.0 - a);
}

// x exp(x) / (exp(x) - 1) = bern(-x); limit x for x -> +inf, NaN for NaN.
inline double bernexp(double x) {
    if (std::isnan(x)) return x;
    if (std::abs(x) < eps) return 1.0 + 0.5 * x;
    if (x < 0.0) {
        const double a = guarded_exp(x);
        return x * a / (a - 1.0);
    }
    return x / (1.0 - guarded_exp(-x));
}

// ln(1 + exp(x)). log1p keeps full relative accuracy where exp(x) is small
// (ln(exp(x) + 1) would lose most digits near x = -30).
inline double lnexp(double x) {
    if (x > lnexp_high) return x;
    if (x < lnexp_low) return guarded_exp(x);
    return std::log1p(std::exp(x));
}

// Occupancy 1 / (1 + g exp(x)) of a level with degeneracy factor g.
inline double trap_occupancy(double x, double g) {
    if (x > 0.0) {
        const double a = guarded_exp_fc(-x);
        return a / (g + a);
    }
    return 1.0 / (g * guarded_exp_fc(x) + 1.0);
}

// -exp(x) / (1 + g exp(x))^2: the derivative of the occupancy divided by g.
inline double trap_occupancy_derivative(double x, double g) {
    if (x > 0.0) {
        const double a = guarded_exp_df(-x);
        return -a / ((g + a) * (g + a));
    }
    const double a = guarded_exp_df(x);
    return -a / ((g * a + 1.0) * (g * a + 1.0));
}

// The expression a flag of exponentv selects.
enum class expression { exp, fermi, bernexp, bern, lnexp };

// Resolves a flag ("exp", "fermi", "bernexp", "bern", "lnexp"; exact case,
// trailing blanks ignored). An unknown flag prints the list of flags and stops.
expression exponent_flag(std::string_view flag);

// Writes the selected expression of every x(i) into result(i) (same length).
void exponentv(std::span<const double> x, expression e, std::span<double> result);

// The vector form: a new vector of the selected expression of every x(i).
// Stops on an unknown flag (also for an empty x).
std::vector<double> exponentv(std::span<const double> x, std::string_view flag);

// Occupancy ("fc") or its derivative divided by g ("df") of levels with factors g.
// Stops on any other ch. x and g have the same length.
std::vector<double> fermi_trap_levelv(std::span<const double> x, std::span<const double> g,
                                      std::string_view ch);

} // namespace sq3::exponent_function
