// The concrete quantum solvers: MultiBandQuantumSolver for the 6- and 8-band k.p groups and
// SingleBandQuantumSolver over complex8 or double for the single bands. Their Schroedinger operators are not
// part of this build, so each solver is constructed (the band group's settings, name and state counts of
// QuantumSolver) and then stops at its set-up, which is where a region first needs the operator.
#pragma once

#include "numerics/scalar.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

// Every slot stops as not available in this build, under the name of the solver template that implements it.
class PendingQuantumSolver : public QuantumSolver {
  public:
    using QuantumSolver::QuantumSolver;

    void setup(Array<double>& coordinates, Array<double>& boxVolumes, Array<double>& boxFactors,
               Array<double>& densityVolume, Array<double>& conductionEdge,
               Array<double>& valenceEdge) override;
    void assembleHamiltonian(const Database& database, const Structure& structure, const KVector& k) override;
    void solveAtK(const Database& database, const Structure& structure, const KVector& k,
                  const Array<double>& potential, Array<double>& eigenvalues, Array<complex8>& amplitudes,
                  int debugLevel) override;
    void eigenvaluesAtK(const Database& database, const Structure& structure, const KVector& k,
                        const Array<double>& potential, Array<double>& eigenvalues, int debugLevel) override;
    void solve(const Database& database, const Structure& structure, const Array<double>& potential,
               int debugLevel, bool subspace, int purpose) override;
    double getEigenvalue(int state, int k) const override;
    complex8 getAmplitude(int x, int y, int z, int component, int state, int k) const override;
    double getProbability(int x, int y, int z, int state, int k) const override;
    double getSpinDensity(int x, int y, int z, int state, int k) const override;
};

class MultiBandQuantumSolver : public PendingQuantumSolver {
  public:
    using PendingQuantumSolver::PendingQuantumSolver;
};

template <class T> class SingleBandQuantumSolver : public PendingQuantumSolver {
  public:
    using PendingQuantumSolver::PendingQuantumSolver;
};

} // namespace semquill
