#include "physics/temperature_range.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "driver/fatal.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/fermi_dirac.hpp"
#include "numerics/units.hpp"
#include "physics/classical_density.hpp"

namespace semquill {

namespace {

// The largest argument at which fermiDiracHalf is finite: above it its eta^1.5 leaves the range of a
// double (near 3.2e205). Bisection of log eta.
double largestFiniteHalfArgument() {
    static const double largest = [] {
        double low = std::log(40.0), high = std::log(std::numeric_limits<double>::max());
        for (int i = 0; i < 200; ++i) {
            const double mid = (low + high) / 2;
            if (!(mid > low && mid < high)) break;
            (std::isfinite(fermiDiracHalf(std::exp(mid))) ? low : high) = mid;
        }
        return std::exp(low);
    }();
    return largest;
}

} // namespace

TemperatureRange::TemperatureRange(double temperature)
    : kT_(Units::kB * temperature), factor_(Units::e * Units::e / (kT_ * Units::eps0)) {}

void TemperatureRange::add(double at, const std::string& what) {
    if (!(at <= 1)) return;
    edge_ = std::max(edge_, at);
    if (terms_++ == 0) first_ = what;
}

double TemperatureRange::smallKTEdge() const {
    // The lowest temperatures at which kT is above 0 and at which the factor is finite.
    if (!(kT_ > 0)) return std::numeric_limits<double>::denorm_min() / Units::kB;
    if (std::isfinite(factor_)) return std::nan("");
    return Units::e * Units::e / (Units::eps0 * Units::kB * std::numeric_limits<double>::max());
}

std::string TemperatureRange::smallKT() const {
    if (!(kT_ > 0)) return "kT is 0 in the numbers the program computes with";
    return "its derivative divides by kT = " + formatG(kT_ / Units::eV) +
           " eV, which makes the factor e^2 / (eps0 kT) larger than the largest number the program computes "
           "with";
}

void TemperatureRange::band(int carrier, double weight, double depth, bool slope, const std::string& where) {
    const double eta = depth / kT_;
    const double density = weight * fermiDiracHalf(eta);
    const double derivative = slope ? factor_ * (weight * fermiDiracMinusHalf(eta)) : 0.0;
    if (std::isfinite(density) && std::isfinite(derivative)) return;
    const std::string carriers = carrier == 0 ? "electron" : "hole";
    if (!(kT_ > 0)) {
        add(smallKTEdge(), where + " the " + carriers + " density is not finite: " + smallKT());
        return;
    }
    if (!std::isfinite(density)) {
        // The band lies beyond its quasi-Fermi level by more than kT times the largest argument.
        const double largest = largestFiniteHalfArgument();
        add(depth / (Units::kB * largest),
            where + " the " + carriers + " density of a band " + formatG(depth / Units::eV) + " eV " +
                (carrier == 0 ? "below" : "above") + " its quasi-Fermi level is " + formatG(density) +
                ": its Fermi argument, " + formatG(depth / Units::eV) + " eV / kT = " + formatG(eta) +
                ", lies above " + formatG(largest) + ", the largest at which the Fermi integral is finite");
    }
    if (!std::isfinite(derivative))
        add(smallKTEdge(),
            where + " the derivative of the " + carriers + " density is not finite: " + smallKT());
}

void TemperatureRange::dopant(const char* kind, double u, double degeneracy, double N, bool slope,
                              const std::string& where) {
    // The occupation of a level and its slope are bounded: only a kT of 0 (an argument 0 / 0) or the
    // derivative's factor make them not finite.
    const double value = N * ionizedFraction(u, degeneracy);
    const double derivative = slope ? factor_ * (N * ionizedFractionSlope(u, degeneracy)) : 0.0;
    if (std::isfinite(value) && std::isfinite(derivative)) return;
    add(smallKTEdge(), where + " the charge of the " + kind + " is not finite: " + smallKT());
}

void TemperatureRange::refuse(const std::string& temperatureLocation, const char* caller) const {
    if (terms_ == 0) return;
    fatalError("ERROR: The classical densities leave the range of the numbers the program computes with at " +
               temperatureLocation + ": " + first_ +
               (terms_ > 1 ? " (and " + std::to_string(terms_ - 1) + " further terms)" : "") +
               "; at this potential they are finite above " + formatG(roundedToPrinted(edge_, true)) +
               " K (" + caller + ")!");
}

} // namespace semquill
