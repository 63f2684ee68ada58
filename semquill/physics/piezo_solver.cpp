/*
 * Computes the bound charge in two ways that share the inherited discretization state: one applies
 * a first-order operator directly to the stored polarization, the other assembles a sparse
 * second-order matrix and multiplies it by the displacements. Each route writes its operator in
 * crystal axes, rotates it, clears the terms of unused dimensions, points matGrid at its own cell
 * data and only then prepares the grids. The cell data must therefore be filled beforehand.
 * Results are built in a scratch array, so replacing the border planes does not touch charge the
 * caller has already collected.
 */
#include "physics/piezo_solver.hpp"

#include <algorithm>

#include "driver/fatal.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/global.hpp"
#include "physics/operator_rotations.hpp"

namespace semquill {

PiezoSolver::PiezoSolver(int nDim_, const int gridSize_[3], const int boundary_[3], const Matrix3& rotation_,
                         bool zincblende_, bool withPolarization_)
    : Discretization<double>(nDim_, gridSize_, boundary_, 3), rotation(rotation_), zincblende(zincblende_),
      withPolarization(withPolarization_) {
    symmetric = zincblende && !periodic[0] && !periodic[1] && !periodic[2];
    oneSidedFirstOrder = false;
    nPiezo = zincblende ? 1 : 3;
    allocMatArray(piezoConstants, nDim, gridSize, nPiezo, true);
    // A cell whose setter is never called keeps zeros and so has no piezoelectric response.
    std::fill(piezoConstants.data(), piezoConstants.data() + piezoConstants.size(), 0.0);
    if (withPolarization) {
        allocMatArray(polarization, nDim, gridSize, 3, true);
        std::fill(polarization.data(), polarization.data() + polarization.size(), 0.0);
    }
}

PiezoSolver::~PiezoSolver() noexcept(false) {
    // The grids go first because matGrid may still be a view of one of the arrays released below.
    releaseGrids();
    dirichletGrid.undefine();
    piezoConstants.undefine();
    polarization.undefine();
}

// Reads only the first nPiezo entries: c[0] is e14 in zincblende, while wurtzite takes e31, e33,
// e15 in that order.
void PiezoSolver::setPiezoConstants(int x, int y, int z, const std::array<double, 3>& c) {
    for (int k = 1; k <= nPiezo; ++k)
        piezoConstants(k, x, y, z) = c[k - 1];
}

std::array<double, 3> PiezoSolver::calcPolarization(int x, int y, int z, const Matrix3& eps,
                                                    double Psp) const {
    if (zincblende) {
        const double e14 = piezoConstants(1, x, y, z);
        return {2 * e14 * eps(1, 2), 2 * e14 * eps(0, 2), 2 * e14 * eps(0, 1)};
    }
    const double e31 = piezoConstants(1, x, y, z), e33 = piezoConstants(2, x, y, z),
                 e15 = piezoConstants(3, x, y, z);
    return {2 * e15 * eps(0, 2), 2 * e15 * eps(1, 2), e31 * (eps(0, 0) + eps(1, 1)) + e33 * eps(2, 2) + Psp};
}

void PiezoSolver::setPolarization(int x, int y, int z, const Matrix3& strain, double Psp) {
    const std::array<double, 3> P = calcPolarization(x, y, z, strain, Psp);
    for (int k = 1; k <= 3; ++k)
        polarization(k, x, y, z) = P[k - 1];
}

// Parameters 1, 2, 3 are the polarization components, each paired with the first-order term of its
// own direction; the factor -1 makes the sum minus the divergence.
void PiezoSolver::setDivergenceOperator() {
    nBlock = 1;
    nMatParam = 3;
    operators_.undefine();
    operators_.allocate(1, 3, 1, 16);
    std::fill(operators_.data(), operators_.data() + operators_.size(), 0.0);
    operators_(1, 4) = operators_(2, 9) = operators_(3, 16) = -1;
}

void PiezoSolver::setDisplacementOperator() {
    nBlock = 3;
    nMatParam = nPiezo;
    operators_.undefine();
    operators_.allocate(1, nPiezo, 1, 16, 1, 3, 1, 3);
    std::fill(operators_.data(), operators_.data() + operators_.size(), 0.0);
    using Entry = std::array<int, 4>; // parameter, term, row, column
    // From P_x = e14 (du_z/dy + du_y/dz) and its cyclic partners, u_x keeps the mixed yz terms,
    // u_y the xz terms and u_z the xy terms, so row equals column.
    static constexpr Entry cubic[] = {{1, 13, 1, 1}, {1, 14, 1, 1}, {1, 11, 2, 2},
                                      {1, 12, 2, 2}, {1, 6, 3, 3},  {1, 7, 3, 3}};
    // Terms 11 and 12 are the two orders of the mixed xz derivative: e15 comes from P_x and has
    // the outer derivative along x, e31 comes from P_z and has it along z. Swapping them would
    // exchange the two constants.
    static constexpr Entry hexagonal[] = {{1, 12, 1, 1}, {3, 11, 1, 1}, {1, 14, 2, 2}, {3, 13, 2, 2},
                                          {2, 10, 3, 3}, {3, 5, 3, 3},  {3, 2, 3, 3}};
    if (zincblende)
        for (const Entry& e : cubic)
            operators_(e[0], e[1], e[2], e[3]) = -1;
    else
        for (const Entry& e : hexagonal)
            operators_(e[0], e[1], e[2], e[3]) = -1;
}

// Needs matGrid set, since its boundary points are filled first. Box volumes and geometry are
// computed once and reused, so later calls must pass the same simulation grid; paramUsed is
// cleared because the two routes use different parameters.
void PiezoSolver::prepareGrids(Array<double>& sim) {
    setBoundaryPoints(matGrid, boundary, nDim, gridSize);
    setDirichletGrid(dirichletGrid, boundary, gridSize);
    simGrid.undefine();
    simGrid.pointsTo(sim);
    setSimulationGrid(simGrid, boundary, nDim, gridSize);
    if (!gridVol.hasData()) calcGridVol(gridVol, boundary, nDim, gridSize, simGrid);
    if (!geomGrid.hasData()) setGeomGrid(geomGrid, simGrid, gridVol, nDim, gridSize);
    paramUsed.undefine();
    searchMaterialGrid();
}

// Border values are overwritten, not scaled. The directions run in sequence, so edges and corners
// are halved repeatedly: with two bounded directions, q(2, 2) = 8 gives q(1, 2) = 4 and then q(1,
// 1) = 2.
void PiezoSolver::halveBorderCharges(Array<double>& q) const {
    for (int d = 0; d < nDim; ++d) {
        if (periodic[d]) continue;
        const int a = (d + 1) % 3, b = (d + 2) % 3, n = gridSize[d];
        for (int j = 1; j <= gridSize[b]; ++j)
            for (int i = 1; i <= gridSize[a]; ++i) {
                int p[3], from[3];
                p[a] = from[a] = i;
                p[b] = from[b] = j;
                p[d] = 1;
                from[d] = 2;
                q(p[0], p[1], p[2]) = q(from[0], from[1], from[2]) / 2;
                p[d] = n;
                from[d] = n - 1;
                q(p[0], p[1], p[2]) = q(from[0], from[1], from[2]) / 2;
            }
    }
}

void PiezoSolver::calcChargePolarization(Array<double>& charge, Array<double>& sim) {
    if (!withPolarization || !polarization.hasData())
        fatalMessage("PiezoSolver::calcChargePolarization(): polarization not set");
    setDivergenceOperator();
    rotateOperators(operators_, rotation);
    clearUnusedTerms(operators_, nDim);
    matGrid.undefine();
    matGrid.pointsTo(polarization);
    prepareGrids(sim);
    Array<double> q(1, gridSize[0], 1, gridSize[1], 1, gridSize[2]);
    calcLists(1, 1);
    applyOperatorTerm(q, 0, 1, 1);
    releaseLists();
    for (int k = 0; k < q.size(); ++k)
        q[k] *= 2;
    halveBorderCharges(q);
    // Flat indexing requires charge to have the same point layout as q.
    for (int k = 0; k < q.size(); ++k)
        charge[k] += q[k];
    q.undefine();
    matGrid.undefine();
}

void PiezoSolver::calcChargeDisplacement(Array<double>& charge, Array<double>& sim, const Array<double>& u) {
    setDisplacementOperator();
    rotateBlockComponents(operators_, rotation);
    rotateOperators(operators_, rotation);
    clearUnusedTerms(operators_, nDim);
    matGrid.undefine();
    matGrid.pointsTo(piezoConstants);
    prepareGrids(sim);
    setupSparse();
    discretize();
    const int N = gridSize[0] * gridSize[1] * gridSize[2];
    Array<double> y(1, gridSize[0], 1, gridSize[1], 1, gridSize[2], 1, 3);
    matrix.activate();
    matrix.matmul(u, y, false, false);
    matrix.release();
    // The operator's rows are the crystal components of one charge; after the block rotation the column sums
    // of R recover their sum from the rows in simulation axes.
    double w[3];
    // The identity rotation gives w = (1, 1, 1), a plain sum; rows (0, 1, 0), (-1, 0, 0), (0, 0,
    // 1) give w = (-1, 1, 1).
    for (int k = 0; k < 3; ++k)
        w[k] = rotation(0, k) + rotation(1, k) + rotation(2, k);
    Array<double> s(1, gridSize[0], 1, gridSize[1], 1, gridSize[2]);
    // The components lie in y one after another in blocks of N points, so N + k is the second
    // component at point k.
    for (int k = 0; k < N; ++k)
        s[k] = w[0] * y[k] + w[1] * y[N + k] + w[2] * y[2 * N + k];
    halveBorderCharges(s);
    for (int k = 0; k < N; ++k)
        charge[k] += s[k];
    s.undefine();
    y.undefine();
    matGrid.undefine();
    simGrid.undefine();
}

} // namespace semquill
