// The concrete quantum solvers: MultiBandQuantumSolver for the 6- and 8-band k.p groups and
// SingleBandQuantumSolver over complex8 or double for the single bands. QuantumSolverTemplate<Op> holds what
// they share: the Schroedinger operator Op of the region's subgrid and one record of states per k point,
// with the assembly of the Hamiltonian cell by cell, the exact and the approximate (subspace) solution of
// every k point and the readers of eigenvalues, amplitudes and densities.
//
// States of a k point: eigenvalues (1..num_ev, eV) and eigenvectors (subgrid point range, components
// 1..componentCount, states 1..num_ev), the wave functions psi = B x. An approximate solution writes the
// subspace arrays and points the current views at them, so every reader sees it without copying; the exact
// eigenvectors stay the basis of later approximate solutions until the next exact one. Hole states occupy the
// first entries of a two-carrier solver's arrays, electron states the following ones.
#pragma once

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"
#include "physics/multi_band_solver.hpp"
#include "physics/quantum_solver.hpp"
#include "physics/single_band_solver.hpp"

namespace semquill {

// The states of one k point over the scalar type T of the solver.
template <class T> class KPointStates {
  public:
    KPointStates(const ArrayDefinition& points, int components, int numStates);
    virtual ~KPointStates() noexcept(false);
    KPointStates(const KPointStates&) = delete;
    KPointStates& operator=(const KPointStates&) = delete;

    // Points the current views at the exact or the subspace arrays.
    void showExact();
    void showSubspace();

    Array<double> eigenvalues;
    Array<T> eigenvectors;
    Array<double> subspaceEigenvalues;
    Array<T> subspaceEigenvectors;
    Array<double> currentEigenvalues;
    Array<T> currentEigenvectors;
};

template <class Op> class QuantumSolverTemplate : public QuantumSolver {
  public:
    // double for SingleBandSolver<double>, complex8 for the complex operators.
    using Scalar = std::conditional_t<std::is_base_of_v<Schroedinger<double>, Op>, double, complex8>;

    using QuantumSolver::QuantumSolver;
    ~QuantumSolverTemplate() noexcept(false) override;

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

    // The operator's bulk Hamiltonian; the last step of setup.
    virtual void setupBulk() = 0;
    // The material parameters of subgrid cell (x, y, z), whose simulation-grid cell is index.
    virtual void setMaterialAt(const Database& database, const Structure& structure, int x, int y, int z,
                               const int index[3]) = 0;

    // The states of the operator's present matrix into eigenvectors and eigenvalues: the energy window from
    // the settings and, with relative set, from the earlier states of k index k; for a solver of both
    // carrier kinds holes and electrons apart at the band gap. Returns the number of states found.
    int solveExact(Array<Scalar>& eigenvectors, Array<double>& eigenvalues, int debugLevel, int relative,
                   int k);
    // Ritz values and vectors of the present matrix in the span of the first m basis vectors (exact states of
    // the same k point); convert turns the basis from wave functions into vectors of the symmetrized
    // problem first, in place. Entries above m are left as they are.
    void solveSubspace(Array<Scalar>& basis, Array<Scalar>& eigenvectors, Array<double>& eigenvalues,
                       int debugLevel, bool convert, int m);

    std::vector<std::unique_ptr<KPointStates<Scalar>>> states;
    std::unique_ptr<Op> op;

  protected:
    // Allocates an array without storage as eigenvalues (1..num_ev) or eigenvectors (points, components,
    // states).
    void shapeEigenvalues(Array<double>& eigenvalues) const;
    template <class U> void shapeEigenvectors(Array<U>& eigenvectors) const;
    // Assembly, potential and exact solution of one wave vector into the caller's arrays.
    void solveOneK(const Database& database, const Structure& structure, const KVector& k,
                   const Array<double>& potential, Array<double>& eigenvalues, Array<Scalar>& eigenvectors,
                   int debugLevel);
    void applyPotential(const Array<double>& potential);
    // Storage position of component c of state n at subgrid point (x, y, z) in an eigenvector array.
    static std::ptrdiff_t position(const Array<Scalar>& vectors, int x, int y, int z, int c, int n) {
        return vectors.baseOffset() + x + std::ptrdiff_t(y) * vectors.stride(2) +
               std::ptrdiff_t(z) * vectors.stride(3) + std::ptrdiff_t(c) * vectors.stride(4) +
               std::ptrdiff_t(n) * vectors.stride(5);
    }
};

template <class T> class SingleBandQuantumSolver : public QuantumSolverTemplate<SingleBandSolver<T>> {
  public:
    using QuantumSolverTemplate<SingleBandSolver<T>>::QuantumSolverTemplate;

    void setupBulk() override;
    void setMaterialAt(const Database& database, const Structure& structure, int x, int y, int z,
                       const int index[3]) override;

    // -1 for holes, +1 otherwise.
    double massSign = 1;
};

class MultiBandQuantumSolver : public QuantumSolverTemplate<MultiBandSolver> {
  public:
    using QuantumSolverTemplate<MultiBandSolver>::QuantumSolverTemplate;

    void setupBulk() override;
    void setMaterialAt(const Database& database, const Structure& structure, int x, int y, int z,
                       const int index[3]) override;
};

extern template class KPointStates<double>;
extern template class KPointStates<complex8>;
extern template class QuantumSolverTemplate<SingleBandSolver<double>>;
extern template class QuantumSolverTemplate<SingleBandSolver<complex8>>;
extern template class QuantumSolverTemplate<MultiBandSolver>;
extern template class SingleBandQuantumSolver<double>;
extern template class SingleBandQuantumSolver<complex8>;

} // namespace semquill
