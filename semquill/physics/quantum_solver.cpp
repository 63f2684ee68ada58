// The band group's settings, the solver's name and state counts, the classification of states and the
// readers of wave functions built on the slots.
#include "physics/quantum_solver.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "input/quantum_in.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/memory_limit.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/discretization.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"

namespace semquill {

// Copies the settings of the model group, settles how many states and components are solved, finds
// the matching classical band and stops on requests that cannot work. The order matters: the state
// counts and the spin doubling must be final, and the name set, before the memory check at the end
// uses them.
QuantumSolver::QuantumSolver(Global* g, Subgrid* s, Strain* st, BandEdges* edges, const QuantumModelIn& group,
                             const std::string& regionName, int valley, bool spinResolved)
    : global(g), subgrid(s), strain(st), bandEdges(edges), valleyIndex(valley) {
    const BandIn& properties = group.band();
    // The carrier kind steers much of the class: 0 stands for electrons, 1 for holes and -1 for a
    // model that yields both.
    carrierKind = properties.carrier;
    bandType = properties.type;
    degeneracy = properties.degeneracy;
    isotropic = global->crystal == 0 && properties.zoneCentre;
    spinDegenerate = properties.first;
    bandCount = componentCount = properties.numberOfBands;

    numStates = group.num_ev;
    numElectronStates = group.num_electrons;
    numHoleStates = group.num_holes;
    cutoff = group.cutoff;
    absCutoff = group.abs_cutoff;
    absCutoffGiven = group.absCutoffGiven != 0;
    shift = group.shift;
    absShift = group.abs_shift;
    absShiftGiven = group.absShiftGiven != 0;
    iterations = group.iterations;
    // Models with both carriers take the second accuracy value, pure electron or hole models the
    // first.
    accuracy = carrierKind == -1 ? group.accuracy[1] : group.accuracy[0];
    orderPolynomial = group.order_polynomial;
    orderChebyshev = group.order_chebyshev;
    orderLegendre = group.order_legendre;
    preconditioner = group.preconditioner;
    // Eigensolver and linear accuracy are given per dimension, so a 2D region reads index 1. The
    // clamp keeps the index within 0 to 2 for any nDim.
    const int dimension = std::clamp(subgrid->nDim, 1, 3);
    eigenMethod = group.eigensolver[dimension - 1];
    fullBandDensity = group.full_band_density;
    linearAbsAccuracy = group.linear_solver.abs_accuracy[dimension - 1];
    linearRelAccuracy = group.linear_solver.rel_accuracy;
    linearIterations = group.linear_solver.iterations;
    spuriousHandling = group.spurious_handling;

    // Inverse thermal energy, which scales the distance to the Fermi level in stateDensity().
    beta = 1 / (Units::kB * global->temperature);
    shiftMinCB = group.shift_min_CB;
    shiftMaxVB = group.shift_max_VB;

    const KIntegrationIn& k = group.k_integration;
    // Without a k integration group there is still one k point, so code that runs over k points
    // needs no special case.
    kCount = k.isLinked() ? k.num_points : 1;
    subpoints = k.num_subpoints;
    maxSymmetry = k.max_symmetry;
    relativeSize = k.relative_size;

    // For full-band density the requested electron count is replaced by two states per grid point:
    // 100 points give 200 electron states. The hole count is added to that below.
    if (fullBandDensity && carrierKind == -1) numElectronStates = 2 * subgrid->pointRange.size();
    // For a single carrier num_ev is the whole count, and the other carrier gets 0. With both, the
    // total is the sum, so 20 electron and 30 hole states make 50.
    if (carrierKind == 1) {
        numHoleStates = numStates;
        numElectronStates = 0;
    } else if (carrierKind == 0) {
        numHoleStates = 0;
        numElectronStates = numStates;
    } else {
        // Summed in 64 bits: a count past the ints is refused below with the item that gives it.
        numStates = int(std::min<long long>((long long)numElectronStates + numHoleStates, INT_MAX));
    }
    // These texts name the input item behind each count, so that later messages can point to it.
    // The electron text names full_band_density when that option set the number.
    electronCountLocation = group.itemLocation(carrierKind == 0  ? "num_ev"
                                               : fullBandDensity ? "full_band_density"
                                                                 : "num_electrons",
                                               std::to_string(numElectronStates));
    holeCountLocation =
        group.itemLocation(carrierKind == 1 ? "num_ev" : "num_holes", std::to_string(numHoleStates));

    // A magnetic field or a spin-resolved run treats the two spins as separate components. One
    // component with degeneracy 2 becomes two with degeneracy 1, which keeps their product and so
    // avoids counting the spin twice. Clearing spinDegenerate records that this has happened.
    if (spinDegenerate && (global->magneticFieldGiven || spinResolved)) {
        componentCount *= 2;
        degeneracy /= 2;
        spinDegenerate = false;
    }

    if (bandCount == 1) {
        if (bandEdges)
            for (const auto& b : bandEdges->bands)
                if (b->type == bandType) {
                    // The first classical band of the same type wins. The pointer is borrowed from
                    // bandEdges, which must outlive this solver.
                    band = b.get();
                    break;
                }
        if (!band)
            fatalMessage("ERROR: Band structure incompatible with quantum solver "
                         "(QuantumSolver::QuantumSolver)!\nThe " +
                         group.groupLocation() +
                         " solves a band that the section 'classical' does not give.");
    } else if (bandEdges) {
        // The components take their offsets from the lowest conduction and the highest valence band edge
        // of the section "classical": without such a band the offset is the largest double.
        bool conduction = false, valence = false;
        for (const auto& b : bandEdges->bands)
            (b->carrier == 0 ? conduction : valence) = true;
        // A model with both carriers needs a conduction and a valence band; a single-carrier model
        // needs just its own.
        const bool electrons = carrierKind != 1, holes = carrierKind != 0;
        if ((electrons && !conduction) || (holes && !valence))
            fatalMessage("ERROR: The " + group.groupLocation() + " has " +
                         (electrons && !conduction ? "electron" : "hole") +
                         " components, but the section 'classical' gives no " +
                         (electrons && !conduction ? "conduction" : "valence") +
                         " band whose edges they could take (QuantumSolver::QuantumSolver)!");
    }

    const std::string bandName = bandTypeName(bandType);
    // The valley number is added only when the band has more than one valley, so names stay
    // distinct between the solvers of one model. In a region qw, valley 2 of such a band gets a
    // name ending in _2.
    name = band && band->nValleys > 1 ? formatString("%s_%s%i", regionName.c_str(), bandName.c_str(), valley)
                                      : formatString("%s_%s", regionName.c_str(), bandName.c_str());
    solveNote = "The eigen solve is that of quantum solver '" + name + "', with " +
                group.itemLocation("iterations", std::to_string(iterations)) + ".";
    // Plain probability is the default; setProbabilityFunction() can switch to the spin density
    // later.
    probabilityFunction = &QuantumSolver::getProbability;
    setDensityFunction();
    setDerivativeFunction();
    checkStateMemory(group);
}

// The arrays are released by hand, each only if it was ever filled, since many depend on the
// options. During the unwinding after a stop this is skipped, as an exception thrown then would
// terminate the program.
QuantumSolver::~QuantumSolver() noexcept(false) {
    if (unwindingAfterStop()) return;
    kSpline.clear();
    for (Array<double>* a :
         {&valenceEdge, &conductionEdge, &coordinates, &boxVolumes, &boxFactors, &densityVolume, &stateCharge,
          &stateSpin, &stateDosWeight, &quantumDos, &xcPotential, &kGridCoordinates, &fineCoordinates1,
          &fineCoordinates2, &energyGrid, &fineEnergies, &kDensity})
        if (a->hasData()) a->undefine();
    for (Array<int>* a : {&kMap, &cellInterpolated})
        if (a->hasData()) a->undefine();
}

// The states of every k point hold an eigenvector of the region's points and components per state (8 bytes
// a value at least) in one array. A count of states beyond the eigenvalues of the region's Hamiltonian, or
// whose eigenvectors no array can index or the memory hold, stops before anything is sized by it, with the
// item that gives it.
void QuantumSolver::checkStateMemory(const QuantumModelIn& group) const {
    // The number of rows of the Hamiltonian, which is also the number of values in one
    // eigenvector. It is formed in 64 bits because points times components can pass the range of
    // int.
    const long long order = (long long)subgrid->pointRange.size() * componentCount;
    // The points of a Dirichlet boundary are fixed: the eigenvalues of the region are those of its other
    // points, and a count beyond them ends in a run that finds fewer states than it asks for.
    const long long free = freePointCount(subgrid->boundary, subgrid->gridSize);
    const long long states = free * componentCount;
    // Worked out in double, so a product past the integer range is still compared correctly
    // instead of overflowing. With 100000 points and 8 components a state has 800000 values: 2684
    // states can be indexed by an int, 2685 cannot.
    const double elements = double(order) * numStates, bytes = 8 * elements;
    const bool indexable = elements <= double(INT_MAX);
    if (numStates <= states && indexable && canHold(bytes)) return;
    std::string item = "num_ev";
    int value = numStates;
    // With both carriers the message names the larger of the two counts, as that one contributes
    // most to the total.
    if (carrierKind == -1) {
        const bool electrons = numElectronStates >= numHoleStates;
        item = electrons ? (fullBandDensity ? "full_band_density" : "num_electrons") : "num_holes";
        value = electrons ? numElectronStates : numHoleStates;
    }
    // The causes are tested from the most basic to the most practical: too few eigenvalues, then
    // too many values for an index, then too little memory. If states equals order, no point is
    // held by a boundary, and the shorter wording is used.
    std::string reason;
    if (numStates > states)
        reason = states == order
                     ? formatString("more than the %lld eigenvalues of its Hamiltonian (points x components)",
                                    order)
                     : formatString("more than the %lld eigenvalues of its Hamiltonian (points x components, "
                                    "without the %lld points that its Dirichlet boundaries fix)",
                                    states, (long long)subgrid->pointRange.size() - free);
    else if (!indexable)
        reason = formatString("%.3E values, more than the %d an array can index", elements, INT_MAX);
    else
        reason = memoryExcess(bytes);
    // The search for the largest count that fits starts from the smaller of the eigenvalue and
    // index limits, so the suggested number satisfies all three conditions. The lower bound of 1
    // on order avoids a division by zero.
    const double perState = 8 * double(order);
    const double fits = double(
        largestFitting((long long)std::min(double(states), double(INT_MAX) / std::max(double(order), 1.0)),
                       [perState](long long n) { return double(n) * perState; }));
    fatalMessage("ERROR: Too many states: " + group.itemLocation(item, std::to_string(value)) +
                 " sizes the eigenvectors of quantum solver '" + name + "', " + std::to_string(numStates) +
                 " states of " + std::to_string(subgrid->pointRange.size()) + " points x " +
                 std::to_string(componentCount) + " components each: " + reason + "; at most " +
                 std::to_string((long long)std::floor(fits)) +
                 " states fit (QuantumSolver::checkStateMemory)!");
}

// The bytes of the region's matrix and of the eigensolver's vectors, measured on 8-band runs of 1D and 2D
// regions (2.9 and 3.5 kB a point for the matrix and its solver, 0.36 kB a point and state for the Arnoldi
// vectors), rounded up: 60 bytes a point per pair of components, 48 a point per component and state.
double QuantumSolver::multiBandBytes() const {
    // For 1000 points, 8 components and 20 states this gives 1000 * (3840 + 7680), about 11.5 MB.
    // The first term grows with the square of the components, the second with the number of
    // states.
    const double points = double(subgrid->pointRange.size());
    return points * (60.0 * componentCount * componentCount + 48.0 * componentCount * numStates);
}

void QuantumSolver::checkSolverMemory(const QuantumModelIn& group, const std::string& extent) const {
    // Solvers with one component are not estimated here; their eigenvectors were already checked
    // in the constructor.
    if (componentCount < 2) return;
    const double points = double(subgrid->pointRange.size());
    // The dense path applies only to eigensolver 1 in a model with both carriers. Other multi-band
    // solvers are judged by the sparse estimate.
    const bool dense = eigenMethod == 1 && carrierKind == -1;
    if (!dense) {
        // This estimate is proportional to the number of points, so bytes / points is a cost per
        // point that can be scaled to find how many points would fit.
        const double bytes = multiBandBytes();
        if (canHold(bytes)) return;
        fatalMessage(formatString("ERROR: Quantum solver '%s' of %.0f points x %d components and %d states "
                                  "takes about ",
                                  name.c_str(), points, componentCount, numStates) +
                     memoryExcess(bytes) +
                     formatString("; at most %lld points fit it; the points are those of ",
                                  largestFitting((long long)points,
                                                 [&](long long n) { return bytes / points * double(n); })) +
                     extent + " (QuantumSolver::checkSolverMemory)!");
    }
    // The full matrix of n rows, the eigenvectors of the states asked for and the solver's work space (a
    // few dozen vectors of n).
    auto bytes = [&](double n) { return 16 * n * (n + numStates + 64); };
    // The dense matrix grows with the square of the rows: 1000 points with 8 components are 8000
    // rows, and with 20 states about 1.03 GB.
    const double rows = points * componentCount;
    const double entries = rows * rows;
    if (entries <= double(INT_MAX) && canHold(bytes(rows))) return;
    // The matrix entries must be countable by an int, which limits the rows to 46340; with 8
    // components that is 5792 points. The memory may lower this further.
    const double fits =
        double(largestFitting((long long)std::floor(std::sqrt(double(INT_MAX)) / componentCount),
                              [&](long long n) { return bytes(double(n) * componentCount); }));
    const std::string reason =
        entries <= double(INT_MAX)
            ? memoryExcess(bytes(rows))
            : formatString("%.3E values, more than the %d an array can index", entries, INT_MAX);
    fatalMessage(formatString("ERROR: The dense eigensolver of quantum solver '%s' (%s) stores the "
                              "Hamiltonian of %.0f points x %d components as a full matrix of %.0f x %.0f "
                              "complex values: ",
                              name.c_str(), group.lapack.groupLocation().c_str(), points, componentCount,
                              rows, rows) +
                 reason + formatString("; at most %.0f points fit it; the points are those of ", fits) +
                 extent + " (QuantumSolver::checkSolverMemory)!");
}

// Makes the solver's arrays views of the region's, so that band edges refilled later are seen here
// without another call. The region keeps ownership. Optional arrays are linked only when they hold
// data.
void QuantumSolver::viewRegionArrays(Array<double>& coords, Array<double>& volumes, Array<double>& factors,
                                     Array<double>& density, Array<double>& conduction,
                                     Array<double>& valence) {
    coordinates.pointsTo(coords);
    boxVolumes.pointsTo(volumes);
    boxFactors.pointsTo(factors);
    if (density.hasData()) densityVolume.pointsTo(density);
    if (conduction.hasData()) conductionEdge.pointsTo(conduction);
    if (valence.hasData()) valenceEdge.pointsTo(valence);
    // Without states there is nothing to store per state, and the allocations below would have an
    // empty range.
    if (numStates < 1) return;
    // The per-state arrays run from 1 to numStates and start at zero. Releasing an earlier
    // allocation first allows the method to be called again.
    for (Array<double>* a : {&stateDosWeight, &stateCharge, &stateSpin}) {
        if (a->hasData()) a->undefine();
        a->allocate(1, numStates);
        std::fill(a->data(), a->data() + a->size(), 0.0);
    }
}

// Builds the rotation in two steps: the subgrid axes combined with the global rotation, then that
// result combined with the valley's axes. The second step reads what the first wrote, so their
// order cannot be changed.
void QuantumSolver::computeRotation() {
    rotateVectors(rotation, subgrid->axes, global->rotation);
    // valleyIndex counts from 1 while valleyAxes is indexed from 0. Without a classical band, or
    // with an index outside the list, the valley step is left out and the first rotation stands.
    if (band && band->nValleys > 0 && valleyIndex >= 1 && valleyIndex <= int(band->valleyAxes.size())) {
        double valley[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                valley[i][j] = band->valleyAxes[std::size_t(valleyIndex - 1)][std::size_t(i)][std::size_t(j)];
        rotateVectors(rotation, rotation, valley);
    }
}

// Stores the reference energies that selectState() and stateDensity() use to tell electrons from
// holes; QuantumRegion::solve() sets them before each solve.
void QuantumSolver::setEnergyOffsets(double conductionMinimum, double valenceMaximum) {
    conductionOffset = conductionMinimum;
    valenceOffset = valenceMaximum;
}

// Selects what getProbabilityDensity() accumulates. Kinds other than 0 and 1 stop the run and
// leave the earlier choice in place.
void QuantumSolver::setProbabilityFunction(int kind) {
    if (kind == 0) {
        probabilityFunction = &QuantumSolver::getProbability;
    } else if (kind == 1) {
        probabilityFunction = &QuantumSolver::getSpinDensity;
    } else {
        fatalMessage("ERROR: Unknown probability function (QuantumSolver::setProbabilityFunction)!");
    }
}

// Makes a state current by recording its index, its energy at the first k point and its sign,
// which is -1 for electrons and 1 for holes.
void QuantumSolver::selectState(int state) {
    currentState = state;
    stateEnergy = getEigenvalue(state, 0);
    stateSign = 0;
    if (carrierKind == 0) {
        stateSign = -1;
    } else if (carrierKind == 1) {
        stateSign = 1;
    } else {
        // States of a mixed model are sorted by energy. With Ec = 1 and Ev = 0, a state at 1.2 is
        // an electron and one at 0.5 counts as a hole, because the test against Ec comes first.
        const double Ec = conductionOffset, Ev = valenceOffset;
        // Where the bands overlap the shifts move both limits, and a state between them can belong
        // to neither. With Ec = 0, Ev = 0.1 and no shifts, a state at 0.05 keeps sign 0.
        const bool noGap = Ec < Ev;
        const double sc = noGap ? shiftMinCB : 0, sv = noGap ? shiftMaxVB : 0;
        if (stateEnergy < Ec + sc || fullBandDensity) {
            stateSign = 1;
        } else if (stateEnergy > Ev + sv) {
            stateSign = -1;
        }
    }
    // A subgrid of reduced dimension keeps the single k point of its set-up, without a k grid.
    if (kCount > 1 && kMap.hasData()) prepareStateInterpolation();
}

namespace {

// Calls body(x, y, z) for every subgrid point in the subgrid's own axis order, its first axis fastest, with
// the indices of the point range: the loop variable of axis d goes to position perm[d].
template <class F> void forSubgridAxes(const Subgrid& subgrid, F&& body) {
    const int* n = subgrid.gridSize;
    const int* perm = subgrid.axisMap;
    int loop[3], p[3];
    for (loop[2] = 1; loop[2] <= n[2]; ++loop[2])
        for (loop[1] = 1; loop[1] <= n[1]; ++loop[1])
            for (loop[0] = 1; loop[0] <= n[0]; ++loop[0]) {
                // With the axis map {1, 2, 0}, the loop values {7, 1, 1} become the point (1, 7,
                // 1).
                for (int d = 0; d < 3; ++d)
                    p[perm[d]] = loop[d];
                body(p[0], p[1], p[2]);
            }
}

} // namespace

// Copies all components of one state at one k point into an array that the caller has already
// sized for the point range and components.
void QuantumSolver::getWavefunction(Array<complex8>& out, int state, int k) const {
    forSubgridAxes(*subgrid, [&](int x, int y, int z) {
        for (int c = 1; c <= componentCount; ++c)
            out(x, y, z, c) = getAmplitude(x, y, z, c, state, k);
    });
}

// Fills the array with the quantity chosen by setProbabilityFunction(), so the result can be a
// spin density rather than a probability.
void QuantumSolver::getProbabilityDensity(Array<double>& out, int state, int k) const {
    // The loop adds to the array, so values left from an earlier use must be cleared first.
    std::fill(out.data(), out.data() + out.size(), 0.0);
    const QuantumSolver& self = *this;
    const Probability f = probabilityFunction;
    forSubgridAxes(*subgrid, [&](int x, int y, int z) { out(x, y, z) += (self.*f)(x, y, z, state, k); });
}

// Sums the occupied probability of one state over the region, using eigenvalues and eigenvectors
// passed in rather than the solver's stored state. It applies the same electron and hole limits as
// selectState(), and a state that falls in neither class contributes 0.
double QuantumSolver::stateDensity(const Array<double>& eigenvalues, const Array<complex8>& eigenvectors,
                                   int state, const Array<double>& electronFermi,
                                   const Array<double>& holeFermi) const {
    const double E = eigenvalues(state);
    const double Ec = conductionOffset, Ev = valenceOffset;
    const bool noGap = Ec < Ev;
    const double sc = noGap ? shiftMinCB : 0, sv = noGap ? shiftMaxVB : 0;
    double sign = 0;
    if (E < Ec + sc || fullBandDensity) {
        sign = 1;
    } else if (E > Ev + sv) {
        sign = -1;
    }
    if (sign == 0) return 0;
    // Electrons and holes each have their own Fermi level, given per grid point, so the occupation
    // varies across the region.
    const Array<double>& fermi = sign < 0 ? electronFermi : holeFermi;
    // The eigenvectors are (point range, components, states): one block of points per component and state.
    const int points = eigenvectors.extent(1) * eigenvectors.extent(2) * eigenvectors.extent(3);
    const int components = eigenvectors.extent(4);
    // Jumps straight to the state's block: with 100 points, 8 components and states counted from
    // 1, state 3 starts at value 1600. The product is formed in ptrdiff_t, since it can exceed an
    // int.
    const complex8* vector =
        eigenvectors.data() + std::ptrdiff_t(points) * components * (state - eigenvectors.lower(5));
    double sum = 0;
    for (int p = 0; p < points; ++p) {
        double P = 0;
        for (int c = 0; c < components; ++c)
            P += std::norm(vector[p + std::ptrdiff_t(c) * points]);
        // Box factors and Fermi levels are read by the same linear index as the eigenvector, so
        // all of them must share one point order.
        const double b = boxFactors[p];
        // The sign turns the argument round: beta * (E - F) for electrons and beta * (F - E) for
        // holes, with F the local Fermi level.
        sum += P / (b * b) * fermiFunction(sign * beta * (fermi[p] - E));
    }
    return sum;
}

// Weights each converged state by the local density of states, summed over the region with its
// probability.
void QuantumSolver::calcStateDosWeights() {
    // Applies only to a classical band solved at a single k point, on a subgrid of unchanged
    // dimension in a simulation below three dimensions. In other cases the weights are left as
    // they are.
    if (kPoints.size() != 1 || !band || subgrid->dimensionChanged || global->nDim == 3) return;
    if (!quantumDos.hasData() || nConverged.empty()) return;
    const int* n = subgrid->gridSize;
    // States count from 1, k points from 0. States that did not converge are passed over, so their
    // weights keep the zero given at allocation unless set before.
    for (int s = 1; s <= std::min(nConverged[0], numStates); ++s) {
        double weight = 0;
        for (int z = 1; z <= n[2]; ++z)
            for (int y = 1; y <= n[1]; ++y)
                for (int x = 1; x <= n[0]; ++x) {
                    const double b = boxFactors(x, y, z);
                    // Calls getProbability() directly instead of the selectable function, so a
                    // switch to spin density does not alter the weights.
                    weight += getProbability(x, y, z, s, 0) / (b * b) * quantumDos(x, y, z);
                }
        stateDosWeight(s) = weight;
    }
}

} // namespace semquill
