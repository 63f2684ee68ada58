/*
 * Turns one user-defined quantum region into a subgrid of the device grid and drives the quantum
 * solvers that work on it. The setup step cuts out and checks the subgrid, derives coordinates,
 * box volumes and factors from it, and builds a solver per band model and valley. Those solvers
 * look at the region's own arrays, so the region has to outlive them and keep the arrays in place.
 * Each solve refills the band edge arrays from the present potential, takes the band extrema from
 * them and passes these to the solvers before they start. Setup therefore has to come before any
 * solve or output.
 */
#include <algorithm>
#include <string>

#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/quantum_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/contacts.hpp"
#include "physics/discretization.hpp"
#include "physics/global.hpp"
#include "physics/quantum.hpp"
#include "physics/quantum_solvers.hpp"

namespace semquill {

// Until setup() has run, nDim holds -1, a value setup() would refuse, and dimensionChanged is set,
// which by itself makes determineSubGridDensityVol() return without touching its array.
QuantumRegion::QuantumRegion(Global* g, BandEdges* edges) : global(g), bandEdges(edges) {
    subgrid.dimensionChanged = 1;
    subgrid.nDim = -1;
}

// Declared noexcept(false) so that an error raised while releasing arrays can leave the
// destructor. When a stop is already unwinding the stack, the explicit release is skipped, since a
// second exception would terminate the program.
QuantumRegion::~QuantumRegion() noexcept(false) {
    if (unwindingAfterStop()) return;
    // The solvers view the region's arrays, so they go first.
    solvers.clear();
    // The hasData() test matters because some arrays are optional: splitOffEdge exists only with a
    // split-off band model, and densityVolume stays empty for a region without density.
    for (Array<double>* a : {&coordinates, &boxVolumes, &boxFactors, &densityVolume, &conductionEdge,
                             &valenceEdge, &splitOffEdge})
        if (a->hasData()) a->undefine();
}

void QuantumRegion::setup(const QuantumRegionIn& group, const Grid& grid, Strain* strain_, Contacts* contacts,
                          bool spinResolved) {
    strain = strain_;
    wavefunctionOutput.assign(group.output_wavefunctions);
    name = group.getName();
    noDensity = group.no_density;
    // One point stands for no dispersion: later tests ask for dispersionPoints > 1, so a linked
    // group with a single point does not by itself call for complex wave functions.
    dispersionPoints = 1;
    dispersionSize = 0;
    if (group.calculate_dispersion.isLinked()) {
        dispersionPoints = group.calculate_dispersion.num_points;
        dispersionSize = group.calculate_dispersion.relative_size;
    }
    const double box[3][2] = {{group.x[0], group.x[1]}, {group.y[0], group.y[1]}, {group.z[0], group.z[1]}};
    const int kinds[3] = {group.boundary.x, group.boundary.y, group.boundary.z};
    for (int d = 0; d < 3; ++d) {
        // The table is indexed by the boundary kind itself, so its first entry is a placeholder.
        // Kind 3 along y looks up the item y with the value "periodic"; kind 0 or one above 4 is
        // looked up with "?".
        static const char* const kindNames[] = {"", "dirichlet", "neumann", "periodic", "cbr"};
        boundaryLocations[d] = group.boundary.itemLocation(
            std::string(1, "xyz"[d]), kinds[d] >= 1 && kinds[d] <= 4 ? kindNames[kinds[d]] : "?");
        extentLocations[d] = group.extentLocation(d);
    }
    subgrid.setup(grid, box, kinds,
                  [&](int d) { return "Quantum region '" + name + "': " + group.extentLocation(d); });
    // A region of one point has no direction to discretize its operators along.
    if (subgrid.nDim < 1) {
        fatalError("ERROR: Quantum region '" + name + "' holds a single grid point: " + extentText(group) +
                   " selects one grid line in each direction; a quantum region needs more than one point "
                   "along at least one direction (QuantumRegion::setup)!");
    }
    // The sparse matrices of the region's operators take one point or at least four along each direction.
    for (int k = 0; k < subgrid.nDim; ++k)
        if (subgrid.gridSize[k] < 4)
            fatalError("ERROR: Quantum region '" + name + "' holds " + std::to_string(subgrid.gridSize[k]) +
                       " grid points along " + std::string(1, "xyz"[subgrid.axisMap[k]]) + ": " +
                       group.extentLocation(subgrid.axisMap[k]) +
                       "; its operators need at least 4 points along each direction that has more than one "
                       "(QuantumRegion::setup)!");
    // A dispersion along a direction beyond the simulation's takes the zone edge of the substrate.
    if (group.calculate_dispersion.isLinked() && dispersionPoints > 1 && !subgrid.dimensionChanged &&
        global->nDim < 3)
        global->substrate.require("QuantumRegion::setup");
    // A periodic boundary joins the region's two ends, which meet only where the region spans a periodic
    // direction of the grid: anywhere else the wrap would couple two unrelated planes.
    for (int k = 0; k < subgrid.nDim; ++k) {
        // The loop counts the subgrid's own axes, while kinds and grid are indexed by the
        // direction x, y or z. The axis map converts the one into the other.
        const int f = subgrid.axisMap[k];
        if (kinds[f] != BOUNDARY_PERIODIC || subgrid.grid[f].periodic == 1) continue;
        const std::string axis(1, "xyz"[f]);
        // Two causes lead here and need different advice: the grid is periodic but the region
        // covers only part of the period, or the grid has no periodicity in this direction at all.
        const bool periodicGrid = grid[f].periodic == 1;
        fatalError("ERROR: Quantum region '" + name + "' has a periodic boundary along " + axis + ", but " +
                   (periodicGrid ? "does not span the periodic grid along " + axis
                                 : "the grid is not periodic along " + axis) +
                   " (QuantumRegion::setup)!\nThe boundary is " +
                   group.boundary.itemLocation(axis, "periodic") +
                   (periodicGrid ? "; the region's extent is " + group.extentLocation(f) +
                                       ", and a periodic boundary needs the whole period of the grid."
                                 : "; the group 'grid/periodic' does not make " + axis + " periodic."));
    }

    // Each of these steps feeds the next: the coordinates give the box volumes, and the volumes
    // give both the box factors and the density volumes. Changing the order would hand a step an
    // array that is not filled yet.
    gridCoordinateTable(subgrid.grid, coordinates);
    setSimulationGrid(coordinates, subgrid.boundary, subgrid.nDim, subgrid.gridSize);
    calcGridVol(boxVolumes, subgrid.boundary, subgrid.nDim, subgrid.gridSize, coordinates);
    Discretization<double>::calcBoxFactors(boxFactors, true, subgrid.nDim, subgrid.gridSize, subgrid.boundary,
                                           boxVolumes);
    determineSubGridDensityVol(contacts);

    out::text("\n***** Quantum Subgrid ******     Gridsize: ");
    printGrid(subgrid.grid, false);

    // Complex wave functions are needed where a periodic direction carries a dispersion.
    bool complexSolution = false;
    for (int d = 0; d < global->nDim; ++d)
        if (subgrid.boundary[d] == 3 && dispersionPoints > 1 && !subgrid.dimensionChanged)
            complexSolution = true;

    // Only the storage is created here, so that the solvers can be given the arrays during their
    // setup. The values arrive with each call of solve().
    conductionEdge.allocate(subgrid.pointRange);
    valenceEdge.allocate(subgrid.pointRange);

    // All models share one split-off array. It is allocated at the first model whose type has the
    // split-off bit, and the hasData() test keeps a second such model from allocating it again.
    for (const auto& model : group.models)
        if ((model->band().type & BandSO) != 0 && !splitOffEdge.hasData())
            splitOffEdge.allocate(subgrid.pointRange);
    for (const auto& model : group.models) {
        const BandIn& band = model->band();
        // Below three simulated dimensions the density of a multi-band model needs a sum over k
        // points. Single-band models, and regions that give no density, pass without a k
        // integration group.
        if (global->nDim < 3 && !noDensity && band.numberOfBands > 1 && !model->k_integration.isLinked())
            fatalMessage("ERROR: Density calculation for quantum region '" + name +
                         "' requires k space integration for kp-" + std::to_string(band.numberOfBands) +
                         "-band!");
        const bool zincblendeZoneCentre = band.zoneCentre && global->crystal == 0;
        SolverKind kind = SolverKind::MultiBand;
        // A single band stays real unless something forces complex amplitudes. For instance, a
        // zone-centre band with crystal 0 stays real even with k integration, but a magnetic field
        // or a dispersion along a periodic direction makes it complex.
        if (band.numberOfBands == 1) {
            const bool complex = (model->k_integration.isLinked() && !zincblendeZoneCentre) ||
                                 global->magneticFieldGiven || complexSolution;
            kind = complex ? SolverKind::SingleBandComplex : SolverKind::SingleBandReal;
        }
        // Valleys count from 1, and each unique valley gets a solver of its own. A model with
        // three unique valleys adds three solvers.
        for (int v = 1; v <= band.num_unique_valleys; ++v) {
            std::unique_ptr<QuantumSolver> solver = createSolver(kind, *model, v, spinResolved);
            for (int d = 0; d < global->nDim; ++d)
                if (kinds[d] == 4)
                    solver->cbrBoundaryLocation +=
                        (solver->cbrBoundaryLocation.empty()
                             ? "the cbr boundary of quantum region '" + name + "': "
                             : " and ") +
                        boundaryLocations[d];
            // Checked before the solver's setup, so that a region too large for a multi-band model
            // stops with a message naming its extent rather than in the middle of the work.
            solver->checkSolverMemory(*model, "quantum region '" + name + "', " + extentText(group));
            solver->setup(coordinates, boxVolumes, boxFactors, densityVolume, conductionEdge, valenceEdge);
            solvers.push_back(std::move(solver));
        }
    }
}

// Joins the extents of the simulated directions into a phrase for messages: three directions read
// "a, b and c", two read "a and b", one reads "a".
std::string QuantumRegion::extentText(const QuantumRegionIn& group) const {
    std::string text;
    for (int d = 0; d < global->nDim; ++d)
        text += (d == 0 ? "" : d + 1 == global->nDim ? " and " : ", ") + group.extentLocation(d);
    return text;
}

// Every solver receives the address of the region's subgrid and keeps it, so the region must not
// be moved once solvers exist. The real single-band case leaves the switch and is built by the
// last return, which also gives the function a result on every path.
std::unique_ptr<QuantumSolver> QuantumRegion::createSolver(SolverKind kind, const QuantumModelIn& group,
                                                           int valley, bool spinResolved) {
    switch (kind) {
    case SolverKind::MultiBand:
        return std::make_unique<MultiBandQuantumSolver>(global, &subgrid, strain, bandEdges, group, name,
                                                        valley, spinResolved);
    case SolverKind::SingleBandComplex:
        return std::make_unique<SingleBandQuantumSolver<complex8>>(global, &subgrid, strain, bandEdges, group,
                                                                   name, valley, spinResolved);
    case SolverKind::SingleBandReal:
        break;
    }
    return std::make_unique<SingleBandQuantumSolver<double>>(global, &subgrid, strain, bandEdges, group, name,
                                                             valley, spinResolved);
}

void QuantumRegion::determineSubGridDensityVol(Contacts* contacts) {
    // Leaving early keeps densityVolume empty. QuantumSolver::viewRegionArrays() tests for that
    // and then sets no view of it.
    if (noDensity || subgrid.dimensionChanged) return;
    // The loops below use the subgrid's sizes directly as x, y and z, which holds only while the
    // axis map is the identity.
    if (subgrid.axisMap[0] != 0 || subgrid.axisMap[1] != 1 || subgrid.axisMap[2] != 2)
        fatalMessage("QuantumRegion::determineSubGridDensityVol(): not implemented for permuted subgrids");
    if (densityVolume.hasData()) densityVolume.undefine();
    densityVolume.allocate(subgrid.pointRange);
    const Global& g = *global;
    const int* offset = subgrid.offsets;
    for (int k = 1; k <= subgrid.gridSize[2]; ++k)
        for (int j = 1; j <= subgrid.gridSize[1]; ++j)
            for (int i = 1; i <= subgrid.gridSize[0]; ++i) {
                double volume = 0;
                // Adds up the boxes around the point, leaving out those in a contact. With four
                // neighbouring boxes of volume 2, one of them ohmic, the point gets 6.
                for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                    const int c[3] = {i + g.centerNeighbors(1, b), j + g.centerNeighbors(2, b),
                                      k + g.centerNeighbors(3, b)};
                    const double V = boxVolumes(c[0], c[1], c[2]);
                    // An empty box adds nothing, so the contact lookup is spared for it.
                    if (V == 0) continue;
                    // The contacts are indexed on the whole grid, so the subgrid's offset is
                    // added: with an offset of 10, local index 3 becomes 13. With no contacts
                    // given, no box is left out.
                    const bool contact =
                        contacts &&
                        (contacts->contactKind(c[0] + offset[0], c[1] + offset[1], c[2] + offset[2]) &
                         (FixedPotential | Ohmic)) != 0;
                    if (!contact) volume += V;
                }
                densityVolume(i, j, k) = volume;
            }
}

void QuantumRegion::solve(const Database& database, const Structure& structure,
                          const Array<double>& potential, bool subspace, int selection, int debugLevel,
                          int purpose) {
    // Selection 1 takes just the regions that give a density, selection 2 just those that do not,
    // and other values take both.
    if ((selection == 1 && noDensity) || (selection == 2 && !noDensity)) return;
    Array<double>* splitOff = splitOffEdge.hasData() ? &splitOffEdge : nullptr;
    // The edges depend on the potential, so they are averaged anew at every call; the solvers'
    // views then show the current values. A null split-off pointer tells that no model needs that
    // edge.
    bandEdges->averageOnSubgrid(subgrid, potential, conductionEdge, valenceEdge, splitOff);
    // Dereferencing the extremum relies on the array not being empty, which setup() ensures by
    // refusing regions without extent.
    conductionMinimum =
        *std::min_element(conductionEdge.data(), conductionEdge.data() + conductionEdge.size());
    valenceMaximum = *std::max_element(valenceEdge.data(), valenceEdge.data() + valenceEdge.size());
    if (splitOff)
        valenceMaximum = std::max(valenceMaximum,
                                  *std::max_element(splitOff->data(), splitOff->data() + splitOff->size()));
    if (purpose != 2) {
        std::ostream& os = out::stream();
        os << "valence band maximum: " << valenceMaximum << '\n';
        os << "conduction band minimum: " << conductionMinimum << '\n';
        // This is the same condition under which the solvers apply shift_min_CB and shift_max_VB
        // when they sort states into electrons and holes.
        if (valenceMaximum > conductionMinimum) os << "WARNING: Quantum region has no energy gap !!\n";
        os << '\n';
        out::flush();
    }
    for (const auto& solver : solvers) {
        // The offsets have to be set before the solver runs, because the classification of its
        // states compares energies with them. Purpose 2 asks for the dispersion instead of a
        // regular solve.
        solver->setEnergyOffsets(conductionMinimum, valenceMaximum);
        if (purpose == 2) {
            solver->calculateDispersion(database, structure, potential, debugLevel, dispersionPoints,
                                        dispersionSize);
        } else {
            solver->solve(database, structure, potential, debugLevel, subspace, purpose);
        }
    }
}

void QuantumRegion::output(const OutputOptions& spin, const OutputOptions& xc) {
    for (const auto& solver : solvers)
        solver->output(wavefunctionOutput, spin, xc);
}

// Combines the band bits of the solvers; several valleys of one band leave the result unchanged,
// and a region without solvers gives 0.
int QuantumRegion::solverBands() const {
    int bits = 0;
    for (const auto& solver : solvers)
        bits |= solver->bandType;
    return bits;
}

} // namespace semquill
