/*
 * Drives the strain calculation of a device from its input section to its output fields. setup
 * allocates and clears the result arrays and builds the solver; calculate hands the solver the
 * material of each inner cell and turns the distortion it returns into strain. The polarization
 * charge is then derived from that strain, or from the nodal displacements and mismatch strain
 * after a minimisation, which needs the solver to be still alive. output writes the fields and
 * releases the solver, distortion and displacement, whereas valenceBandShifts needs just the
 * strain tensor and growth frame and can follow it.
 */
#include "physics/strain.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/strain_in.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "physics/global.hpp"
#include "physics/piezo_solver.hpp"
#include "physics/strain_solver.hpp"
#include "physics/structure.hpp"
#include "physics/valence_shifts.hpp"

namespace semquill {

namespace {

Matrix3 rotationOf(const Global& g) {
    Matrix3 R{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R(i, j) = g.rotation[i][j];
    return R;
}

// Newly allocated arrays are cleared explicitly. A run that selects no strain model, or skips the
// polarization charges, therefore still has defined zeros in strainTensor and polarizationCharge
// when output reads them.
template <class T> void zeroed(Array<T>& a) {
    std::fill(a.data(), a.data() + a.size(), T{});
}

// The material record of a cell and its composition.
struct CellMaterial {
    // A reference into the database, not a copy: the database has to outlive the CellMaterial.
    const MaterialDb& record;
    double x, y, z;
};

CellMaterial cellMaterial(const Database& database, const Structure& structure, int i, int j, int k) {
    return {*database.materials[structure.materialIndex(i, j, k)], structure.alloy(1, i, j, k),
            structure.alloy(2, i, j, k), structure.alloy(3, i, j, k)};
}

// A per-cell tensor field in percent: the six elements "eps_ij" of a symmetric tensor or all nine "e_ij"; the
// component labelled (i, j) is element [j][i].
void writeTensorField(Global& g, const Grid& grid, const std::string& file, const std::string& title,
                      const std::string& label, Array<Matrix3>& tensors, bool symmetric, bool boxes) {
    OutputSettings& settings = g.output;
    FieldOutput field(settings.createPath(), file, settings.silent);
    field.describe(title, label, settings);
    field.boxes = boxes;
    field.setGrid(grid);
    field.output.setLegend(true);
    Array<double> values;
    // A view over the memory of the tensors, with the nine elements of a cell on the first index.
    // No second copy of the field is made, and the element offset passed to append below picks the
    // component.
    values.pointsTo(tensors);
    // The plot stops on a file it cannot write: the tensors, the strain's own on the crystal axes, stay
    // releasable while the stop unwinds.
    const ViewScope viewEnds(values);
    // In the symmetric case i stops at j, which gives eps_11, eps_12, eps_22, eps_13, eps_23,
    // eps_33 in that order. The label (i, j) = (2, 3) selects offset 3 * 2 + 1 = 7. The full
    // tensor runs i to 3 and gives nine components.
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= (symmetric ? j : 3); ++i)
            field.output.append(values, 3 * (j - 1) + (i - 1), 0.01,
                                formatString(symmetric ? "eps_%i%i" : "e_%i%i", i, j));
    field.plotAll(settings.sections, !boxes);
}

// A per-point field with components on the first index of values.
void writePointField(Global& g, const Grid& grid, const std::string& file, const std::string& title,
                     const std::string& label, const Array<double>& values, int components, double unit,
                     const char* componentLabel) {
    OutputSettings& settings = g.output;
    FieldOutput field(settings.createPath(), file, settings.silent);
    field.describe(title, label, settings);
    field.setGridCoordinates(grid, grid, grid, 0);
    // The components of a point must lie next to each other, since component c is taken at offset
    // c - 1 on the first index; a displacement has to go through pointMajor first. A null
    // componentLabel gives the component an empty name, as used for a scalar field.
    for (int c = 1; c <= components; ++c)
        field.output.append(values, c - 1, unit, componentLabel ? formatString(componentLabel, c) : "");
    field.plotAll(settings.sections, true);
}

// The displacement (points x [1..3], component last) with the components per point consecutive, as the
// writers take them.
void pointMajor(Array<double>& result, const Array<double>& u, const Global& g) {
    // The input holds all x components, then all y, then all z. With N = 4 points, the y component
    // (c = 1) of point k = 2 moves from index 1 * 4 + 2 = 6 to index 3 * 2 + 1 = 7.
    const int N = u.size() / 3;
    result.allocate(1, 3, g.pointRange);
    for (int k = 0; k < N; ++k)
        for (int c = 0; c < 3; ++c)
            result[3 * k + c] = u[c * N + k];
}

} // namespace

Matrix3 growthFrameOf(const double g[3]) {
    // The rows of f are the three frame vectors before normalisation; they become the columns of
    // the result at the end. The second row starts as (0, 1, 0), which is normal to g when g lies
    // along x.
    double f[3][3] = {{g[0], g[1], g[2]}, {0, 1, 0}, {0, 0, 0}};
    // Off the x axis, (0, g_z, -g_y) is normal to g because its product with g cancels. For g =
    // (0, 0, 1) the second vector is (0, 1, 0) and the third, their cross product, is (-1, 0, 0).
    // For g along x this vector would have length zero, hence the test.
    if (std::abs(g[1]) >= 1e-10 || std::abs(g[2]) >= 1e-10) {
        f[1][1] = g[2];
        f[1][2] = -g[1];
    }
    f[2][0] = f[0][1] * f[1][2] - f[0][2] * f[1][1];
    f[2][1] = f[0][2] * f[1][0] - f[0][0] * f[1][2];
    f[2][2] = f[0][0] * f[1][1] - f[0][1] * f[1][0];
    Matrix3 frame{};
    for (int k = 0; k < 3; ++k) {
        const double norm = std::sqrt(f[k][0] * f[k][0] + f[k][1] * f[k][1] + f[k][2] * f[k][2]);
        // Written as a negated comparison so that a NaN norm stops the run too; norm < 1e-10 would
        // let it through.
        if (!(norm >= 1e-10)) fatalError("ERROR: Vector with norm zero (Strain::setup)");
        for (int i = 0; i < 3; ++i)
            frame(i, k) = f[k][i] / norm;
    }
    return frame;
}

void rotateTensorField(Array<Matrix3>& result, const Array<Matrix3>& source, const Matrix3& R) {
    // result is released before source is read, so the two must be different arrays.
    result.undefine();
    result.allocate(source);
    for (int k = 0; k < source.size(); ++k) {
        result[k] = source[k];
        result[k].rotate(R);
    }
}

void traceField(Array<double>& result, const Array<Matrix3>& source) {
    result.undefine();
    result.allocate(source);
    for (int k = 0; k < source.size(); ++k)
        result[k] = source[k](0, 0) + source[k](1, 1) + source[k](2, 2);
}

Strain::Strain(Global* global_) : global(global_), timer("Total Strain Solution Time: ") {}

// The timing line is skipped while a stop unwinds. The arrays released by output are undefined
// here again, which also covers a run that ended before output.
Strain::~Strain() noexcept(false) {
    strainTensor.undefine();
    distortion.undefine();
    displacement.undefine();
    polarizationCharge.undefine();
    solver.reset();
    if ((calculated_ || timer.elapsed() > 0) && !unwindingAfterStop()) timer.print(std::string());
}

void Strain::setup(const StrainIn& section) {
    const Global& g = *global;
    debugLevel = section.debuglevel;
    iterations = section.linear_solver.iterations;
    const double abs[3] = {section.linear_solver.abs_accuracy_1d, section.linear_solver.abs_accuracy_2d,
                           section.linear_solver.abs_accuracy_3d};
    // The three limits are indexed by the number of dimensions: nDim = 2 takes entry 1, the 2D
    // limit. nDim must lie in 1..3.
    absAccuracy = abs[g.nDim - 1];
    relAccuracy = section.linear_solver.rel_accuracy;
    useCscg = section.linear_solver.use_cscg;
    outputStrainTensor.assign(section.output_strain_tensor);
    outputHydrostaticStrain.assign(section.output_hydrostatic_strain);
    outputDistortionTensor.assign(section.output_distortion_tensor);
    outputDisplacement.assign(section.output_displacement);
    outputPolarizationCharges.assign(section.output_polarization_charges);
    pseudomorphic = section.pseudomorphic_strain.isLinked();
    minimized = section.minimized_strain.isLinked();
    polarizationCharges = section.polarization_charges;

    strainTensor.allocate(g.cellRange);
    zeroed(strainTensor);
    polarizationCharge.allocate(g.pointRange);
    zeroed(polarizationCharge);
    // distortion and displacement get memory only when a selected model fills them. output relies
    // on this: it tests hasData() to decide between writing the field and printing a warning.
    if (pseudomorphic || minimized) {
        distortion.allocate(g.cellRange);
        zeroed(distortion);
    }
    if (minimized) {
        // The shape, points on the first three indices and components 1..3 on the last, is the one
        // calcDisplacementMinimized checks for; any other shape stops the run there.
        displacement.allocate(g.pointRange, 1, 3);
        zeroed(displacement);
    }

    const Matrix3 R = rotationOf(g);
    const auto& d = section.growth_direction;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // In 1D the growth direction is the simulation x axis whatever the input says, and a missing
    // (near zero) vector falls back to the same axis. Otherwise the input is taken in crystal
    // components and normalised below: (1, 1, 0) becomes about (0.707, 0.707, 0).
    for (int i = 0; i < 3; ++i)
        growthDirection[i] = g.nDim == 1 || length < 1e-10 ? R(i, 0) : d[i];
    const double norm =
        std::sqrt(growthDirection[0] * growthDirection[0] + growthDirection[1] * growthDirection[1] +
                  growthDirection[2] * growthDirection[2]);
    for (double& c : growthDirection)
        c /= norm;
    // The frame is used by the zincblende valence shifts. In 1D the rotation already has the
    // growth axis as its first column, so it serves directly; for crystal 1 valenceBandShifts does
    // not read the frame.
    growthFrame = g.nDim <= 1 || g.crystal == 1 ? R : growthFrameOf(growthDirection);

    solver = std::make_unique<StrainSolver>(g.nDim, g.gridSize, g.boundary, R, g.crystal == 0);
    // A view of the volumes held by Global, which must therefore outlive the solver's use of them.
    solver->gridVol.pointsTo(global->gridVol);
}

// Gives the solver all it needs from the materials, once for both models. Only inner cells are set
// here; the solver fills the boundary layer itself before it uses the values. The elastic
// constants are checked before they are stored.
void Strain::prepareSolver(const Database& database, const Structure& structure) {
    const Global& g = *global;
    for (int k = 0; k < 3; ++k)
        solver->substrateLattice[k] = g.substrate.latticeConstants[k];
    forInnerCells(g, [&](int x, int y, int z) {
        const CellMaterial m = cellMaterial(database, structure, x, y, z);
        const std::array<double, 5> elastic = m.record.elasticConstants(m.x, m.y, m.z);
        m.record.checkElasticConstants(elastic, m.x, m.y, m.z, "Strain::prepareSolver");
        solver->setMaterial(x, y, z, elastic, m.record.latticeConstants(g.temperature, m.x, m.y, m.z));
    });
}

int Strain::calculate(const Database& database, const Structure& structure) {
    if (!timer.isRunning()) timer.start();
    // Set before the work starts, so that the destructor reports the time even if the measured
    // value is zero.
    calculated_ = true;
    int status = 0;
    // With neither model selected the solver receives no materials and the strain stays at the
    // zeros from setup.
    if (pseudomorphic || minimized) prepareSolver(database, structure);
    if (pseudomorphic) {
        out::line("");
        out::line("Calculating pseudomorphic strain...");
        int cell[3] = {0, 0, 0};
        // Passing cell makes the solver return false for a cell without a finite solution instead
        // of stopping itself. The error raised here can then name the material, which the solver
        // does not know.
        if (!solver->calcDistortionPseudomorph(distortion, growthDirection, cell)) {
            const std::string name =
                database.materials[structure.materialIndex(cell[0], cell[1], cell[2])]->getName();
            fatalError(
                formatString("ERROR: The elastic constants of material '%s' in cell (%d, %d, %d) give no "
                             "pseudomorphic strain (Strain::calculate)!",
                             name.c_str(), cell[0], cell[1], cell[2]));
        }
        StrainSolver::calcStrain(strainTensor, distortion);
    }
    // Runs after the pseudomorphic branch and overwrites distortion and strainTensor, so with both
    // models selected the minimised result is the one that later steps see.
    if (minimized) {
        out::line("");
        out::line("Performing strain minimization...");
        status = solver->calcDisplacementMinimized(displacement, global->simGrid, useCscg, relAccuracy,
                                                   absAccuracy, iterations, debugLevel, false);
        // The matrix is no longer needed once the displacement is known and is freed before the
        // post-processing. The grids have to stay a little longer, because calcDistortionMinimized
        // reads simGrid for the cell widths.
        solver->matrix.release();
        solver->calcDistortionMinimized(distortion, displacement);
        StrainSolver::calcStrain(strainTensor, distortion);
        solver->releaseGrids();
        // The solver object itself is kept: calcPolarizationCharges still calls its
        // mismatchStrain, which needs the lattice constants and the substrate.
        solver->dirichletGrid.undefine();
    }
    if (timer.isRunning()) timer.stop();
    // A non-zero status is reported but does not stop the run; the displacement reached so far has
    // already been turned into strain.
    if (status != 0) {
        out::line("");
        out::line(formatString("WARNING: The strain minimization did not converge: its linear solver reached "
                               "the limit of %d iterations (Strain::calculate)!",
                               iterations));
    }
    return status;
}

void Strain::calcPolarizationCharges(const Database& database, const Structure& structure) {
    const Global& g = *global;
    const bool zincblende = g.crystal == 0;
    // After a minimisation the cell polarization comes from the mismatch strain alone. In
    // zincblende that strain is the same on all three crystal axes and has no shear, while the
    // piezoelectric effect there couples to shear, so this part vanishes and is left out.
    const bool withPolarization = !(zincblende && minimized);
    auto p = std::make_unique<PiezoSolver>(g.nDim, g.gridSize, g.boundary, rotationOf(g), zincblende,
                                           withPolarization);
    p->gridVol.pointsTo(global->gridVol);
    Matrix3 mismatch{};
    forInnerCells(g, [&](int x, int y, int z) {
        const CellMaterial m = cellMaterial(database, structure, x, y, z);
        p->setPiezoConstants(x, y, z, m.record.piezoelectricConstants(m.x, m.y, m.z));
        if (!withPolarization) return;
        // After a minimisation the cell carries its mismatch strain; the displacements add the rest.
        if (minimized) solver->mismatchStrain(mismatch, x, y, z);
        p->setPolarization(x, y, z, minimized ? mismatch : strainTensor(x, y, z),
                           m.record.pyroelectricConstant(m.x, m.y, m.z));
    });
    // The displacement part exists only after a minimisation. A minimised wurtzite run calls both
    // methods, a minimised zincblende run just this one, and a purely pseudomorphic run just the
    // next.
    if (minimized) p->calcChargeDisplacement(polarizationCharge, global->simGrid, displacement);
    if (withPolarization) p->calcChargePolarization(polarizationCharge, global->simGrid);
}

void Strain::output(const Grid& grid) {
    Global& g = *global;
    const Matrix3 R = rotationOf(g);
    if (outputStrainTensor.enabled) {
        if (outputStrainTensor.simulation_system) {
            Array<Matrix3> rotated;
            rotateTensorField(rotated, strainTensor, R);
            writeTensorField(g, grid, "strain_simulation", "Strain", "Strain (%)", rotated, true,
                             outputStrainTensor.boxes);
            rotated.undefine();
        }
        if (outputStrainTensor.crystal_system)
            writeTensorField(g, grid, "strain_crystal", "Strain", "Strain (%)", strainTensor, true,
                             outputStrainTensor.boxes);
    }
    if (outputHydrostaticStrain.enabled) {
        Array<double> trace;
        // The trace does not change under rotation, so this field has no choice between crystal
        // and simulation axes.
        traceField(trace, strainTensor);
        OutputSettings& settings = g.output;
        FieldOutput field(settings.createPath(), "hydrostatic_strain", settings.silent);
        field.describe("Hydrostatic Strain", "Strain (%)", settings);
        field.boxes = outputHydrostaticStrain.boxes;
        field.setGrid(grid);
        field.output.append(trace, 0, 0.01, "");
        field.plotAll(settings.sections, !outputHydrostaticStrain.boxes);
        trace.undefine();
    }
    if (outputDistortionTensor.enabled) {
        // No memory means that no strain model was selected in setup; the request is answered with
        // a warning and the run goes on.
        if (!distortion.hasData()) {
            out::line("WARNING: No distortion tensor is written: neither \"pseudomorphic_strain\" nor "
                      "\"minimized_strain\" was given (Strain::output)!");
        } else {
            if (outputDistortionTensor.simulation_system) {
                Array<Matrix3> rotated;
                rotateTensorField(rotated, distortion, R);
                writeTensorField(g, grid, "distortion_simulation", "Distortion", "Distortion (%)", rotated,
                                 false, outputDistortionTensor.boxes);
                rotated.undefine();
            }
            if (outputDistortionTensor.crystal_system)
                writeTensorField(g, grid, "distortion_crystal", "Distortion", "Distortion (%)", distortion,
                                 false, outputDistortionTensor.boxes);
        }
    }
    if (outputDisplacement.enabled) {
        if (!displacement.hasData()) {
            out::line(
                "WARNING: No displacement is written: \"minimized_strain\" was not given (Strain::output)!");
        } else {
            Array<double> values;
            if (outputDisplacement.simulation_system) {
                pointMajor(values, displacement, g);
                writePointField(g, grid, "displacement_simulation", "Displacement", "Displacement (nm)",
                                values, 3, Units::nm, "u_%i");
                // pointMajor allocates without releasing first, so the array is emptied before the
                // crystal-axes branch uses it again.
                values.undefine();
            }
            if (outputDisplacement.crystal_system) {
                Array<double> crystal;
                // rotateDisplacement multiplies by the transpose of the matrix it is given.
                // Passing the transpose of R therefore applies R itself, which leads from
                // simulation to crystal components.
                Matrix3 Rt{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        Rt(i, j) = R(j, i);
                StrainSolver::rotateDisplacement(crystal, displacement, Rt);
                pointMajor(values, crystal, g);
                writePointField(g, grid, "displacement_crystal", "Displacement", "Displacement (nm)", values,
                                3, Units::nm, "u_%i");
                values.undefine();
                crystal.undefine();
            }
        }
    }
    if (outputPolarizationCharges.enabled) {
        Array<double> density;
        density.allocate(g.pointRange);
        // Each value belongs to the whole box around its point, so the inverse box volume turns it
        // into a density. Without a preceding calcPolarizationCharges the field is written as
        // zeros.
        for (int k = 0; k < density.size(); ++k)
            density[k] = polarizationCharge[k] * g.invBoxVol[k] / Units::e;
        writePointField(g, grid, "density_polarization_charge", "Polarization Charge Density",
                        "Density (1e18/cm^3)", density, 1, 1e18 / Units::cm3, nullptr);
        density.undefine();
    }
    // From here on the solver, displacement and distortion are gone, so calcPolarizationCharges
    // after a minimisation and the distortion and displacement fields have to come before this
    // point.
    solver.reset();
    displacement.undefine();
    distortion.undefine();
}

void Strain::valenceBandShifts(const Database& database, const Structure& structure, Array<double>& hh,
                               Array<double>& lh, Array<double>& so) const {
    const Global& g = *global;
    for (Array<double>* a : {&hh, &lh, &so}) {
        a->undefine();
        a->allocate(g.cellRange);
        zeroed(*a);
    }
    // For other crystal values the three arrays are returned allocated and filled with zeros.
    if (g.crystal != 0 && g.crystal != 1) return;
    ValenceShifts shifts;
    // Neighbouring cells of one layer share material, composition and strain: their shifts are those of the
    // cell before, without a new diagonalisation.
    int material = -1;
    double composition[3] = {0, 0, 0};
    std::array<double, 7> r{};
    std::array<double, 3> delta{};
    Matrix3 strain{};
    std::array<double, 3> s{};
    bool known = false;
    forInnerCells(g, [&](int x, int y, int z) {
        const int index = structure.materialIndex(x, y, z);
        const double c[3] = {structure.alloy(1, x, y, z), structure.alloy(2, x, y, z),
                             structure.alloy(3, x, y, z)};
        // The comparison is exact. In a graded alloy the composition differs from cell to cell, so
        // the parameters are fetched anew there; a uniform layer fetches them once per run of
        // neighbouring cells.
        const bool same = index == material && std::equal(c, c + 3, composition);
        if (!same) {
            const MaterialDb& record = *database.materials[index];
            r = record.deformationPotentialsVb(c[0], c[1], c[2]);
            delta = record.valenceBandSplittings(c[0], c[1], c[2]);
            material = index;
            std::copy(c, c + 3, composition);
        }
        const Matrix3& e = strainTensor(x, y, z);
        // The shifts are reused only if material, composition and all nine strain elements equal
        // those of the last diagonalisation. A change of material alone forces a new one even at
        // equal strain, since r and delta have changed. A NaN strain never compares equal and is
        // computed again.
        if (!(same && known && std::equal(e.v, e.v + 9, strain.v))) {
            s = g.crystal == 0 ? shifts.zincblende(e, r, delta[1], growthFrame)
                               : shifts.wurtzite(e, r, delta);
            strain = e;
            known = true;
        }
        hh(x, y, z) = s[0];
        lh(x, y, z) = s[1];
        so(x, y, z) = s[2];
    });
    // The loop above writes inner cells only; the boundary layer still holds zeros until this
    // call.
    for (Array<double>* a : {&hh, &lh, &so})
        setBoundaryPoints(*a, g.boundary, g.nDim, g.gridSize);
}

} // namespace semquill
