/*
 * Finds table intervals by bisection and evaluates Fermi and Bose occupations, cutting off large
 * exponents before the exponential is taken.
 */
#include "green/occupation_functions.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <cmath>

namespace sq3::functions {

namespace {

// k_B T / e in eV.
double thermal_energy(double temperature) {
    return mod_physical_constants::boltzmann_constant * temperature / physical_constants::elementary_charge;
}

} // namespace

int locate(std::span<const double> table, double x) {
    const int n = static_cast<int>(table.size());
    // For the table 1, 2, 3, 4 and x = 2.5 the bounds go from (1, 4) to (2, 4) to (2, 3), giving
    // 2. An empty table is not allowed.
    int lo = 1, hi = n;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x >= at1(table, mid))
            lo = mid;
        else
            hi = mid;
    }
    // Needed when the first entry is repeated, where bisection would move past it.
    if (x == at1(table, 1)) return 1;
    if (x == at1(table, n)) return n - 1;
    return lo;
}

double fermi(double energy, double mu, std::optional<double> temperature) {
    const double t = temperature.value_or(physical_constants::temperature);
    // The threshold keeps the division by the thermal energy away from zero; a NaN temperature
    // also takes the step branch.
    if (t > 1e-10) {
        const double x = (energy - mu) / thermal_energy(t);
        if (std::fabs(x) < 30.0) return 1.0 / (std::exp(x) + 1.0);
        return energy - mu < 0.0 ? 1.0 : 0.0;
    }
    return energy > mu ? 0.0 : 1.0;
}

double bosedistribution(double energy1, double energy2) {
    const double d = energy1 - energy2;
    // Written as a negation so that a NaN difference stops the run too.
    if (!(std::fabs(d) > 1e-9)) {
        out::print({"Error BoseDistribution: Divergent Bose distribution."});
        stop();
    }
    const double x = d / thermal_energy(physical_constants::temperature);
    return std::fabs(x) < 50.0 ? 1.0 / (std::exp(x) - 1.0) : 0.0;
}

} // namespace sq3::functions
