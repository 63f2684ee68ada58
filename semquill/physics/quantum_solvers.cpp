// The concrete quantum solvers: set-up of the operator, assembly of the Hamiltonian cell by cell, the exact
// and approximate solution of every k point, the readers of the states, and the material parameters of the
// single-band and k.p operators.
#include "physics/quantum_solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/matrix3.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/strain.hpp"
#include "physics/structure.hpp"

namespace semquill {

// ---- KPointStates ----

template <class T>
KPointStates<T>::KPointStates(const ArrayDefinition& points, int components, int numStates) {
    // The exact vectors are laid out as point range, component, state. The approximate vectors get
    // no storage here; solve() allocates them on the first approximate pass, so a solver that runs
    // exact passes only never holds the second set.
    eigenvalues.allocate(1, numStates);
    eigenvectors.allocate(points, 1, components, 1, numStates);
    subspaceEigenvalues.allocate(1, numStates);
    std::fill(eigenvalues.data(), eigenvalues.data() + numStates, 0.0);
    std::fill(subspaceEigenvalues.data(), subspaceEigenvalues.data() + numStates, 0.0);
    std::fill(eigenvectors.data(), eigenvectors.data() + eigenvectors.size(), T(0));
    showExact();
}

template <class T> KPointStates<T>::~KPointStates() noexcept(false) {
    if (unwindingAfterStop()) return;
    // The views go first: a viewed array cannot be released.
    currentEigenvalues.undefine();
    currentEigenvectors.undefine();
    eigenvalues.undefine();
    eigenvectors.undefine();
    subspaceEigenvalues.undefine();
    subspaceEigenvectors.undefine();
}

// Switching is done with views and copies nothing: getEigenvalue, getAmplitude, getProbability and
// getSpinDensity read through the current arrays, so after this call they return the exact
// solution.
template <class T> void KPointStates<T>::showExact() {
    currentEigenvalues.pointsTo(eigenvalues);
    currentEigenvectors.pointsTo(eigenvectors);
}

// The subspace vectors must have storage before this call, which solve() ensures by allocating
// them first.
template <class T> void KPointStates<T>::showSubspace() {
    currentEigenvalues.pointsTo(subspaceEigenvalues);
    currentEigenvectors.pointsTo(subspaceEigenvectors);
}

// ---- QuantumSolverTemplate: set-up and assembly ----

template <class Op> QuantumSolverTemplate<Op>::~QuantumSolverTemplate() noexcept(false) {
    if (unwindingAfterStop()) return;
    states.clear();
    op.reset();
}

template <class Op>
void QuantumSolverTemplate<Op>::setup(Array<double>& coords, Array<double>& volumes, Array<double>& factors,
                                      Array<double>& density, Array<double>& conduction,
                                      Array<double>& valence) {
    // The count is checked before any array is shaped by it. The message names the input item that
    // belongs to the carrier kind, or both items for a solver of two kinds.
    if (numStates < 1)
        fatalMessage("ERROR: Quantum solver '" + name +
                     "' has no states to solve: num_ev (or num_electrons and num_holes) must be positive "
                     "(QuantumSolverTemplate::setup)!\nThe count is " +
                     (carrierKind == 0   ? electronCountLocation
                      : carrierKind == 1 ? holeCountLocation
                                         : electronCountLocation + " and " + holeCountLocation) +
                     ".");
    viewRegionArrays(coords, volumes, factors, density, conduction, valence);
    op = std::make_unique<Op>(subgrid->nDim, subgrid->gridSize, subgrid->boundary, componentCount);
    // The operator's scalar type alone decides this flag, whatever the settings of the band group
    // say.
    complexAmplitudes = std::is_same_v<Scalar, complex8>;
    if (global->magneticFieldGiven) {
        // Global keeps the field in internal units; the operator takes it in tesla.
        const double* B = global->magneticField;
        const double tesla[3] = {B[0] / Units::T, B[1] / Units::T, B[2] / Units::T};
        op->setMagneticField(tesla);
        // Beyond 1000 T the magnetic length (25.7 nm / sqrt(B/T)) nears the lattice constant, where the
        // eigensolvers may stop converging: a failed solve names the field.
        const double strength = std::sqrt(tesla[0] * tesla[0] + tesla[1] * tesla[1] + tesla[2] * tesla[2]);
        if (strength > 1000)
            op->failureNote =
                "The magnetic field of " + global->magneticFieldLocation + " is " + formatG(strength) +
                " T in magnitude, beyond 1000 T, where the magnetic length (25.7 nm / sqrt(B/T)) "
                "nears the lattice constant and the eigensolver may not converge.";
    }
    // A note on a very strong magnetic field takes precedence; the general note of the band group
    // fills in only when there is none. solveExact attaches the result to each eigen solve.
    if (op->failureNote.empty()) op->failureNote = solveNote;
    // The operator scales its matrix with the region's box volumes and factors.
    op->gridVol.pointsTo(volumes);
    op->boxFactors.pointsTo(factors);
    computeRotation();
    setupQuantumDos();
    setupBulk();
}

template <class Op>
void QuantumSolverTemplate<Op>::assembleHamiltonian(const Database& database, const Structure& structure,
                                                    const KVector& k) {
    op->allocParamGrid();
    const int* perm = subgrid->axisMap;
    const int* offsets = subgrid->offsets;
    int last[3];
    // The loops below run over cells, not grid lines: a limit of 5 gives cells 1 to 4. The lower
    // bound of 1 keeps one cell in a direction without extent, so that its material is still set.
    for (int d = 0; d < 3; ++d)
        last[d] = std::max(subgrid->cellLimit[d] - 1, 1);
    // A direction with a single grid line takes its material from the cell above that line, or below it
    // when the line is the last of the simulation grid (a plane on the device's far side).
    int below[3] = {0, 0, 0};
    // With a simulation grid limit of 11, the last cell is 10. A plane at offset 10 would ask for
    // cell 1 + 10 = 11; since 11 > 10, below becomes 1 and the material comes from cell 10.
    for (int d = 0; d < 3; ++d)
        if (subgrid->cellLimit[d] == 2 && global->nLines[perm[d]] > 1 &&
            offsets[d] + 1 > global->cellLimit[perm[d]] - 1)
            below[d] = 1;
    int index[3];
    for (int z = 1; z <= last[2]; ++z)
        for (int y = 1; y <= last[1]; ++y)
            for (int x = 1; x <= last[0]; ++x) {
                // offsets and below are in subgrid axes, while index is in simulation axes, so
                // perm chooses the slot that is written. If perm[0] is 2, the subgrid's x counts
                // along the simulation's third axis.
                index[perm[0]] = x + offsets[0] - below[0];
                index[perm[1]] = y + offsets[1] - below[1];
                index[perm[2]] = z + offsets[2] - below[2];
                setMaterialAt(database, structure, x, y, z, index);
            }
    const double kv[3] = {k[0], k[1], k[2]};
    // The 8-band operator stops on a magnetic field beside cbr boundaries; the note names the two.
    const StopNote note(global->magneticFieldGiven && componentCount == 8 && !cbrBoundaryLocation.empty()
                            ? "The magnetic field of " + global->magneticFieldLocation + " meets " +
                                  cbrBoundaryLocation + "."
                            : std::string());
    // The wave vector enters only at this step; the material loop above gives the same values for
    // every k point. The material grids must therefore be complete before this call.
    op->discretizeHamilton(coordinates, op->paramGrid, kv);
    op->releaseMaterialGrids();
}

template <class Op> void QuantumSolverTemplate<Op>::applyPotential(const Array<double>& potential) {
    // The factor -Units::e turns the electrostatic potential into the potential energy of an
    // electron, for hole solvers too, because their states are also counted on the electron energy
    // scale. The callers assemble the Hamiltonian first and apply the potential to it afterwards.
    op->setPotential(potential, xcPotential, subgrid->offsets, subgrid->axisMap, -Units::e);
}

// Storage that the caller owns is kept as it is, without a check of its size, so it must already
// hold numStates values. A view is dropped and replaced by new storage, which leaves the viewed
// array untouched.
template <class Op> void QuantumSolverTemplate<Op>::shapeEigenvalues(Array<double>& eigenvalues) const {
    if (eigenvalues.ownsStorage()) return;
    if (eigenvalues.hasData()) eigenvalues.undefine();
    eigenvalues.allocate(1, numStates);
}

// The same ownership rule as for the eigenvalues, with the bounds (point range, components,
// states) that the solver's own vectors have.
template <class Op>
template <class U>
void QuantumSolverTemplate<Op>::shapeEigenvectors(Array<U>& eigenvectors) const {
    if (eigenvectors.ownsStorage()) return;
    if (eigenvectors.hasData()) eigenvectors.undefine();
    eigenvectors.allocate(subgrid->pointRange, 1, componentCount, 1, numStates);
}

template <class Op>
void QuantumSolverTemplate<Op>::solveOneK(const Database& database, const Structure& structure,
                                          const KVector& k, const Array<double>& potential,
                                          Array<double>& eigenvalues, Array<Scalar>& eigenvectors,
                                          int debugLevel) {
    assembleHamiltonian(database, structure, k);
    applyPotential(potential);
    // The zero for relative keeps an earlier solution from bounding the search, and the k index 0
    // then serves only as a label in shortfall messages. The number of states found is dropped,
    // and nConverged stays as solve() left it.
    solveExact(eigenvectors, eigenvalues, debugLevel, 0, 0);
}

template <class Op>
void QuantumSolverTemplate<Op>::solveAtK(const Database& database, const Structure& structure,
                                         const KVector& k, const Array<double>& potential,
                                         Array<double>& eigenvalues, Array<complex8>& amplitudes,
                                         int debugLevel) {
    shapeEigenvalues(eigenvalues);
    shapeEigenvectors(amplitudes);
    // A complex operator writes straight into the caller's array. A real one solves into a
    // temporary real array, which is then widened element by element; one flat index serves both
    // because shapeEigenvectors gives them the same bounds.
    if constexpr (std::is_same_v<Scalar, complex8>) {
        solveOneK(database, structure, k, potential, eigenvalues, amplitudes, debugLevel);
    } else {
        Array<double> local;
        shapeEigenvectors(local);
        solveOneK(database, structure, k, potential, eigenvalues, local, debugLevel);
        for (int i = 0; i < local.size(); ++i)
            amplitudes[i] = local[i];
        local.undefine();
    }
}

template <class Op>
void QuantumSolverTemplate<Op>::eigenvaluesAtK(const Database& database, const Structure& structure,
                                               const KVector& k, const Array<double>& potential,
                                               Array<double>& eigenvalues, int debugLevel) {
    shapeEigenvalues(eigenvalues);
    // The eigensolver needs room for the vectors even when only the energies are wanted, so this
    // array lives for the one call.
    Array<Scalar> scratch;
    shapeEigenvectors(scratch);
    solveOneK(database, structure, k, potential, eigenvalues, scratch, debugLevel);
    scratch.undefine();
}

template <class Op>
void QuantumSolverTemplate<Op>::solve(const Database& database, const Structure& structure,
                                      const Array<double>& potential, int debugLevel, bool subspace,
                                      int purpose) {
    // This has to precede the loop, which runs over the kPoints that these calls fill. Later calls
    // keep the same k points, so states and nConverged stay matched to them by index.
    if (!kSpaceReady()) {
        determineSymmetry(database, structure, potential, debugLevel);
        setupKIntegration();
    }
    std::ostream& os = out::stream();
    os << "  Solving " << kPoints.size() << (subspace ? " approximate subspace " : " exact ") << bandCount
       << "-band Schroedinger equation(s)..." << '\n';
    out::flush();
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        // The states are made on first use and kept between calls, which is what lets a later
        // solve start from an earlier one. The count of 0 added with them tells solveExact that
        // this k point has no earlier solution.
        if (states.size() <= i) {
            states.push_back(
                std::make_unique<KPointStates<Scalar>>(subgrid->pointRange, componentCount, numStates));
            nConverged.push_back(0);
        }
        KPointStates<Scalar>& s = *states[i];
        // All k points share one operator, so its matrix is rebuilt for each of them and holds
        // that of the last k point after the loop.
        assembleHamiltonian(database, structure, kPoints[i]);
        applyPotential(potential);
        if (subspace) {
            // The flag is set once after each exact solution: the first approximate pass turns the
            // exact vectors from psi into the matrix's basis in place. Dividing them a second time
            // on the next pass would spoil them, and the existing subspace storage marks that it
            // has been done.
            bool convert = false;
            if (!s.subspaceEigenvectors.hasData()) {
                s.subspaceEigenvectors.allocate(s.eigenvectors);
                std::fill(s.subspaceEigenvectors.data(),
                          s.subspaceEigenvectors.data() + s.subspaceEigenvectors.size(), Scalar(0));
                convert = true;
            }
            s.showSubspace();
            solveSubspace(s.eigenvectors, s.subspaceEigenvectors, s.subspaceEigenvalues, debugLevel, convert,
                          nConverged[i]);
        } else {
            // The view moves to the exact arrays before the subspace vectors are released, since a
            // viewed array cannot be released. It also makes getEigenvalue inside solveExact
            // return the earlier exact energies.
            s.showExact();
            // Releasing the storage also re-arms the conversion, because the exact vectors are
            // about to be overwritten with new wave functions.
            if (s.subspaceEigenvectors.hasData()) s.subspaceEigenvectors.undefine();
            // During the call nConverged[i] still holds the earlier count, which solveExact uses
            // to bound its window; the new count replaces it afterwards.
            nConverged[i] = solveExact(s.eigenvectors, s.eigenvalues, debugLevel, purpose, int(i));
        }
    }
    calcStateDosWeights();
}

// ---- readers ----

template <class Op> double QuantumSolverTemplate<Op>::getEigenvalue(int state, int k) const {
    return states[std::size_t(k)]->currentEigenvalues(state);
}

template <class Op>
complex8 QuantumSolverTemplate<Op>::getAmplitude(int x, int y, int z, int component, int state, int k) const {
    const Array<Scalar>& v = states[std::size_t(k)]->currentEigenvectors;
    return v.data()[position(v, x, y, z, component, state)];
}

template <class Op>
double QuantumSolverTemplate<Op>::getProbability(int x, int y, int z, int state, int k) const {
    const Array<Scalar>& v = states[std::size_t(k)]->currentEigenvectors;
    const Scalar* p = v.data() + position(v, x, y, z, 1, state);
    // Component is the fourth dimension, after x, y and z, so the loop steps from component 1 by
    // this stride instead of computing each position anew. std::norm is already the squared
    // magnitude.
    const int stride = v.stride(4);
    double sum = 0;
    for (int c = 0; c < componentCount; ++c)
        sum += std::norm(p[std::ptrdiff_t(c) * stride]);
    return sum;
}

template <class Op>
double QuantumSolverTemplate<Op>::getSpinDensity(int x, int y, int z, int state, int k) const {
    const Array<int>& spins = op->spinSigns;
    // A model whose components all have spin sign 0 returns before it reads any states. Otherwise
    // components with signs +1, -1, 0 and probabilities 0.5, 0.2, 0.3 give 0.5 - 0.2 = 0.3.
    bool any = false;
    for (int c = 1; c <= componentCount; ++c)
        any = any || spins(c) != 0;
    if (!any) return 0.0;
    const Array<Scalar>& v = states[std::size_t(k)]->currentEigenvectors;
    const Scalar* p = v.data() + position(v, x, y, z, 1, state);
    const int stride = v.stride(4);
    double sum = 0;
    for (int c = 0; c < componentCount; ++c)
        sum += spins(c + 1) * std::norm(p[std::ptrdiff_t(c) * stride]);
    return sum;
}

// ---- eigenvalue solution ----

template <class Op>
int QuantumSolverTemplate<Op>::solveExact(Array<Scalar>& eigenvectors, Array<double>& eigenvalues,
                                          int debugLevel, int relative, int k) {
    const int nEl = numElectronStates, nHole = numHoleStates;
    // Every call of the operator's solver: its count and status go to the closing report when short.
    auto solved = [&](Array<double>& values, Array<Scalar>& vectors, int electrons, int holes, double E,
                      int order, int kind, int method, bool windowed) {
        // A stop of the solver or of its inner linear solves names what may have made it fail.
        const StopNote note(op->failureNote);
        const int found = op->calcEigenval(values, vectors, electrons, holes, E, accuracy, iterations, order,
                                           kind, debugLevel, method, linearAbsAccuracy, linearRelAccuracy,
                                           linearIterations, windowed);
        // A search for 4 electron and 2 hole states that finds 5 is noted as "5 of 6 states". The
        // run goes on, and one solve can add both this entry and the one on accuracy.
        if (found < electrons + holes)
            eigenShortfalls.push_back(
                formatString("%s, k index %d: %d of %d states", name.c_str(), k, found, electrons + holes));
        if (op->lastSolverResult > 0)
            eigenShortfalls.push_back(formatString("%s, k index %d: accuracy not reached", name.c_str(), k));
        return found;
    };
    // A solver of one carrier kind passes an energy that bounds its window, together with a
    // polynomial order. A solver of both kinds, further down, passes an energy near which states
    // are sought, and its eigenMethod.
    if (carrierKind != -1) {
        double E = absCutoff;
        int kind = 0;
        // An earlier solution of this k index bounds the window, once it found states.
        const bool earlier =
            relative != 0 && std::size_t(k) < nConverged.size() && nConverged[std::size_t(k)] >= 1;
        // With 3 electron states at 0.10, 0.15 and 0.22 and a cutoff of 0.3, the window ends at
        // 0.52. Holes are bounded from below: a lowest state at -0.20 gives -0.50. Requiring at
        // least one earlier state keeps the state index valid.
        if (earlier) {
            kind = preconditioner;
            if (carrierKind == 0) {
                E = getEigenvalue(nConverged[std::size_t(k)], k) + cutoff;
            } else if (carrierKind == 1) {
                E = getEigenvalue(1, k) - cutoff;
            } else {
                fatalMessage("QuantumSolverTemplate::solveExact(): undefined carrier type!");
            }
        } else if (absCutoffGiven) {
            kind = preconditioner;
        }
        // kind stays 0 when there is neither an earlier solution nor a given absolute cutoff, and
        // orderPolynomial then applies, as it does for a preconditioner setting other than 1 or 2.
        const int order = kind == 1 ? orderChebyshev : kind == 2 ? orderLegendre : orderPolynomial;
        return solved(eigenvalues, eigenvectors, nEl, nHole, E, order, kind, 1, false);
    }
    const int m = eigenMethod;
    const double CBmin = conductionOffset, VBmax = valenceOffset, gap = CBmin - VBmax;
    // With a positive gap, no shift given and both kinds wanted, holes and electrons are sought
    // separately, each from its own band edge. For edges at 0 and 1.0 and a shift of 0.1 the
    // searches start at 0.1 and 0.9.
    if (m != 1 && nEl > 0 && nHole > 0 && !absShiftGiven && gap > 0) {
        Array<double> holeValues, electronValues;
        Array<Scalar> holeVectors, electronVectors;
        // The results land directly in the caller's arrays through views, holes first. With 4
        // holes and 2 electrons the holes take states 1 to 4 and the electrons 5 and 6.
        holeValues.pointsToRange(eigenvalues, 1, nHole);
        holeVectors.pointsToRange(eigenvectors, 1, nHole);
        const int holes = solved(holeValues, holeVectors, 0, nHole, VBmax + shift, 0, 0, m, true);
        holeValues.undefine();
        holeVectors.undefine();
        electronValues.pointsToRange(eigenvalues, nHole + 1, numStates);
        // The view keeps the bounds of its range, here from nHole + 1, while the solver is handed
        // values counted from 1.
        electronValues.reshape(1, nEl);
        electronVectors.pointsToRange(eigenvectors, nHole + 1, numStates);
        const int electrons = solved(electronValues, electronVectors, nEl, 0, CBmin - shift, 0, 0, m, true);
        electronValues.undefine();
        electronVectors.undefine();
        return holes + electrons;
    }
    double s = 0;
    bool windowed = false;
    if (m == 1) {
        s = 0;
    } else if (absShiftGiven) {
        s = absShift;
    } else if (gap <= 0) {
        // When the band edges meet or overlap there is no gap to start from, so one search covers
        // both kinds from the middle: edges of 0.2 (valence) and 0.1 (conduction) give 0.15.
        s = (VBmax + CBmin) / 2;
    } else {
        windowed = true;
        // Only one carrier kind can be wanted here, since the branch above has taken the case of
        // both. The start lies in the gap, a shift away from the edge of that kind.
        s = nHole <= 0 ? CBmin - shift : VBmax + shift;
    }
    return solved(eigenvalues, eigenvectors, nEl, nHole, s, 0, 0, m, windowed);
}

// The current matrix S is projected on the m exact vectors X, the small m by m matrix is
// diagonalized, and its eigenvectors G combine the columns of X into the approximate states Y. X
// keeps its span, so successive approximate passes start from the same exact states and not from
// each other.
template <class Op>
void QuantumSolverTemplate<Op>::solveSubspace(Array<Scalar>& X, Array<Scalar>& Y, Array<double>& E,
                                              int debugLevel, bool convert, int m) {
    // Without an exact state there is no subspace to project on, so an exact solve of this k point
    // has to come first.
    if (m < 1) fatalMessage("QuantumSolverTemplate::solveSubspace: No exact eigenvectors available");
    // Only the states the exact solution found span the subspace.
    m = std::min(m, numStates);
    const Array<double>& b = op->boxFactors;
    // Each state is one contiguous column with the points running fastest, then the components.
    // With 100 points and 8 components a column has 800 rows, and the fourth component of the
    // third state starts at 1600 + 300 = 1900.
    const int points = b.size(), rows = points * componentCount;
    auto scaleColumns = [&](Array<Scalar>& V, bool divide) {
        for (int n = 0; n < m; ++n)
            for (int c = 0; c < componentCount; ++c) {
                Scalar* v = V.data() + std::ptrdiff_t(n) * rows + std::ptrdiff_t(c) * points;
                for (int p = 0; p < points; ++p)
                    v[p] = divide ? v[p] / b[p] : v[p] * b[p];
            }
    };
    // The matrix acts on x, whereas the exact solution is stored as psi = B x. In x the states are
    // orthonormal under a plain sum, so the projection is an ordinary eigenvalue problem without
    // an overlap matrix.
    if (convert) scaleColumns(X, true);
    SparseMatrix<Scalar>& S = op->matrix;
    S.activate();
    Array<Scalar> D(1, m, 1, m), G(1, m, 1, m), y(1, rows), xi, xj;
    // The matrix is applied once per column, and only elements with i >= j are computed; the
    // others follow from the Hermitian symmetry. For m = 3 that takes 6 dot products instead of 9.
    for (int j = 1; j <= m; ++j) {
        xj.pointsTo(X, j);
        S.matmul(xj, y, false, false);
        xj.undefine();
        for (int i = j; i <= m; ++i) {
            xi.pointsTo(X, i);
            const Scalar d = Array<Scalar>::dot(xi, y);
            xi.undefine();
            D(i, j) = d;
            if constexpr (std::is_same_v<Scalar, complex8>) {
                D(j, i) = std::conj(d);
            } else {
                D(j, i) = d;
            }
        }
    }
    D.symDiagonalize(E, G, 1, m, 0, debugLevel, false);
    Array<Scalar> Xm, Ym;
    Xm.pointsToRange(X, 1, m);
    // Points and components are merged into one row index, so that the product sees plain
    // matrices: rows by m times m by m.
    Xm.reshape(1, rows, 1, m);
    Ym.pointsToRange(Y, 1, m);
    Ym.reshape(1, rows, 1, m);
    if constexpr (std::is_same_v<Scalar, complex8>) {
        Ym.blas_gemm(complex8(1), Xm, G, complex8(0), 0, 0);
    } else {
        Ym.blas_gemm(1.0, Xm, G, 0.0, false, false);
    }
    Xm.undefine();
    Ym.undefine();
    // Only Y is turned back into wave functions for the readers. X stays in the matrix's basis, as
    // solve() assumes when it passes convert as false on the next pass.
    scaleColumns(Y, false);
    for (Array<Scalar>* a : {&D, &G, &y})
        a->undefine();
}

// ---- single-band solvers ----

template <class T> void SingleBandQuantumSolver<T>::setupBulk() {
    // massSign makes the kinetic term of holes negative, so their energy falls with k. setup()
    // runs this before any Hamiltonian is assembled, and setMaterialAt relies on the value.
    massSign = this->carrierKind == 1 ? -1 : 1;
    SingleBandSolver<T>& op = *this->op;
    // The operator counts the carriers the other way round from carrierKind: 1 stands for
    // electrons here and 0 for holes.
    for (int c = 1; c <= op.nBlock; ++c)
        op.carrierTypes(c) = this->carrierKind == 1 ? 0 : 1;
    op.isotropic = this->isotropic;
    op.symmetric = true;
    op.oneSidedFirstOrder = true;
    op.setupBulk();
}

namespace {

Matrix3 matrixOf(const double R[3][3]) {
    Matrix3 M{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            M(r, c) = R[r][c];
    return M;
}

// The material is held by reference, so the struct must not outlive the database; it is meant for
// use within the handling of one cell.
struct CellMaterial {
    const MaterialDb& material;
    double x, y, z;
};

CellMaterial cellMaterial(const Database& database, const Structure& structure, const int g[3]) {
    return {*database.materials[std::size_t(structure.materialIndex(g[0], g[1], g[2]))],
            structure.alloy(1, g[0], g[1], g[2]), structure.alloy(2, g[0], g[1], g[2]),
            structure.alloy(3, g[0], g[1], g[2])};
}

} // namespace

// Here x, y, z is the cell of the operator's grid and g the same cell in the simulation grid:
// material data are read at g and stored at x, y, z.
template <class T>
void SingleBandQuantumSolver<T>::setMaterialAt(const Database& database, const Structure& structure, int x,
                                               int y, int z, const int g[3]) {
    const Band& band = *this->band;
    const double E = band.edge(this->valleyIndex, g[0], g[1], g[2]);
    Matrix3 M{};
    for (int d = 0; d < 3; ++d)
        M(d, d) = band.inverseMass(d + 1, g[0], g[1], g[2]);
    // The inverse masses are diagonal in the band's own axes. Turning them into the solver's axes
    // can give off-diagonal elements when the masses differ, which is why a full matrix is passed
    // on.
    const Matrix3 R = matrixOf(this->rotation);
    M.rotate(R);
    // An inverse mass of 2 becomes 2 hbar2_2m0 for electrons and -2 hbar2_2m0 for holes.
    for (double& v : M.v)
        v *= Units::hbar2_2m0 * massSign;
    SingleBandSolver<T>& op = *this->op;
    op.setHamiltonParams(op.paramGrid, E, M, x, y, z);
    if (!this->global->magneticFieldGiven) return;
    if constexpr (std::is_same_v<T, complex8>) {
        const CellMaterial cell = cellMaterial(database, structure, g);
        const auto factors = cell.material.gFactor(this->bandType, cell.x, cell.y, cell.z);
        Matrix3 G{};
        for (int d = 0; d < 3; ++d)
            G(d, d) = factors[std::size_t(d)];
        // The g tensor is turned by the same rotation as the masses, so that both refer to the
        // same axes. The real instantiation cannot take a magnetic field and stops below.
        G.rotate(R);
        op.setGFactor(G, x, y, z);
    } else {
        fatalMessage("SingleBandSolver<double>::setGFactor(): complex version of SingleBandSolver needed");
    }
}

// ---- k.p solver ----

void MultiBandQuantumSolver::setupBulk() {
    const std::vector<double>& s = spuriousHandling;
    // Trailing entries of the list may be left out, and each then takes its own fallback. The
    // fourth and sixth switches are on when absent, but a given value must be above 0 to keep them
    // on.
    auto entry = [&](std::size_t i, double fallback) { return i < s.size() ? s[i] : fallback; };
    MultiBandSolver& o = *op;
    o.oneSidedFirstOrder = entry(0, 0) > 0;
    // The entry counts from 1 and the operator from 0: an entry of 3 gives 2, and a missing entry
    // means the same as 1.
    o.sOffset_ = s.size() > 1 ? s[1] - 1 : 0;
    o.gFactorGap_ = entry(2, -1) * Units::eV;
    o.forceRescale_ = s.size() > 3 ? s[3] > 0 : true;
    o.spuriousMeasure_ = entry(4, 0) > 0;
    o.rescaleS_ = s.size() > 5 ? s[5] > 0 : true;
    o.symmetric = true;
    // The operator is prepared for strain here once, and setMaterialAt tests the same condition
    // for each cell. The strain tensor must therefore hold its data before setup() runs.
    const bool strained = strain && strain->strainTensor.hasData();
    o.setupBulk(false, global->crystal == 0, strained);
    double R[3][3];
    // This rotation is formed from the subgrid's axes and the global rotation alone, without a
    // valley orientation. It is applied after setupBulk, because it turns the bulk matrices made
    // there.
    rotateVectors(R, subgrid->axes, global->rotation);
    o.rotateBulk(R);
}

void MultiBandQuantumSolver::setMaterialAt(const Database& database, const Structure& structure, int x, int y,
                                           int z, const int g[3]) {
    const CellMaterial cell = cellMaterial(database, structure, g);
    const MaterialDb& m = cell.material;
    const double T = global->temperature;
    const auto S = m.valenceBandSplittings(cell.x, cell.y, cell.z);
    const double heavy = m.bandOffset(8, T, cell.x, cell.y, cell.z);
    // The band offset refers to band 8, and the splittings bring it to the reference energy that
    // the operator expects. With S[1] = 0.3 and crystal other than 1, Ev lies 0.1 below that
    // offset.
    const double Ev = global->crystal == 1 ? heavy - S[0] - S[1] : heavy - S[1] / 3;
    const bool eight = bandType == 57;
    std::array<double, 14> P =
        eight ? m.kp8Parameters(cell.x, cell.y, cell.z) : m.kp6Parameters(cell.x, cell.y, cell.z);
    // The 6-band model has no conduction band, so its edge is passed as 0.
    const double Ec = eight ? m.bandOffset(1, T, cell.x, cell.y, cell.z) : 0;
    const double c = Units::hbar2_2m0;
    for (double& p : P)
        p *= c;
    // The Kane parameters are eV nm already.
    P[9] /= c;
    P[10] /= c;
    // The location text is handed over as a function, so it is built only if the operator asks for
    // it and not for each cell.
    op->setMatGrid(op->paramGrid, Ev, Ec, c, P, S, x, y, z,
                   [&] { return m.kaneItemsLocation(cell.x, cell.y, cell.z); });
    if (strain && strain->strainTensor.hasData()) {
        const auto cb = m.deformationPotentialsCb(1, cell.x, cell.y, cell.z);
        const auto vb = m.deformationPotentialsVb(cell.x, cell.y, cell.z);
        // The strain tensor is read at the simulation cell g but stored at the operator's cell x,
        // y, z, like the other material data.
        op->setStrain(cb, vb, strain->strainTensor(g[0], g[1], g[2]), x, y, z);
    }
}

// The member definitions are in this source file, so other sources can link only to the
// instantiations listed here. A further operator or scalar type needs its own lines.
template class KPointStates<double>;
template class KPointStates<complex8>;
template class QuantumSolverTemplate<SingleBandSolver<double>>;
template class QuantumSolverTemplate<SingleBandSolver<complex8>>;
template class QuantumSolverTemplate<MultiBandSolver>;
template class SingleBandQuantumSolver<double>;
template class SingleBandQuantumSolver<complex8>;

} // namespace semquill
