/*
 * Solves for the strain of a device against its substrate lattice in two ways. The pseudomorphic
 * way solves a small linear system in closed form in each cell, for a distortion that varies along
 * one growth direction. The minimised way discretises the elastic operator on the simulation grid,
 * loads it with the mismatch stress and solves for nodal displacements, from which the distortion
 * is then differentiated. Both need setMaterial for the inner cells and substrateLattice first,
 * both return the distortion in crystal axes with the mismatch strain included, and calcStrain
 * turns it into strain.
 */
#include "physics/strain_solver.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/operator_rotations.hpp"

namespace semquill {

namespace {

Matrix3 transposed(const Matrix3& M) {
    Matrix3 T{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            T(i, j) = M(j, i);
    return T;
}

void fillZero(Array<Matrix3>& a) {
    std::fill(a.data(), a.data() + a.size(), Matrix3{});
}

} // namespace

// Sets up a discretisation with three unknowns per point, the displacement components. The
// material arrays are cleared to zero, which is no usable lattice constant: setMaterial must fill
// the inner cells before any strain is computed.
StrainSolver::StrainSolver(int nDim_, const int gridSize_[3], const int boundary_[3],
                           const Matrix3& rotation_, bool zincblende_)
    : Discretization<double>(nDim_, gridSize_, boundary_, 3), zincblende(zincblende_), rotation(rotation_) {
    symmetric = true;
    oneSidedFirstOrder = false;
    // A periodic direction has as many cells as points, since the last cell leads back to the
    // first point. Otherwise 101 points enclose 100 cells, and a direction with a single point
    // still counts as one cell so that the cell loops run.
    for (int d = 0; d < 3; ++d)
        nCells[d] = periodic[d] ? gridSize[d] : std::max(gridSize[d] - 1, 1);
    nElastic = zincblende ? 3 : 5;
    nLattice = zincblende ? 1 : 2;
    allocMatArray(elastic, nDim, gridSize, nElastic, true);
    allocMatArray(lattice, nDim, gridSize, nLattice, true);
    std::fill(elastic.data(), elastic.data() + elastic.size(), 0.0);
    std::fill(lattice.data(), lattice.data() + lattice.size(), 0.0);
}

StrainSolver::~StrainSolver() noexcept(false) {
    releaseGrids();
    dirichletGrid.undefine();
    elastic.undefine();
    lattice.undefine();
}

// The order of c is c11, c12, c44, c13, c33, which setElasticOperator repeats in its indices. For
// wurtzite the lattice constant along c is taken from a[2], matching substrateLattice[2]; a[1] is
// not read.
void StrainSolver::setMaterial(int x, int y, int z, const std::array<double, 5>& c,
                               const std::array<double, 3>& a) {
    for (int k = 1; k <= 3; ++k)
        elastic(k, x, y, z) = c[k - 1];
    lattice(1, x, y, z) = a[0];
    if (zincblende) return;
    elastic(4, x, y, z) = c[3];
    elastic(5, x, y, z) = c[4];
    lattice(2, x, y, z) = a[2];
}

// Counts as unset only when all three constants are exactly zero; one non-zero entry is enough to
// pass.
bool StrainSolver::substrateUnset() const {
    return substrateLattice[0] == 0 && substrateLattice[1] == 0 && substrateLattice[2] == 0;
}

// The strain that would stretch the cell's own lattice onto that of the substrate, diagonal in
// crystal axes. With a substrate of 0.5 and a cell of 0.505 it is -0.005 / 0.505, about -0.0099:
// the cell is compressed. A cell without material would divide by zero.
void StrainSolver::mismatchStrain(Matrix3& result, int x, int y, int z) const {
    const double a = lattice(1, x, y, z);
    const double epsA = (substrateLattice[0] - a) / a;
    double epsC = epsA;
    if (!zincblende) {
        const double c = lattice(2, x, y, z);
        epsC = (substrateLattice[2] - c) / c;
    }
    result = Matrix3{};
    result(0, 0) = result(1, 1) = epsA;
    result(2, 2) = epsC;
}

// D must already be in crystal axes, because the mismatch strain is diagonal there and is added
// element by element.
void StrainSolver::addMismatchStrain(Array<Matrix3>& D) const {
    Matrix3 eps0{};
    for (int z = 1; z <= nCells[2]; ++z)
        for (int y = 1; y <= nCells[1]; ++y)
            for (int x = 1; x <= nCells[0]; ++x) {
                mismatchStrain(eps0, x, y, z);
                Matrix3& d = D(x, y, z);
                for (int k = 0; k < 9; ++k)
                    d.v[k] += eps0.v[k];
            }
}

namespace {

// Where the lattice constant of the substrate comes from, said after the stops that miss it.
const std::string noSubstrateLine =
    "The strain is taken against the lattice of the substrate, and the section "
    "'global' gives no group 'substrate'.";

} // namespace

// In each cell the distortion is the mismatch strain plus n_i n_j v_j, a displacement gradient
// along n. The v_j are chosen so that no stress acts on planes normal to n. A cell without a
// finite solution clears D and either stops the run or, if badCell is given, returns false with
// the cell's indices in it.
bool StrainSolver::calcDistortionPseudomorph(Array<Matrix3>& D, const double n[3], int* badCell) {
    if (substrateUnset())
        fatalMessage("StrainSolver::calcDistortionPseudomorph(): lattice constant of substrate has not been "
                     "set\n" +
                     noSubstrateLine);
    setBoundaryPoints(elastic, boundary, nDim, gridSize);
    setBoundaryPoints(lattice, boundary, nDim, gridSize);
    fillZero(D);
    const double nx2 = n[0] * n[0], ny2 = n[1] * n[1], nz2 = n[2] * n[2];
    Matrix3 eps0{};
    for (int z = 1; z <= nCells[2]; ++z)
        for (int y = 1; y <= nCells[1]; ++y)
            for (int x = 1; x <= nCells[0]; ++x) {
                mismatchStrain(eps0, x, y, z);
                const double epsA = eps0(0, 0), epsC = eps0(2, 2);
                const double c11 = elastic(1, x, y, z), c12 = elastic(2, x, y, z), c44 = elastic(3, x, y, z);
                double v[3];
                if (zincblende) {
                    // Dividing row i of the force balance by n_i gives P_i v_i + K * sum(n_j^2
                    // v_j) = -(c11 + 2 c12) epsA. All P_i v_i are thus equal. Written with
                    // products of the P instead of quotients, the solution also holds when a
                    // single P is zero, as for A = 0 and n along x.
                    const double A = c11 - c12 - c44, K = c12 + c44;
                    const double P1 = c44 * (ny2 + nz2) + A * nx2;
                    const double P2 = c44 * (nx2 + nz2) + A * ny2;
                    const double P3 = c44 * (nx2 + ny2) + A * nz2;
                    const double S = -(c11 + 2 * c12) * epsA /
                                     (P1 * P2 * P3 + K * (nx2 * P2 * P3 + ny2 * P1 * P3 + nz2 * P1 * P2));
                    // Example with n = (1, 0, 0), c11 = 120, c12 = 60, c44 = 40 and epsA = 0.01:
                    // P1 = 20, P2 = P3 = 40, so v[0] = -0.02 and D(0, 0) = 0.01 - 0.02 = -0.01.
                    // This is the familiar -2 c12 / c11 * epsA.
                    v[0] = S * P2 * P3;
                    v[1] = S * P1 * P3;
                    v[2] = S * P1 * P2;
                } else {
                    const double c13 = elastic(4, x, y, z), c33 = elastic(5, x, y, z);
                    // The hexagonal crystal is elastically isotropic around c, so the system
                    // shrinks to two unknowns: one factor shared by x and y and one for z. t and o
                    // are the squared parts of n across and along c, B and G the mismatch stress
                    // across and along c with its sign reversed.
                    const double t = nx2 + ny2, o = nz2;
                    const double B = -((c11 + c12) * epsA + c13 * epsC);
                    const double G = -(2 * c13 * epsA + c33 * epsC);
                    const double S = 1 / ((c11 * c33 - 2 * c13 * c44 - c13 * c13) / c44 * o * t +
                                          c11 * t * t + c33 * o * o);
                    const double u = (c33 * B - (c44 + c13) * G) / c44 * o + t * B;
                    const double w = (c11 * G - (c44 + c13) * B) / c44 * t + G * o;
                    v[0] = v[1] = S * u;
                    // For n along c, t = 0 and o = 1, so w = G and S = 1 / c33. With c13 = 100,
                    // c33 = 400, epsA = 0.01 and epsC = 0.02, G = -10 and v[2] = -0.025, which
                    // leaves D(2, 2) = -0.005, that is -2 c13 / c33 * epsA.
                    v[2] = S * w;
                }
                // A vanishing denominator, from unusable elastic constants or a zero n, shows up
                // here as infinity or NaN. D is cleared so that no half-filled field is left
                // behind.
                if (!(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]))) {
                    fillZero(D);
                    if (!badCell)
                        fatalMessage(
                            formatString("StrainSolver::calcDistortionPseudomorph(): the elastic "
                                         "constants of cell (%d, %d, %d) give no pseudomorphic strain",
                                         x, y, z));
                    badCell[0] = x;
                    badCell[1] = y;
                    badCell[2] = z;
                    return false;
                }
                Matrix3& d = D(x, y, z);
                // The first index is the direction of the derivative, the second the displacement
                // component, so D need not be symmetric when n is tilted against the crystal axes.
                // calcDistortionMinimized uses the same convention.
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        d(i, j) = eps0(i, j) + n[i] * n[j] * v[j];
            }
    return true;
}

// Takes the symmetric part and drops the rotation of the lattice. d(0, 1) = 0.02 with d(1, 0) = 0
// gives 0.01 in both places.
void StrainSolver::calcStrain(Array<Matrix3>& eps, const Array<Matrix3>& D) {
    if (eps.size() != D.size()) fatalMessage("StrainSolver::calcStrain(): strain array has incorrect size!");
    for (int k = 0; k < D.size(); ++k) {
        const Matrix3& d = D[k];
        Matrix3& e = eps[k];
        for (int i = 0; i < 3; ++i) {
            e(i, i) = d(i, i);
            for (int j = 0; j < i; ++j)
                e(i, j) = e(j, i) = (d(i, j) + d(j, i)) / 2;
        }
    }
}

// Builds the force balance, the divergence of the stress, in crystal axes. An entry (p, t, r, c)
// says that constant p acts through derivative term t on displacement component c in equation r.
// Here 2, 5 and 10 are the second derivatives in x, y and z, and the pairs 6/7, 11/12 and 13/14
// the mixed ones.
void StrainSolver::setElasticOperator() {
    nMatParam = nElastic;
    operators_.undefine();
    operators_.allocate(1, nMatParam, 1, 16, 1, 3, 1, 3);
    std::fill(operators_.data(), operators_.data() + operators_.size(), 0.0);
    enum { C11 = 1, C12 = 2, C44 = 3, C13 = 4, C33 = 5 };
    auto put = [&](int p, int t, int r, int c, double value) { operators_(p, t, r, c) += value; };
    put(C11, 2, 1, 1, 1);
    put(C11, 5, 2, 2, 1);
    put(zincblende ? C11 : C33, 10, 3, 3, 1);
    put(C12, 6, 1, 2, 1);
    put(C12, 7, 2, 1, 1);
    const int c13 = zincblende ? C12 : C13;
    // The two orders of a mixed derivative are kept apart because the constant stands between the
    // derivatives and changes from cell to cell: the c12 and c13 parts use one order, the c44
    // parts the other.
    for (const auto& e : {std::array<int, 3>{11, 1, 3}, {12, 3, 1}, {13, 2, 3}, {14, 3, 2}})
        put(c13, e[0], e[1], e[2], 1);
    for (const auto& e : {std::array<int, 3>{2, 3, 3},
                          {5, 3, 3},
                          {10, 1, 1},
                          {10, 2, 2},
                          {12, 1, 3},
                          {11, 3, 1},
                          {14, 2, 3},
                          {13, 3, 2}})
        put(C44, e[0], e[1], e[2], 1);
    // C_1212: c44 in a cubic crystal, (c11 - c12) / 2 in a hexagonal one.
    for (const auto& e : {std::array<int, 3>{2, 2, 2}, {5, 1, 1}, {7, 1, 2}, {6, 2, 1}}) {
        if (zincblende) {
            put(C44, e[0], e[1], e[2], 1);
        } else {
            put(C11, e[0], e[1], e[2], 0.5);
            put(C12, e[0], e[1], e[2], -0.5);
        }
    }
    // The sign is turned so that the operator is minus the divergence of the stress, the positive
    // form that belongs to an energy minimum.
    for (int k = 0; k < operators_.size(); ++k)
        operators_[k] = -operators_[k];
}

// Both parts have to turn: the displacement components with their equations, and the directions of
// the derivatives. The unknowns of the linear system are then displacements in simulation axes.
void StrainSolver::rotateElasticOperator() {
    rotateBlockComponents(operators_, rotation);
    rotateOperators(operators_, rotation);
}

// The load is the first derivative of the mismatch stress: equation i takes the derivative along
// crystal axis i. Zincblende has one stress value for all axes; wurtzite uses parameter 1 across
// and parameter 2 along c.
void StrainSolver::setMismatchSource() {
    nMatParam = zincblende ? 1 : 2;
    operators_.undefine();
    operators_.allocate(1, nMatParam, 1, 16, 1, 3, 1, 3);
    std::fill(operators_.data(), operators_.data() + operators_.size(), 0.0);
    operators_(1, 4, 1, 1) = -1;
    operators_(1, 9, 2, 2) = -1;
    operators_(zincblende ? 1 : 2, 16, 3, 3) = -1;
}

// Discretises whatever setElasticOperator left in operators_, with the elastic constants as
// material parameters. It must run before setRightHandSide, which replaces both operators_ and
// matGrid.
void StrainSolver::prepareOperator(Array<double>& sim) {
    matGrid.undefine();
    setGrids(sim, elastic);
    setBoundaryPoints(lattice, boundary, nDim, gridSize);
    paramUsed.undefine();
    searchMaterialGrid();
    setupSparse();
    discretize();
}

int StrainSolver::calcDisplacementMinimized(Array<double>& u, Array<double>& sim, bool useCscg,
                                            double relAccuracy, double absAccuracy, int iterations,
                                            int debugLevel, bool flag) {
    const int nx = gridSize[0], ny = gridSize[1], nz = gridSize[2];
    bool shaped = u.dimensions() == 4;
    const int upper[4] = {nx, ny, nz, 3};
    for (int d = 1; shaped && d <= 4; ++d)
        shaped = u.lower(d) == 1 && u.upper(d) == upper[d - 1];
    if (!shaped)
        fatalMessage(
            "StrainSolver::calcDisplacementMinimized(): displacement array has incorrect dimensions!");
    // The grid positions are expected in rows 0 to the largest point count plus one, with one
    // column per dimension. For 101 x 51 points that is rows 0..102 and at least two columns.
    if (sim.dimensions() != 2 || sim.lower(1) != 0 || sim.upper(1) != std::max({nx, ny, nz}) + 1 ||
        sim.lower(2) != 1 || sim.upper(2) < nDim)
        fatalMessage("StrainSolver::calcDisplacementMinimized(): simGrid has incorrect dimensions!");
    if (substrateUnset())
        fatalMessage("StrainSolver::calcDisplacementMinimized(): lattice constant of substrate has not been "
                     "set\n" +
                     noSubstrateLine);
    setElasticOperator();
    rotateElasticOperator();
    // Terms along directions that are not simulated can be dropped only after the rotation, since
    // before it the terms refer to crystal axes and each may contribute to a simulated direction.
    clearUnusedTerms(operators_, nDim);
    prepareOperator(sim);
    Array<double> rhs(1, nx, 1, ny, 1, nz, 1, 3);
    setRightHandSide(rhs);
    const int status = solveOperator(u, rhs, useCscg, relAccuracy, absAccuracy, iterations, debugLevel, flag);
    rhs.undefine();
    return status;
}

// Fills rhs with the load from the mismatch stress, one block of N points per component. It works
// in crystal components first and turns the finished vector into simulation axes. Just the
// derivatives are rotated in the operator here; the components follow in rotateRhs.
void StrainSolver::setRightHandSide(Array<double>& rhs) {
    const int nx = gridSize[0], ny = gridSize[1], nz = gridSize[2];
    if (rhs.size() != 3 * nx * ny * nz)
        fatalMessage("StrainSolver::setRightHandSide(): rhs array has incorrect size");
    std::fill(rhs.data(), rhs.data() + rhs.size(), 0.0);
    setMismatchSource();
    rotateOperators(operators_, rotation);
    clearUnusedTerms(operators_, nDim);
    allocMatArray(matGrid, nDim, gridSize, nMatParam, true);
    std::fill(matGrid.data(), matGrid.data() + matGrid.size(), 0.0);
    for (int z = 1; z <= nCells[2]; ++z)
        for (int y = 1; y <= nCells[1]; ++y)
            for (int x = 1; x <= nCells[0]; ++x) {
                const double c11 = elastic(1, x, y, z), c12 = elastic(2, x, y, z);
                const double a = lattice(1, x, y, z);
                // Cell against substrate, the opposite sign of mismatchStrain.
                const double sa = (a - substrateLattice[0]) / a;
                if (zincblende) {
                    // The stress of an equal strain on all three axes: c11 = 120, c12 = 60 and sa
                    // = 0.01 give 240 * 0.01 = 2.4. The wurtzite branch stores the values across
                    // and along c separately.
                    matGrid(1, x, y, z) = (c11 + 2 * c12) * sa;
                } else {
                    const double c13 = elastic(4, x, y, z), c33 = elastic(5, x, y, z);
                    const double c = lattice(2, x, y, z);
                    const double sc = (c - substrateLattice[2]) / c;
                    matGrid(1, x, y, z) = (c11 + c12) * sa + c13 * sc;
                    matGrid(2, x, y, z) = 2 * c13 * sa + c33 * sc;
                }
            }
    setBoundaryPoints(matGrid, boundary, nDim, gridSize);
    prepareGeometry();
    searchMaterialGrid();
    Array<double> r(1, nx, 1, ny, 1, nz);
    const int N = nx * ny * nz;
    for (int i = 1; i <= 3; ++i) {
        calcLists(i, i);
        applyOperatorTerm(r, 0, i, i);
        double* component = rhs.data() + std::ptrdiff_t(N) * (i - 1);
        for (int k = 0; k < N; ++k)
            component[k] += 2 * r[k];
    }
    r.undefine();
    releaseLists();
    rotateRhs(rhs);
    // The same factor applies to the three components of a point; where it is zero the point
    // carries no load.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < N; ++k)
            rhs[i * N + k] *= dirichletGrid[k];
}

// Applies the transpose of R, from crystal to simulation components. The three old values are
// copied first because the result overwrites them in place.
void StrainSolver::rotateRhs(Array<double>& rhs) const {
    const int N = gridSize[0] * gridSize[1] * gridSize[2];
    double* v = rhs.data();
    for (int k = 0; k < N; ++k) {
        const double old[3] = {v[k], v[N + k], v[2 * N + k]};
        for (int c = 0; c < 3; ++c)
            v[c * N + k] = rotation(0, c) * old[0] + rotation(1, c) * old[1] + rotation(2, c) * old[2];
    }
}

int StrainSolver::solveOperator(Array<double>& u, Array<double>& rhs, bool useCscg, double relAccuracy,
                                double absAccuracy, int iterations, int debugLevel, bool flag) {
    matrix.activate();
    double largest = 0;
    for (int k = 0; k < matGrid.size(); ++k)
        largest = std::max(largest, std::abs(matGrid[k]));
    // A negative status from the factorisation skips the solve and stops the run below. A status
    // of zero or more goes back to the caller, which treats non-zero as a solve that has not
    // converged.
    int status = matrix.factBlockLDL(0, 1e-6 * largest);
    if (status >= 0)
        status = matrix.solveLinear(rhs, u, useCscg ? 1 : 0, true, relAccuracy, absAccuracy, iterations,
                                    debugLevel, flag);
    if (status < 0) fatalMessage("Poisson::solveOperator(): Solver failure.");
    return status;
}

// Differentiates the nodal displacements at the centre of each cell, turns the gradient into
// crystal axes and adds the mismatch strain. It reads simGrid as set by calcDisplacementMinimized,
// so it must run after that and before releaseGrids.
void StrainSolver::calcDistortionMinimized(Array<Matrix3>& D, const Array<double>& u) {
    fillZero(D);
    const int corners = 1 << nDim;
    const Matrix3 Rt = transposed(rotation);
    for (int z = 1; z <= nCells[2]; ++z)
        for (int y = 1; y <= nCells[1]; ++y)
            for (int x = 1; x <= nCells[0]; ++x) {
                const int cell[3] = {x, y, z};
                Matrix3 G{};
                for (int d = 0; d < nDim; ++d) {
                    const double h = simGrid(cell[d] + 1, d + 1) - simGrid(cell[d], d + 1);
                    // The derivative along d is averaged over the cell edges parallel to d, of
                    // which there are 2^(nDim - 1). In 2D with h = 0.5, w = 1 / (0.5 * 2) = 1: a
                    // displacement of 0.01 at both far corners and 0 at the near ones gives 0.02,
                    // which is 0.01 / 0.5.
                    const double w = 1 / (h * double(1 << (nDim - 1)));
                    for (int o = 0; o < corners; ++o) {
                        int p[3] = {x, y, z};
                        for (int e = 0; e < nDim; ++e) {
                            // Bit e of o selects the near or far corner in direction e. In a
                            // periodic direction with n points the far corner n + 1 of the last
                            // cell wraps to point 1; its width still comes from row n + 1 of
                            // simGrid.
                            p[e] += (o >> e) & 1;
                            if (periodic[e]) p[e] = (p[e] - 1) % gridSize[e] + 1;
                        }
                        const double sign = ((o >> d) & 1) ? w : -w;
                        for (int m = 0; m < 3; ++m)
                            G(d, m) += sign * u(p[0], p[1], p[2], m + 1);
                    }
                }
                // Rotating with the transpose of R leads from simulation to crystal axes. This has
                // to precede addMismatchStrain. Rows of G for directions that are not simulated
                // are zero before the rotation.
                G.rotate(Rt);
                D(x, y, z) = G;
            }
    addMismatchStrain(D);
}

// Multiplies each vector by the transpose of M, with the components in separate blocks of N
// values. result is released before source is read, so they must be different arrays.
void StrainSolver::rotateDisplacement(Array<double>& result, const Array<double>& source, const Matrix3& M) {
    if (source.dimensions() != 4 || source.lower(4) != 1 || source.upper(4) != 3)
        fatalMessage("StrainSolver::rotateDisplacement(): illegal input size");
    result.undefine();
    result.allocate(source.lower(1), source.upper(1), source.lower(2), source.upper(2), source.lower(3),
                    source.upper(3), 1, 3);
    const int N = source.size() / 3;
    const double* s = source.data();
    double* r = result.data();
    for (int k = 0; k < N; ++k)
        for (int j = 0; j < 3; ++j)
            r[j * N + k] = M(0, j) * s[k] + M(1, j) * s[N + k] + M(2, j) * s[2 * N + k];
}

} // namespace semquill
