/*
 * Turns a dielectric tensor per cell into a matrix with its Dirichlet right side and solves linear
 * systems with it. setCoefficients fixes the number and order of the parameters that
 * setMaterialTensor writes, so it runs before the material grid is sized and before initialize
 * assembles the matrix. After that the matrix serves repeated solves, either with its own diagonal
 * or, in one dimension, with one the caller supplies.
 */
#include "physics/poisson.hpp"

#include <algorithm>
#include <string>

#include "driver/fatal.hpp"

namespace semquill {

namespace {} // namespace

Poisson::Poisson(int nDim_, const int gridSize_[3], const int boundary_[3], bool isotropic_)
    : Discretization<double>(nDim_, gridSize_, boundary_, 1), isotropic(isotropic_) {
    oneSidedFirstOrder = false;
}

Poisson::~Poisson() noexcept(false) {
    simGrid.undefine();
    matGrid.undefine();
    gridVol.undefine();
    invBoxVol.undefine();
    geomGrid.undefine();
    dirichletGrid.undefine();
    dirichletRhs.undefine();
}

// The parameter order is xx, yy, xy, zz, xz, yz, so a two-dimensional grid uses the first three
// and a one-dimensional grid only the first. Each off-diagonal parameter enters two terms, one per
// order of the mixed derivative, because the tensor is symmetric.
void Poisson::setCoefficients() {
    nMatParam = (isotropic || nDim == 1) ? 1 : (nDim == 2 ? 3 : 6);
    operators_.undefine();
    operators_.allocate(1, nMatParam, 1, 16);
    std::fill(operators_.data(), operators_.data() + operators_.size(), 0.0);
    operators_(1, 2) = -1;
    if (nDim == 1) return;
    if (isotropic) {
        operators_(1, 5) = -1;
        if (nDim == 3) operators_(1, 10) = -1;
        return;
    }
    operators_(2, 5) = operators_(3, 6) = operators_(3, 7) = -1;
    if (nDim == 3)
        operators_(4, 10) = operators_(5, 11) = operators_(5, 12) = operators_(6, 13) = operators_(6, 14) =
            -1;
}

// Must follow the parameter order of setCoefficients. The isotropic case reads eps[0][0] alone and
// applies it to every direction.
void Poisson::setMaterialTensor(Array<double>& grid, const double eps[3][3], int x, int y, int z) const {
    grid(1, x, y, z) = eps[0][0];
    if (isotropic || nDim == 1) return;
    grid(2, x, y, z) = eps[1][1];
    grid(3, x, y, z) = eps[0][1];
    if (nDim < 3) return;
    grid(4, x, y, z) = eps[2][2];
    grid(5, x, y, z) = eps[0][2];
    grid(6, x, y, z) = eps[1][2];
}

void Poisson::initialize(Array<double>& sim, Array<double>& mat, Array<int>& dirichlet,
                         const Array<double>& dirichletValues) {
    matGrid.undefine();
    dirichletGrid.undefine();
    dirichletGrid.pointsTo(dirichlet);
    setGrids(sim, mat);
    searchMaterialGrid();
    // A material grid with the same parameters in use keeps the matrix structure: only values are refilled,
    // and with them the Dirichlet coefficients when the Dirichlet points are the recorded ones.
    if (!patternKept()) setupSparse();
    discretize();
    if (!dirichletRhs.hasData()) dirichletRhs.allocate(1, gridSize[0], 1, gridSize[1], 1, gridSize[2]);
    // Entries of 0 or below mark Dirichlet points. Their coefficients are recorded once and
    // reused; when no point is fixed, old records are dropped before the right side is computed.
    bool anyFixed = false;
    for (int k = 0; k < dirichletGrid.size() && !anyFixed; ++k)
        anyFixed = dirichletGrid[k] <= 0;
    if (anyFixed && !dirichletRecorded_)
        setDirichletRhsArrays();
    else if (!anyFixed)
        forgetDirichletRecords();
    setDirichletRhs(dirichletRhs, dirichletValues);
}

int Poisson::solveDirectly(Array<double>& result, const Array<double>& rhs, const Array<double>& diagonal) {
    if (!solvesDirectly()) fatalMessage("Poisson::solveDirectly(): the operator is not one-dimensional");
    if (result.size() != rhs.size())
        fatalMessage("Poisson::solveDirectly(): result array has incorrect size");
    matrix.activate();
    return matrix.solveTridiag(rhs, result, &diagonal);
}

// The rhs must be indexed from 1 to gridSize in three dimensions, while result only has to match
// it in size.
int Poisson::solveOperator(Array<double>& result, Array<double>& rhs, int method, double relTol,
                           double absTol, int maxIter, int printLevel, bool flag, bool forceIterative,
                           double shift) {
    bool shaped = rhs.dimensions() == 3;
    for (int d = 1; shaped && d <= 3; ++d)
        shaped = rhs.lower(d) == 1 && rhs.upper(d) == gridSize[d - 1];
    if (!shaped) fatalMessage("Poisson::solveOperator(): rhs array has incorrect dimensions");
    if (result.size() != rhs.size())
        fatalMessage("Poisson::solveOperator(): result array has incorrect size");
    matrix.activate();
    int status = 0;
    if (solvesDirectly() && !forceIterative) {
        status = matrix.solveTridiag(rhs, result);
    } else {
        // The sign of shift selects the factorization arguments: -1 passes (0, 0), 0 passes (1, 0)
        // and 0.01 passes (1, 0.01). A negative status skips the solve and ends in the fatal
        // message.
        status = matrix.factLDL(shift >= 0 ? 1 : 0, shift > 0 ? shift : 0, 0);
        if (status >= 0)
            status = matrix.solveLinear(rhs, result, method, true, relTol, absTol, maxIter, printLevel, flag);
    }
    if (status < 0) fatalMessage("Poisson::solveOperator(): Solver failure.");
    return status;
}

} // namespace semquill
