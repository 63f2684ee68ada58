// Schroedinger<T>: the finite-volume Schroedinger operator of one quantum solver on the subgrid of its
// quantum region, over double (real single band) or complex8 (complex single band and k.p). It fills the
// sparse matrix of its Discretization base with the symmetrized Hamiltonian B A B of one wave vector (A the
// box-integrated operator, B the box factors, square roots of the inverse box volumes), adds the
// electrostatic and exchange-correlation potential on the diagonal and moves Dirichlet points to the far end
// of the spectrum.
//
// Components (blocks) are the bands of the operator, 1..nBlock; per component a spin sign (+1 up, -1 down,
// 0 none) and a carrier type (0 hole, 1 electron, -1 not set). bulkHam_ is the bulk Hamiltonian table in k
// form (physics/operator_forms.hpp), indices (parameter, term) for one component and (parameter, term,
// component, component) for more. paramGrid holds the material parameters per cell, (parameter 1..nParam,
// cell 0..n1, 0..n2, 0..n3), parameter fastest; diagMissPot_ the real matrix diagonal before the potential,
// (x 1..n1, y 1..n2, z 1..n3, component). Energies eV, lengths nm, wave vectors 1/nm; a magnetic field is
// handed over in tesla and kept in internal units.
//
// Per wave vector: allocParamGrid, the cells' parameters, the concrete operator's discretizeHamilton (which
// calls setOperators, discretizeOperators and for complex operators the superlattice and magnetic steps),
// releaseMaterialGrids, then setPotential (repeatable: it starts from diagMissPot_) and the eigen solution.
#pragma once

#include <concepts>
#include <string>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"
#include "physics/discretization.hpp"

namespace semquill {

template <class T> class Schroedinger : public Discretization<T> {
  public:
    Schroedinger(int nDim, const int gridSize[3], const int boundary[3], int nBlock);
    ~Schroedinger() noexcept(false) override;

    // A zeroed parameter grid for the operator's nParam parameters.
    void allocParamGrid();
    // The inverse box volumes, the material grid and the parameter grid of the last discretization.
    void releaseMaterialGrids();

    // operators_ from bulkHam_ for the wave vector k. The real operator takes every component of k and
    // accepts only those of the undiscretized directions; the complex one takes the k_parallel vector (the
    // superlattice part goes to setSuperlatVector).
    void setOperators(const double k[3]);
    void setSuperlatVector(const double K[3]) requires std::same_as<T, complex8>;
    // The matrix of operators_ on the grids: discretized, scaled by the box factors from both sides, and its
    // real diagonal kept in diagMissPot_.
    void discretizeOperators(Array<double>& simGrid, Array<double>& paramGrid);

    // The states of the present matrix: nEl electron and nHole
    // hole states into evals (one dimension, nEl + nHole entries) and evecs (more than three dimensions,
    // points x components x states), then psi = B x. One carrier type takes the tridiagonal solver (a real
    // non-periodic 1D single band) or ARPACK on a polynomial filter (kind 0 plain, 1 Chebyshev, 2 Legendre)
    // below the window edge E (above it for holes), retried once with the plain filter when a filtered run
    // fails; mixed carrier types (complex k.p) the dense solver (method 1) or shift-invert ARPACK around E
    // (method 2; with windowed set on the side of the wanted carriers). Returns the number of states found;
    // lastSolverResult keeps the solver's status (positive: accuracy probably not reached).
    int calcEigenval(Array<double>& evals, Array<T>& evecs, int nEl, int nHole, double E, double accuracy,
                     int iterations, int order, int preconditioner, int debugLevel, int method,
                     double innerAbsAccuracy, double innerRelAccuracy, int innerIterations, bool windowed);
    // The whole matrix densely: the nHole highest valence-band and the nEl lowest conduction-band states by
    // their index in the spectrum (2 or 8 components). Returns the dense solver's result.
    int solveDense(Array<double>& evals, Array<T>& evecs, int nEl, int nHole, double accuracy,
                   int debugLevel) requires std::same_as<T, complex8>;

    // Adds factor times the potential (simulation grid, V) and the exchange-correlation potential (subgrid,
    // eV, spin index 1 or 1..2; skipped when it holds no data) to diagMissPot_ at every non-Dirichlet point
    // and writes the diagonal. Subgrid point (x, y, z) is simulation point g with g[perm[d]] = local index d
    // + offsets[d].
    void setPotential(const Array<double>& potential, const Array<double>& xcPotential, const int offsets[3],
                      const int perm[3], double factor);
    // The diagonal of Dirichlet points := the upper Gershgorin bound for electron components, the lower one
    // for hole components.
    void resetDirichletVal();

    // B in tesla along the operator's axes. The real operator stops: it has no room for the phases.
    void setMagneticField(const double B[3]);
    // The Peierls phase exp(i q integral of A along the link) of every coupling of the matrix.
    void addMagneticPhase() requires std::same_as<T, complex8>;
    // The phase of the link from point (1-based) along direction a by b (-1 or +1), then, when c is not 0,
    // along a2 by c, for the vector potential P = q A (component, x, y, z).
    complex8 linkPhase(const int point[3], int a, int a2, int b, int c,
                       const Array<double>& P) const requires std::same_as<T, complex8>;

    Array<int> spinSigns;
    Array<int> carrierTypes;
    Array<T> bulkHam_;
    Array<double> paramGrid;
    Array<double> diagMissPot_;
    // The status of the last eigen solver call of calcEigenval.
    int lastSolverResult = 0;
    // A line that follows every stop inside the eigen solve (a failed diagonalization, an ARPACK or inner
    // linear-solver error) and names an input that may cause it (empty: none).
    std::string failureNote;
    // A view of the region's box factors, or computed by discretizeOperators when it holds none.
    Array<double> boxFactors;

    // The magnetic field (complex operators): B in internal units along the operator's axes, |B|, the Bohr
    // magneton e hbar / 2 m0 and q = e / hbar.
    bool useMagnetic_ = false;
    double B_[3] = {0, 0, 0};
    double absB_ = 0;
    double muB_ = 0;
    double q_ = 0;

  protected:
    // "Schroedinger<double>" or "Schroedinger<complex8>".
    static std::string className();
    // The vector potential q A with A = B x r / 2 at every grid point.
    void vectorPotential(Array<double>& P) const requires std::same_as<T, complex8>;
};

extern template class Schroedinger<double>;
extern template class Schroedinger<complex8>;

} // namespace semquill
