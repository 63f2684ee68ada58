#include "physics/quantum_solvers.hpp"

#include "driver/fatal.hpp"

namespace semquill {

void PendingQuantumSolver::setup(Array<double>&, Array<double>&, Array<double>&, Array<double>&,
                                 Array<double>&, Array<double>&) {
    notAvailable("QuantumSolverTemplate::setup");
}

void PendingQuantumSolver::assembleHamiltonian(const Database&, const Structure&, const KVector&) {
    notAvailable("QuantumSolverTemplate::assembleHamiltonian");
}

void PendingQuantumSolver::solveAtK(const Database&, const Structure&, const KVector&, const Array<double>&,
                                    Array<double>&, Array<complex8>&, int) {
    notAvailable("QuantumSolverTemplate::solveAtK");
}

void PendingQuantumSolver::eigenvaluesAtK(const Database&, const Structure&, const KVector&,
                                          const Array<double>&, Array<double>&, int) {
    notAvailable("QuantumSolverTemplate::eigenvaluesAtK");
}

void PendingQuantumSolver::solve(const Database&, const Structure&, const Array<double>&, int, bool, int) {
    notAvailable("QuantumSolverTemplate::solve");
}

double PendingQuantumSolver::getEigenvalue(int, int) const {
    notAvailable("QuantumSolverTemplate::getEigenvalue");
}

complex8 PendingQuantumSolver::getAmplitude(int, int, int, int, int, int) const {
    notAvailable("QuantumSolverTemplate::getAmplitude");
}

double PendingQuantumSolver::getProbability(int, int, int, int, int) const {
    notAvailable("QuantumSolverTemplate::getProbability");
}

double PendingQuantumSolver::getSpinDensity(int, int, int, int, int) const {
    notAvailable("QuantumSolverTemplate::getSpinDensity");
}

} // namespace semquill
