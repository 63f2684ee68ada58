// The records of the optics results. OpticsPolarization: one per light polarization, with its normalised
// vector (three complex components in simulation axes), its name, its refractive index, the strengths of
// its transitions over the k grid and its Im epsilon and absorption spectra over the photon-energy index
// (index i stands for i times the energy step). OpticsTransitionMap: the strength of one transition (from,
// to) at every point of the k map; points that received none hold the marker NO_STRENGTH. OpticsStateSet:
// the states of one k point while the optics works on it. The polarization records live for the whole
// run; each bias step clears and refills their transitions and spectra.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"
#include "physics/optics/optics_splines.hpp"

namespace semquill {

class QuantumSolver;

class OpticsTransitionMap {
  public:
    static constexpr double NO_STRENGTH = 1.23456789e-06;

    OpticsTransitionMap() = default;
    OpticsTransitionMap(const OpticsTransitionMap&) = delete;
    OpticsTransitionMap& operator=(const OpticsTransitionMap&) = delete;
    ~OpticsTransitionMap() noexcept(false);

    std::unique_ptr<OpticsInterpolator> interpolator;
    Array<double> values;
    int from = 0, to = 0;
};

// One computed transition of a k point: the states (from 1) and its strength.
struct OpticsTransition {
    int from = 0, to = 0;
    double strength = 0;
};

class OpticsPolarization {
  public:
    OpticsPolarization() = default;
    OpticsPolarization(const std::array<complex8, 3>& vector, std::string name, double refractiveIndex)
        : vector(vector), name(std::move(name)), refractiveIndex(refractiveIndex) {}
    OpticsPolarization(const OpticsPolarization&) = delete;
    OpticsPolarization& operator=(const OpticsPolarization&) = delete;
    ~OpticsPolarization() noexcept(false);

    // The strength at every point of K that maps to k point p, in the map of (from, to), made at first use.
    void addTransition(int p, const Array<int>& K, const OpticsTransition& transition);
    void clearTransitions();
    // Clears the transitions and undefines both spectra, ready for the next bias step.
    void clearResults();

    std::vector<std::unique_ptr<OpticsTransitionMap>> transitions;
    Array<double> imEpsilon;
    Array<double> absorption;
    std::array<complex8, 3> vector{};
    std::string name;
    double refractiveIndex = 0;
};

class OpticsStateSet {
  public:
    OpticsStateSet() = default;
    OpticsStateSet(const OpticsStateSet&) = delete;
    OpticsStateSet& operator=(const OpticsStateSet&) = delete;
    ~OpticsStateSet() noexcept(false);

    Array<double> eigenvalues;
    Array<complex8> waveFunctions;
    Array<double> occupations;
};

// A(i) = (i dE / hbar) E(i) / (n c) over the index range of E (1 / internal length).
void absorptionFromImEpsilon(double dE, double n, const Array<double>& imEpsilon, Array<double>& absorption);
// The largest number of states the solver found at one k point.
int maxStateCount(const QuantumSolver& solver);

} // namespace semquill
