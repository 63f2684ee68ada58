// Poisson: the box discretization of -div(eps grad u) with a cell-wise dielectric tensor (or one scalar per
// cell), one unknown per point, hermitian storage and Dirichlet elimination. The owner sets the
// coefficients, fills the material grid with setMaterialTensor, calls initialize (matrix, Dirichlet records
// and dirichletRhs), may release the grids and then solves any number of times with solveOperator.
#pragma once

#include "physics/discretization.hpp"

namespace semquill {

class Poisson : public Discretization<double> {
  public:
    Poisson(int nDim, const int gridSize[3], const int boundary[3], bool isotropic);
    ~Poisson() noexcept(false) override;

    void setCoefficients();
    // Parameters of cell (x, y, z) from the upper triangle of eps (0-based rows and columns here).
    void setMaterialTensor(Array<double>& matGrid, const double eps[3][3], int x, int y, int z) const;
    void initialize(Array<double>& simGrid, Array<double>& matGrid, Array<int>& dirichletGrid,
                    const Array<double>& dirichletValues);
    // Returns the status of the solve: 0 converged, 5 the iteration limit was reached before the
    // tolerance. A negative status stops the program.
    int solveOperator(Array<double>& result, Array<double>& rhs, int method, double relTol, double absTol,
                      int maxIter, int printLevel, bool flag, bool forceIterative, double shift);
    // Whether solveOperator without forceIterative solves the tridiagonal system of a one-dimensional,
    // non-periodic grid directly: it then writes every value of result without reading any.
    bool solvesDirectly() const { return nDim == 1 && !periodic[0]; }
    // That direct solve with diagonal in place of the operator's own; the operator stays as it is.
    int solveDirectly(Array<double>& result, const Array<double>& rhs, const Array<double>& diagonal);

    Array<double> dirichletRhs;
    bool isotropic = false;
};

} // namespace semquill
