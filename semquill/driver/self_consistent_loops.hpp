// The two fixed-point loops of a bias step. The current-Poisson loop alternates the nonlinear Poisson
// equation with the drift-diffusion equations until the quasi-Fermi levels stop changing; the outer loop
// alternates the Schroedinger equations of the quantum regions with the Poisson (and current) equations until
// the carrier densities stop changing, with cheap subspace solves far from convergence. Both under-relax the
// quasi-Fermi levels, new = (1 - alpha) previous + alpha computed, and measure the residuals against the
// previous iterate.
//
// The solver calls go through LoopSteps, which the simulation implements on its solvers (and tests with
// doubles); the arrays are the simulation's own. Energies are internal (printed in eV), density residuals
// are printed per cm^(d-3), d the simulation dimension.
#pragma once

#include <string>

#include "numerics/array.hpp"

namespace semquill {

struct SolverSwitches;

class LoopSteps {
  public:
    virtual ~LoopSteps() noexcept(false) = default;
    virtual void solvePoisson(bool quantum, bool valleys) = 0;
    // Classical densities from the potential and the two levels.
    virtual void computeDensities(bool quantum, bool valleys) = 0;
    virtual void updateQuantumDensities() = 0;
    // Both continuity equations: new quasi-Fermi levels.
    virtual void solveCurrents() = 0;
    virtual void writeResumeFiles() = 0;
    virtual void computeExchangeCorrelation() = 0;
    // Every quantum region, by subspace or exact solve, with the densities.
    virtual void solveQuantum(bool subspace) = 0;
    // The output folder of the current bias step, made when it does not exist yet.
    virtual std::string stepFolder() = 0;
};

// What the loops read and write: the run switches, the simulation dimension, the two quasi-Fermi levels
// and densities, and the four previous-value arrays.
struct LoopArrays {
    const SolverSwitches& switches;
    int nDim;
    bool writeResume;
    Array<double>& electronFermi;
    Array<double>& holeFermi;
    Array<double>& electronDensity;
    Array<double>& holeDensity;
    Array<double>& previousElectronFermi;
    Array<double>& previousHoleFermi;
    Array<double>& previousElectronDensity;
    Array<double>& previousHoleDensity;
};

// Returns true when both residuals fell to their limits; at the iteration limit the warning is printed and
// the last relaxed iterate stays in place.
bool solveCurrentPoisson(LoopSteps& steps, LoopArrays& arrays, bool quantum, bool valleys, double alpha);

// Returns true when the density residual (and with currents the level residuals) fell to the limits. With
// the output log the iterations go to "outer_iteration.dat" in the step's folder; a log that cannot be
// created or written stops the program naming it.
bool outerIteration(LoopSteps& steps, LoopArrays& arrays, double alpha);

// Per entry: a := (1 - alpha) previous + alpha a.
void relax(Array<double>& a, const Array<double>& previous, double alpha);

} // namespace semquill
