/*
 * Solves the nonlinear Poisson equation, in which a fixed matrix times the potential must balance
 * a charge that itself depends on the potential. setup allocates the point arrays, discretize
 * builds the matrix, and useFermiLevels must supply the levels before a charge is evaluated. A
 * pointwise bisection finds neutral values for the contacts and the starting potential; Newton
 * iterations then update the potential in place. Both solvers get a pointer to this object and
 * call back into it, so the mode flags and work arrays set before a run determine what the
 * callbacks compute.
 */
#include "physics/poisson_solver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/database.hpp"
#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/poisson_in.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "output/import_avs.hpp"
#include "physics/classical_density.hpp"
#include "physics/contacts.hpp"
#include "physics/global.hpp"
#include "physics/structure.hpp"

namespace semquill {

namespace {

void release(Array<double>& a) {
    if (a.hasData()) a.undefine();
}

// Allocates only on first use, so work arrays survive from one solve to the next with their old
// contents; callers must overwrite them.
void allocateOnPoints(Array<double>& a, const Global& g) {
    if (!a.hasData()) a.allocate(g.pointRange);
}

// The value of the run's dimension of a per-dimension setting.
double ofDimension(int nDim, double v1, double v2, double v3) {
    return nDim == 1 ? v1 : (nDim == 2 ? v2 : v3);
}

void printFailures(const char* text, int failures) {
    if (failures <= 0) return;
    out::line("");
    out::stream() << text << failures << '\n';
    out::line("");
}

} // namespace

PoissonSolver::PoissonSolver(Global* g, Contacts* c, ClassicalDensity* d, Currents* cur)
    : global(g), contacts(c), density(d), currents(cur) {}

// dirichletRhs is a view of an array inside operator_, so it is released before the operator is
// destroyed. The Newton solver and the operator in turn go before the point arrays they were
// given. When the program is unwinding after a stop, the timing summary is left out.
PoissonSolver::~PoissonSolver() noexcept(false) {
    release(dirichletRhs);
    operator_.reset();
    newton.reset();
    for (Array<double>* a :
         {&referencePotential, &savedDiagonal, &charge, &chargeDerivative, &materialGrid, &dirichletPotential,
          &shiftedElectronFermi, &shiftedHoleFermi, &potential, &floorValues_, &floorMagnitudes_})
        release(*a);
    if (poissonFree.hasData()) poissonFree.undefine();
    if (unwindingAfterStop()) return;
    if (totalTimer.elapsed() > 0) totalTimer.print("Total Poisson Solution Time: ");
    if (discretizationTimer.elapsed() > 0) discretizationTimer.print("  -  Poisson discretization time: ");
    if (linearSolverTimer.elapsed() > 0) linearSolverTimer.print("  -  Poisson linear solver time: ");
}

// Keeps only the addresses: both arrays must outlive their use here, and later changes to their
// values are seen by the next evaluation.
void PoissonSolver::useFermiLevels(Array<double>& electrons, Array<double>& holes) {
    electronFermi_ = &electrons;
    holeFermi_ = &holes;
}

void PoissonSolver::setup(const PoissonIn& section, bool solved) {
    outputPotential.assign(section.output_potential);
    outputField.assign(section.output_electric_field);
    debugLevel = section.debuglevel;
    importName = section.import;
    // An explicit input setting wins; otherwise the neutral starting potential is computed exactly
    // when solved is true.
    chargeNeutral = section.chargeNeutralGiven ? section.charge_neutral : solved;
    const int nDim = global->nDim;
    const NewtonSolverIn& n = section.newton_solver;
    newtonIterations = n.iterations;
    searchSteps = n.search_steps;
    // The tolerance is scaled by the same constant that is passed to the quantum density
    // calculation, so it is compared with residuals in the units of the charge.
    newtonResidual = ofDimension(nDim, n.residual_1d, n.residual_2d, n.residual_3d) * Units::e_eps0;
    const LinearSolverIn& l = section.linear_solver;
    linearIterations = l.iterations;
    linearAbsAccuracy =
        ofDimension(nDim, l.abs_accuracy_1d, l.abs_accuracy_2d, l.abs_accuracy_3d) * Units::e_eps0;
    linearRelAccuracy = l.rel_accuracy;
    dkrValue = l.dkr_value;
    useCscg = l.use_cscg;
    bisectionIterations = section.bisection.iterations;
    bisectionResidual = section.bisection.residual;
    bisectionDelta = section.bisection.delta;
    for (Array<double>* a : {&potential, &dirichletPotential}) {
        a->allocate(global->pointRange);
        std::fill(a->data(), a->data() + a->size(), 0.0);
    }
    poissonFree.allocate(global->pointRange);
    // Every point starts free (1). A 0 marks a Dirichlet point, and the value also serves as a
    // factor in the residual and the Jacobian, so no other values may be stored.
    std::fill(poissonFree.data(), poissonFree.data() + poissonFree.size(), 1);
    isotropic = global->crystal != 1;
    newton = std::make_unique<NewtonSolver>(this);
}

// Builds a new operator and fills it from the material database. The grids are needed only while
// the matrix is assembled and are released at the end, whereas the matrix and the Dirichlet right
// side stay for the solves.
void PoissonSolver::discretize(const Database& database, const Structure& structure) {
    out::line("");
    out::line("Discretizing Poisson equation...");
    discretizationTimer.start();
    Global& g = *global;
    operator_ = std::make_unique<Poisson>(g.nDim, g.gridSize, g.boundary, isotropic);
    operator_->gridVol.pointsTo(g.gridVol);
    // Sets nMatParam, from which allocMatGrid takes the number of values per cell; the order of
    // these calls cannot be changed.
    operator_->setCoefficients();
    if (operator_->nMatParam <= 0)
        fatalStop("\nallocMatGrid(): number of material parameters has not been set\n");
    operator_->allocMatGrid(materialGrid);
    const Matrix3 R = [&] {
        Matrix3 m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m(i, j) = g.rotation[i][j];
        return m;
    }();
    forInnerCells(g, [&](int x, int y, int z) {
        // Ohmic contact cells keep this zero tensor and so add no dielectric coupling to the
        // matrix.
        double eps[3][3] = {};
        if (!(contacts->contactKind(x, y, z) & Ohmic)) {
            const MaterialDb& material = *database.materials[structure.materialIndex(x, y, z)];
            const double a = structure.alloy(1, x, y, z), b = structure.alloy(2, x, y, z),
                         c = structure.alloy(3, x, y, z);
            Matrix3 M = material.staticDielectricTensor(a, b, c);
            // The check sees the tensor in crystal axes, before the rotation mixes its components.
            material.checkDielectricTensor(M, false, a, b, c, "PoissonSolver::discretize");
            // A scalar tensor is unchanged by rotation, so only the anisotropic case needs it.
            if (!isotropic) M.rotate(R);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    eps[i][j] = M(i, j);
        }
        operator_->setMaterialTensor(materialGrid, eps, x, y, z);
    });
    operator_->initialize(g.simGrid, materialGrid, poissonFree, dirichletPotential);
    // Possible only after initialize, which allocates the array being viewed. Later updates by
    // updateContacts show up through this view.
    dirichletRhs.pointsTo(operator_->dirichletRhs);
    discretizationTimer.stop();
    // The operator's views end before the material array they look at is released.
    operator_->releaseGrids();
    materialGrid.undefine();
}

// Needed whenever dirichletPotential changes after discretize. Only the right side is recomputed;
// the matrix depends on which points are fixed, not on their values.
void PoissonSolver::updateContacts() {
    out::line("Update contact discretization in Poisson equation...");
    discretizationTimer.start();
    operator_->setDirichletRhs(operator_->dirichletRhs, dirichletPotential);
    discretizationTimer.stop();
}

// The function whose root the bisection seeks: the charge at one point for potential x. The
// electron level is passed for both carriers, so the point is treated as being in equilibrium.
// box_ must hold the terms of the same point, which startElement gathers beforehand.
double PoissonSolver::value(double x, const Array<int>& index) {
    const double efn = (*electronFermi_)(index(1), index(2), index(3));
    return density->chargeAtPoint(x, efn, efn, box_);
}

void PoissonSolver::startElement(const Array<int>& index) {
    density->boxTerms(box_, index(1), index(2), index(3));
}

void PoissonSolver::nonFiniteRoot(double x, const Array<int>& index) {
    const double efn = (*electronFermi_)(index(1), index(2), index(3));
    density->refuseTemperatureAtPoint(x, efn, efn, box_, index(1), index(2), index(3));
}

// Mode 1 skips the free points and leaves the contacts; mode 0 skips the Dirichlet points and
// leaves the interior.
bool PoissonSolver::skip(const Array<int>& index) {
    return poissonFree(index(1), index(2), index(3)) == bisectionMode;
}

// Writes only dirichletPotential, so an operator that is already discretized needs updateContacts
// afterwards to see the new values.
void PoissonSolver::initContactsNeutral() {
    out::line("Initialize contacts as charge neutral...");
    bisectionMode = 1;
    const Array<double>& EFn = *electronFermi_;
    // The starting guess puts the electron energy -e * phi at the Fermi level: a level of -0.3 eV
    // starts at 0.3 V.
    for (int k = 0; k < dirichletPotential.size(); ++k)
        dirichletPotential[k] = -EFn[k] / Units::e;
    int failures = 0;
    {
        Bisection bisection(this, dirichletPotential);
        // The tolerance is a thousand times tighter than for the starting potential, because no
        // Newton step corrects the contact values later.
        failures = bisection.solve(bisectionIterations, bisectionDelta, bisectionResidual * 0.001);
    }
    printFailures("Number of bisection failures during contact initialization: ", failures);
}

void PoissonSolver::importPotential() {
    const QualifiedName name(importName);
    const Path folder(Path(global->output.inputFolder), name.getPath().str());
    ImportAvs field(folder.str(), name.getFilename().toString());
    const Global& g = *global;
    forPoints(g, [&](int x, int y, int z) {
        // A direction the grid does not use has no coordinate column: 0 selects the file's single layer.
        const int p[3] = {x, y, z};
        double c[3] = {0, 0, 0};
        for (int d = 0; d < g.nDim; ++d)
            c[d] = g.simGrid(p[d], d + 1);
        potential(x, y, z) = field.interpolate(c[0], c[1], c[2]);
    });
    // The imported field also covers the contacts; their own values must win, since the matrix
    // treats these points as fixed.
    for (int k = 0; k < potential.size(); ++k)
        if (poissonFree[k] == 0) potential[k] = dirichletPotential[k];
}

// Needs final contact values in dirichletPotential, as the Dirichlet points are copied from it. An
// imported potential is used as it is, without the neutrality search.
void PoissonSolver::initPotential() {
    out::line("Initialize electrostatic potential...");
    if (!importName.empty()) {
        importPotential();
        return;
    }
    const Array<double>& EFn = *electronFermi_;
    for (int k = 0; k < potential.size(); ++k)
        potential[k] = poissonFree[k] == 0 ? dirichletPotential[k] : -EFn[k] / Units::e;
    if (!chargeNeutral) return;
    totalTimer.start();
    int failures = 0;
    {
        AutoTimer timer("Charge Neutrality time: ");
        // Restricts the search to the free points, so the contact values just copied stay
        // untouched.
        bisectionMode = 0;
        Bisection bisection(this, potential);
        failures = bisection.solve(bisectionIterations, bisectionDelta, bisectionResidual);
        printFailures("Number of bisection failures during potential initialization: ", failures);
    }
    totalTimer.stop();
}

// Runs the Newton iteration from the current potential and leaves the result there, returning the
// Newton status. The switches are stored first because the callbacks read them.
// linearSolvesAtLimit counts the linear solves of this call that returned a nonzero status.
int PoissonSolver::solve(bool quantum, bool valleys, bool keepTerms) {
    out::line("");
    out::line("Solving nonlinear Poisson equation...");
    totalTimer.start();
    quantumSwitch = quantum;
    valleySwitch = valleys;
    SparseMatrix<double>& A = operator_->matrix;
    A.activate();
    allocateOnPoints(savedDiagonal, *global);
    // The operator's own diagonal is kept here because the Newton steps overwrite it or build the
    // Jacobian's from it.
    A.getDiag(savedDiagonal);
    allocateOnPoints(charge, *global);
    allocateOnPoints(chargeDerivative, *global);
    if (quantum) {
        // The quantum densities shift the levels by the change of the potential since the solve began.
        allocateOnPoints(referencePotential, *global);
        // The shift is measured from this copy, so it must be taken before the first Newton step
        // and is zero at the first residual.
        referencePotential = potential;
        allocateOnPoints(shiftedElectronFermi, *global);
        allocateOnPoints(shiftedHoleFermi, *global);
    }
    // The Newton solver works on the potential itself through this view, so no copying back is
    // needed.
    newton->solutionVector_.pointsTo(potential);
    linearSolvesAtLimit = 0;
    // The cells' terms of the charge stay as they are for the whole solve: they are gathered once. With
    // keepTerms the caller uses them again and releases them.
    if (!keepTerms || !density->termsFrozenFor(quantum, valleys)) density->freezeTerms(quantum, valleys);
    const int status = newton->solve(newtonIterations, searchSteps, newtonResidual, true, debugLevel, false);
    if (!keepTerms) density->releaseTerms();
    A.clearFactorization();
    A.work().undefine();
    A.ensureWorkArray(1);
    // The per-point work arrays and the Newton solver's stay for the next solve of the loop (they are
    // released with this object); only the view of the potential ends here.
    newton->solutionVector_.undefine();
    totalTimer.stop();
    return status;
}

void PoissonSolver::shiftFermiLevels(const Array<double>& x) {
    const Array<double>& EFn = *electronFermi_;
    const Array<double>& EFp = *holeFermi_;
    for (int k = 0; k < x.size(); ++k) {
        const double shift = Units::e * (x[k] - referencePotential[k]);
        shiftedElectronFermi[k] = EFn[k] + shift;
        shiftedHoleFermi[k] = EFp[k] + shift;
    }
}

// F = A x - charge - dirichletRhs at a free point: products of 5, 3 and 1 leave F = 1. At a
// Dirichlet point the factor 0 removes the row and the charge, leaving only minus dirichletRhs.
// The matrix must have its own diagonal here, which newtonDirection restores.
void PoissonSolver::residual(const Array<double>& x, Array<double>& F) {
    // The densities after a solve are asked at the potential of its last residual: they are kept.
    density->computeCharge(x, *electronFermi_, *holeFermi_, charge, quantumSwitch, valleySwitch, true);
    if (quantumSwitch) {
        shiftFermiLevels(x);
        // Follows computeCharge, because it works on the charge array filled there.
        density->calcQuantumDensities(shiftedElectronFermi, shiftedHoleFermi, charge, charge, true,
                                      Units::e_eps0);
    }
    operator_->matrix.matmul(x, F, false, false);
    for (int k = 0; k < F.size(); ++k)
        F[k] = (F[k] - charge[k]) * poissonFree[k] - dirichletRhs[k];
}

// Solves J dx = F with F not negated, so the root of the linear model is x - dx. J differs from
// the operator only in its diagonal, since the charge at a point is differentiated by the
// potential at that point alone.
void PoissonSolver::newtonDirection(const Array<double>& x, const Array<double>& F, Array<double>& dx) {
    density->computeChargeDerivative(x, *electronFermi_, *holeFermi_, chargeDerivative, quantumSwitch,
                                     valleySwitch);
    if (quantumSwitch) {
        shiftFermiLevels(x);
        density->addQuantumDerivatives(x, shiftedElectronFermi, shiftedHoleFermi, chargeDerivative);
    }
    // The Jacobian's diagonal A - d(charge)/d(phi), zero derivative at Dirichlet points, in chargeDerivative.
    for (int k = 0; k < chargeDerivative.size(); ++k)
        chargeDerivative[k] = savedDiagonal[k] - chargeDerivative[k] * poissonFree[k];
    if (operator_->solvesDirectly()) {
        // The direct solve takes the diagonal as it is and writes all of dx.
        linearSolverTimer.start();
        const int status = operator_->solveDirectly(dx, F, chargeDerivative);
        linearSolverTimer.stop();
        if (status != 0) ++linearSolvesAtLimit;
        return;
    }
    // The iterative solve works on the operator: it takes the diagonal for the solve, and its own comes back
    // from savedDiagonal afterwards. It starts from zero.
    SparseMatrix<double>& A = operator_->matrix;
    A.setDiag(chargeDerivative, false);
    std::fill(dx.data(), dx.data() + dx.size(), 0.0);
    Array<double>& rhs = const_cast<Array<double>&>(F);
    linearSolverTimer.start();
    const int status =
        operator_->solveOperator(dx, rhs, useCscg ? 1 : 0, linearRelAccuracy, linearAbsAccuracy,
                                 linearIterations, debugLevel - 1, false, false, dkrValue);
    linearSolverTimer.stop();
    if (status != 0) ++linearSolvesAtLimit;
    // Without this the next residual would multiply by the Jacobian's diagonal.
    A.setDiag(savedDiagonal, false);
}

void PoissonSolver::nonFiniteIterate(const Array<double>& x) {
    density->refuseTemperatureOfNonFiniteTerms(x, *electronFermi_, *holeFermi_, quantumSwitch, valleySwitch);
}

// Estimates per point how large a residual can be from rounding alone, by summing the magnitudes
// of the terms that cancel in F. It relies on savedDiagonal, charge and chargeDerivative from the
// current solve, so a residual and a Newton direction must have been computed before.
bool PoissonSolver::roundingFloor(const Array<double>& x, const Array<double>& F, Array<double>& floor) {
    (void)F;
    SparseMatrix<double>& A = operator_->matrix;
    Array<double>& values = A.values();
    allocateOnPoints(floorMagnitudes_, *global);
    if (!floorValues_.hasData() || floorValues_.size() != values.size()) {
        if (floorValues_.hasData()) floorValues_.undefine();
        floorValues_.allocate(1, values.size());
    }
    // The matrix temporarily holds absolute values, so that the product below gives |A| |x|
    // without cancellation; the originals are written back right after it.
    for (int k = 0; k < values.size(); ++k) {
        floorValues_[k] = values[k];
        values[k] = std::abs(values[k]);
    }
    for (int k = 0; k < x.size(); ++k)
        floorMagnitudes_[k] = std::abs(x[k]);
    A.matmul(floorMagnitudes_, floor, false, false);
    for (int k = 0; k < values.size(); ++k)
        values[k] = floorValues_[k];
    // About 3.6e-15, so terms adding up to 1000 give a floor near 3.6e-12.
    const double ulps = 16 * std::numeric_limits<double>::epsilon();
    for (int k = 0; k < floor.size(); ++k) {
        // chargeDerivative holds A_kk - d(charge_k)/d(x_k) at free points.
        const double slope = std::abs(savedDiagonal[k] - chargeDerivative[k]);
        floor[k] = ulps * ((floor[k] + std::abs(charge[k]) + slope * std::abs(x[k])) * poissonFree[k] +
                           std::abs(dirichletRhs[k]));
    }
    return true;
}

// The field in a cell is minus the mean potential difference along the cell edges parallel to each
// direction, divided by the cell width. Cells of contact kinds other than FixedFermiLevel keep the
// zeros set here. An array passed in with data is replaced.
void PoissonSolver::calcElectricField(Array<double>& E, const Grid&) const {
    const Global& g = *global;
    if (E.hasData()) E.undefine();
    E.allocate(1, g.nDim, g.cellRange);
    std::fill(E.data(), E.data() + E.size(), 0.0);
    // A cell has 1, 2 or 4 edges along each direction in one, two or three dimensions.
    const double edges = double(1 << (g.nDim - 1));
    int N[3];
    for (int d = 0; d < 3; ++d)
        N[d] = g.gridSize[d];
    forInnerCells(g, [&](int x, int y, int z) {
        const int kind = contacts->contactKind(x, y, z);
        if (kind != 0 && kind != FixedFermiLevel) return;
        const int c[3] = {x, y, z};
        for (int d = 1; d <= g.nDim; ++d) {
            const double h = g.simGrid(c[d - 1] + 1, d) - g.simGrid(c[d - 1], d);
            double sum = 0;
            for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                int p[3];
                for (int e = 0; e < 3; ++e) {
                    p[e] = c[e] + g.cellCorners(e + 1, b);
                    // In a periodic direction the neighbour of the last point is the first: with N
                    // = 10, index 11 becomes (20 % 10) + 1 = 1, while 10 stays 10.
                    if (g.boundary[e] == 3) p[e] = ((p[e] + N[e] - 1) % N[e]) + 1;
                }
                const double s = g.cellCorners(d, b) == 1 ? 1.0 : -1.0;
                sum += s * potential(p[0], p[1], p[2]);
            }
            // In two dimensions with h = 2 nm, 0 V on both lower corners and 0.1 V on both upper
            // ones, sum = 0.2 and E = -0.2 / (2 * 2) = -0.05 V/nm.
            E(d, x, y, z) = -sum / (edges * h);
        }
    });
}

// Writes whichever of the two fields is enabled. The electric field is not stored between calls:
// it is derived here from the current potential, so the output matches the last solve.
void PoissonSolver::output(const Grid& grid) {
    OutputSettings& settings = global->output;
    if (outputPotential.enabled) {
        FieldOutput field(settings.createPath(), "potential", settings.silent);
        field.describe("Potential", "Potential (V)", settings);
        field.unit = 1;
        field.setGridCoordinates(grid, grid, grid, 0);
        field.appendComponents(potential, 1, 1);
        field.plotAll(settings.sections, true);
    }
    if (outputField.enabled) {
        Array<double> E;
        calcElectricField(E, grid);
        FieldOutput field(settings.createPath(), "electric_field", settings.silent);
        field.describe("Electric Field", "Electric field (kV/cm)", settings);
        field.unit = 1000 / Units::cm;
        field.boxes = outputField.boxes;
        field.setGrid(grid);
        const int nDim = global->nDim;
        if (nDim > 1) field.output.setLegend(true);
        // Components count from 1 in E but from 0 in the output; a single component needs no
        // label.
        for (int i = 1; i <= nDim; ++i)
            field.output.append(E, i - 1, field.unit, nDim == 1 ? std::string() : formatString("E_%i", i));
        field.plotAll(settings.sections, !outputField.boxes);
        E.undefine();
    }
}

} // namespace semquill
