// The terms of the classical charge and of its derivative that leave the range of a double near 0 K. A
// density is an effective density of states, which vanishes as T^1.5, times a Fermi integral of the reduced
// energy (E_F - E) / kT, which grows as its 1.5th power: where the device is degenerate the integral
// overflows at a temperature that its energies set (an infinite density, or not a number where the
// vanishing density of states multiplies it). The derivative's factor e^2 / (eps0 kT) overflows below about
// 1.2e-303 K, and kT itself is 0 below about 6e-320 K. A collector takes the terms of one state (a potential
// and the quasi-Fermi levels) and stops at the temperature's item where any is not finite through kT,
// naming the first and the lowest temperature at which all of them are finite at that state.
//
// Energies eV (internal), temperatures K.
#pragma once

#include <string>

namespace semquill {

class TemperatureRange {
  public:
    explicit TemperatureRange(double temperature);

    // A band term: weight (the box's density of states) times the Fermi integral of order 1/2 of depth / kT,
    // depth = E_F - E for electrons (carrier 0), E - E_F for holes; with slope, also the derivative term
    // e^2 / (eps0 kT) weight F_-1/2(depth / kT). where names the point.
    void band(int carrier, double weight, double depth, bool slope, const std::string& where);
    // A dopant term of reduced energy u: N ionizedFraction(u, degeneracy) and, with slope, its derivative.
    void dopant(const char* kind, double u, double degeneracy, double N, bool slope,
                const std::string& where);
    // Stops, naming temperatureLocation and caller, when a term was not finite through kT.
    void refuse(const std::string& temperatureLocation, const char* caller) const;

  private:
    // Records a term that is not finite below the temperature at; at above 1 K or not a number: its
    // energies are out of range, not the temperature, and it is not counted.
    void add(double at, const std::string& what);
    // Why a term is not finite where kT is 0 or the derivative's factor is not finite, and from where on.
    std::string smallKT() const;
    double smallKTEdge() const;

    double kT_, factor_;
    double edge_ = 0;
    int terms_ = 0;
    std::string first_;
};

} // namespace semquill
