#include "physics/currents.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/currents_in.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "physics/band_edges.hpp"
#include "physics/classical_density.hpp"
#include "physics/contacts.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/poisson.hpp"
#include "physics/structure.hpp"

namespace semquill {

namespace {

void zero(Array<double>& a) {
    std::fill(a.data(), a.data() + a.size(), 0.0);
}

// a as per-point storage of points, allocated again only for another size.
void fitToPoints(Array<double>& a, const ArrayDefinition& points) {
    if (a.hasData() && a.size() == points.size()) return;
    if (a.hasData()) a.undefine();
    a.allocate(points);
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The point count of a periodic direction of the grid (0 for the others): a corner beyond it wraps to 1.
void periodicPointCounts(const Grid& grid, int nDim, int counts[3]) {
    for (int d = 0; d < 3; ++d)
        counts[d] = d < nDim && grid[d].periodic ? grid[d].pointCount() : 0;
}

// Corner b of cell (x, y, z) into q, a corner beyond a periodic direction's last point wrapped to its first.
void cellCorner(const CornerTable& t, int b, int x, int y, int z, int q[3]) {
    const int* o = t.offset[b - 1];
    q[0] = x + o[0];
    q[1] = y + o[1];
    q[2] = z + o[2];
    if (t.wraps)
        for (int d = 0; d < 3; ++d)
            if (t.wrap[d] > 0 && q[d] > t.wrap[d]) q[d] = (q[d] - 1) % t.wrap[d] + 1;
}

// The values along x of an array of a one-dimensional device (y and z at their index 1, other indices
// fixed), read and written by x from first to last: the caller passes the element at x = first, and the
// x index must run fastest in the storage. The checked build stops on an index outside first..last.
template <class T> class AlongX {
  public:
    AlongX(T& atFirst, int first, int last) : first_element_(&atFirst), first_(first), last_(last) {}
    T& operator()(int x) const {
#ifdef SQ3_BOUNDS_CHECK
        if (x < first_ || x > last_)
            fatalMessage("AlongX: index " + std::to_string(x) + " outside " + std::to_string(first_) + ".." +
                         std::to_string(last_));
#endif
        return first_element_[x - first_];
    }

  private:
    T* first_element_;
    int first_, last_;
};

// A per-point (1..nx) or per-cell (0..nx) array of a one-dimensional device along x.
template <class T> AlongX<const T> pointsAlongX(const Array<T>& a, int nx) {
    return {a(1, 1, 1), 1, nx};
}
template <class T> AlongX<const T> cellsAlongX(const Array<T>& a, int nx) {
    return {a(0, 1, 1), 0, nx};
}

} // namespace

CornerTable::CornerTable(const Global& g, const Grid& grid) : count(g.nCenterNeighbors) {
    periodicPointCounts(grid, g.nDim, wrap);
    wraps = wrap[0] > 0 || wrap[1] > 0 || wrap[2] > 0;
    for (int b = 1; b <= count; ++b)
        for (int d = 0; d < 3; ++d)
            offset[b - 1][d] = g.cellCorners(d + 1, b);
}

struct Currents::LineConductance {
    AlongX<const double> density, invBoxVol, mobility;
    int corner[2];
    // 1 / the corner count, a power of two: the product is the quotient bit for bit.
    double inverseCount;
    double floor;
    double operator()(int x) const {
        double sum = 0;
        for (int c : corner)
            sum += density(x + c) * invBoxVol(x + c);
        return std::max(floor, sum * inverseCount) * mobility(x);
    }
};

bool Currents::alongX() const {
    return global->nDim == 1 && global->boundary[0] != BOUNDARY_PERIODIC;
}

Currents::Currents(Global* g, Contacts* contacts, ClassicalDensity* density)
    : global(g), deviceContacts(contacts), classicalDensity(density) {}

Currents::~Currents() noexcept(false) {
    fermiElectrons.undefine();
    fermiHoles.undefine();
    currentElectrons.undefine();
    currentHoles.undefine();
    fermiDiscretization.reset();
    fermiMatGrid.undefine();
    rhs.undefine();
    mobilityElectrons.undefine();
    mobilityHoles.undefine();
    recombinationTotal.undefine();
    recombination.undefine();
    generation.undefine();
    fermiDirichletGrid.undefine();
    fermiDirichletValues.undefine();
    for (auto* all : {&seen_.levels[0], &seen_.levels[1], &corrections_[0], &corrections_[1], &residuals_[0],
                      &residuals_[1]})
        for (auto& a : *all)
            if (a->hasData()) a->undefine();
    for (Array<double>* a : {&shiftedValues_, &shiftedCoupling_, &solvedRhs_[0], &solvedRhs_[1],
                             &floorValues_, &floorTerms_, &floorChange_})
        if (a->hasData()) a->undefine();
    for (KeptConductance& k : keptConductance)
        for (Array<double>* a : {&k.value, &k.density, &k.mobility})
            if (a->hasData()) a->undefine();
    if (unwindingAfterStop()) return;
    const struct {
        const Timer& timer;
        const char* label;
    } report[] = {{totalTimer, "Total Current Solver Time: "},
                  {discretizationTimer, "  -  current discretization time: "},
                  {mobilityTimer, "  -  mobility and recombination calculation time: "},
                  {solverTimer, "  -  current linear solver time: "}};
    for (const auto& r : report)
        if (r.timer.elapsed() > 0) r.timer.print(r.label);
}

void Currents::setup(const CurrentsIn& section) {
    debuglevel = section.debuglevel;
    mobilityModel = section.mobility_model;
    recombinationModels = section.recombination_model.getModels();
    generationRate = section.generation_rate;
    const LinearSolverIn& solver = section.linear_solver;
    solverIterations = solver.iterations;
    const int dim = global->nDim;
    absAccuracy = dim == 1   ? solver.abs_accuracy_1d
                  : dim == 2 ? solver.abs_accuracy_2d
                             : solver.abs_accuracy_3d;
    dkrValue = solver.dkr_value;
    useCscg = solver.use_cscg;
    insulatorBandgap = section.insulator_bandgap;
    minimumDensity = section.minimum_density;
    currentOutput.assign(section.output_currents);
    fermiOutput.assign(section.output_fermi_levels);
    mobilityOutput.assign(section.output_mobilities);
    recombinationOutput.assign(section.output_recombination);
    const ArrayDefinition& points = global->pointRange;
    fermiElectrons.allocate(points);
    fermiHoles.allocate(points);
    fermiDirichletGrid.allocate(points);
    fermiDirichletValues.allocate(points);
    zero(fermiElectrons);
    zero(fermiHoles);
    zero(fermiDirichletValues);
    std::fill(fermiDirichletGrid.data(), fermiDirichletGrid.data() + fermiDirichletGrid.size(), 1);
}

void Currents::makeDiscretization() {
    const Global& g = *global;
    // The discretization views the grid it was made for and keeps its matrix structure between solves.
    if (fermiDiscretization && (fermiDiscretization->simGrid.data() != g.simGrid.data() ||
                                fermiDiscretization->gridVol.data() != g.gridVol.data()))
        dropDiscretization();
    if (!fermiDiscretization) {
        fermiDiscretization = std::make_unique<Poisson>(g.nDim, g.gridSize, g.boundary, true);
        fermiDiscretization->gridVol.pointsTo(global->gridVol);
        fermiDiscretization->setCoefficients();
    }
    bool fresh = false;
    if (!fermiMatGrid.hasData()) {
        if (fermiDiscretization->nMatParam <= 0)
            fatalMessage("allocMatGrid(): number of material parameters has not been set");
        Poisson::allocMatArray(fermiMatGrid, g.nDim, g.gridSize, fermiDiscretization->nMatParam, true);
        fresh = true;
    }
    // Along x every user of the grid writes the one parameter of the same cells, the inner ones, and the
    // discretization copies no border cells (the direction is not periodic): the entries that the zeroing
    // of the new grid set stay zero.
    if (fresh || !alongX()) zero(fermiMatGrid);
}

void Currents::dropDiscretization() {
    // The discretization views the material grid, so it goes first.
    fermiDiscretization.reset();
    fermiMatGrid.undefine();
    rhs.undefine();
}

void Currents::initFermiLevels(const BandEdges& bandEdges) {
    out::line("Initialize Fermi levels...");
    AutoTimer timer("Fermi level initialization time: ");
    const Global& g = *global;
    makeDiscretization();
    forInnerCells(g, [&](int x, int y, int z) {
        double ev = -std::numeric_limits<double>::max(), ec = std::numeric_limits<double>::max();
        for (const auto& band : bandEdges.bands)
            for (int v = 1; v <= band->nValleys; ++v) {
                const double e = band->edge(v, x, y, z);
                if (band->carrier == 0)
                    ec = std::min(ec, e);
                else
                    ev = std::max(ev, e);
            }
        const double t = std::clamp((ev - ec) / insulatorBandgap, -650.0, 650.0);
        const double sigma[3][3] = {{std::exp(t), 0, 0}, {0, std::exp(t), 0}, {0, 0, std::exp(t)}};
        fermiDiscretization->setMaterialTensor(fermiMatGrid, sigma, x, y, z);
    });
    fermiDiscretization->initialize(global->simGrid, fermiMatGrid, fermiDirichletGrid, fermiDirichletValues);
    if (!rhs.hasData()) rhs.allocate(g.pointRange);
    const Array<double>& coupling = fermiDiscretization->dirichletRhs;
    for (int j = 0; j < rhs.size(); ++j) {
        fermiElectrons[j] = -Units::e * fermiDirichletValues[j];
        rhs[j] = -Units::e * ((1 - fermiDirichletGrid[j]) * fermiDirichletValues[j] + coupling[j]);
    }
    fermiDiscretization->solveOperator(fermiElectrons, rhs, useCscg ? 1 : 0, 0.0, absAccuracy,
                                       solverIterations, debuglevel, true, true, dkrValue);
    fermiHoles = fermiElectrons;
    dropDiscretization();
}

bool Currents::counts(int x, int y, int z) const {
    return global->gridVol(x, y, z) != 0 && !(deviceContacts->contactKind(x, y, z) & FixedFermiLevel);
}

double Currents::cornerMean(const Array<double>& boxIntegrals, int x, int y, int z,
                            const CornerTable& corners) const {
    const Global& g = *global;
    double sum = 0;
    for (int b = 1; b <= corners.count; ++b) {
        int q[3];
        cellCorner(corners, b, x, y, z, q);
        sum += boxIntegrals(q[0], q[1], q[2]) * g.invBoxVol(q[0], q[1], q[2]);
    }
    return sum / corners.count;
}

void Currents::calcMobility(const Database& database, const Structure& structure, const Grid& grid) {
    mobilityTimer.start();
    const Global& g = *global;
    // Every call writes the same cells (the inner cells, then the boundary cells from them), and nothing
    // else writes into these arrays: the other cells keep the zeros of the first call.
    for (Array<double>* a : {&mobilityElectrons, &mobilityHoles}) {
        if (a->hasData()) continue;
        a->allocate(g.cellRange);
        zero(*a);
    }
    const ClassicalDensity& cd = *classicalDensity;
    const CornerTable corners(g, grid);
    // The constant model does not depend on the dopant density: a cell of the same material and alloy
    // content as the cell before it takes that cell's mobilities.
    const bool constant = mobilityModel == 1;
    // Nor do its mobilities change while the materials, alloy contents, database and temperature stay as
    // they were and the arrays hold what the last call wrote: then they are left as they are. Every
    // comparison runs, so that every copy is brought up to date.
    KeptMobility& k = keptMobility_;
    if (constant && k.database != nullptr && inFixedScope(mobilityScope_)) {
        mobilityTimer.stop();
        return;
    }
    if (constant) {
        bool same = sameCellsAsKept(structure.materialIndex, g.nDim, g.nPoints, k.material);
        same = sameCellsAsKept(structure.alloy, g.nDim, g.nPoints, k.alloy) && same;
        same = sameCellsAsKept(mobilityElectrons, g.nDim, g.nPoints, k.electrons) && same;
        same = sameCellsAsKept(mobilityHoles, g.nDim, g.nPoints, k.holes) && same;
        same = same && k.database == &database && sameBits(k.temperature, g.temperature) &&
               sameBits(k.minimumDensity, minimumDensity);
        if (same) {
            mobilityScope_ = fixedScope_;
            mobilityTimer.stop();
            return;
        }
    }
    k.database = nullptr;
    int previousMaterial = -1;
    double previousAlloy[3] = {0, 0, 0}, previous[2] = {0, 0};
    const auto mobilities = [&](int x, int y, int z, int material, double& electron, double& hole) {
        const double a1 = structure.alloy(1, x, y, z), a2 = structure.alloy(2, x, y, z),
                     a3 = structure.alloy(3, x, y, z);
        const bool sameCell = material == previousMaterial && sameBits(a1, previousAlloy[0]) &&
                              sameBits(a2, previousAlloy[1]) && sameBits(a3, previousAlloy[2]);
        if (constant && sameCell) {
            electron = previous[0];
            hole = previous[1];
            return;
        }
        const MaterialDb& m = *database.materials[std::size_t(material)];
        const double N =
            constant ? minimumDensity
                     : std::max(minimumDensity, cornerMean(cd.ionizedDonors, x, y, z, corners) +
                                                    cornerMean(cd.ionizedAcceptors, x, y, z, corners));
        if (!sameCell)
            for (int carrier = 0; carrier < 2; ++carrier)
                m.checkMobilityScale(mobilityModel, carrier, a1, a2, a3, "Currents::calcMobility");
        previous[0] = electron = m.mobility(mobilityModel, 0, g.temperature, N, a1, a2, a3);
        previous[1] = hole = m.mobility(mobilityModel, 1, g.temperature, N, a1, a2, a3);
        if (!std::isfinite(electron) || !std::isfinite(hole)) {
            m.checkMobilityIsFinite(electron, mobilityModel, 0, g.temperature, N, a1, a2, a3,
                                    g.temperatureLocation, "Currents::calcMobility");
            m.checkMobilityIsFinite(hole, mobilityModel, 1, g.temperature, N, a1, a2, a3,
                                    g.temperatureLocation, "Currents::calcMobility");
        }
        previousMaterial = material;
        previousAlloy[0] = a1;
        previousAlloy[1] = a2;
        previousAlloy[2] = a3;
    };
    if (alongX()) {
        const int nx = g.nPoints[0];
        const AlongX<const int> material = cellsAlongX(structure.materialIndex, nx);
        const AlongX<double> electron(mobilityElectrons(0, 1, 1), 0, nx), hole(mobilityHoles(0, 1, 1), 0, nx);
        for (int x = 1; x <= g.cellLimit[0] - 1; ++x)
            mobilities(x, 1, 1, material(x), electron(x), hole(x));
    } else {
        forInnerCells(g, [&](int x, int y, int z) {
            mobilities(x, y, z, structure.materialIndex(x, y, z), mobilityElectrons(x, y, z),
                       mobilityHoles(x, y, z));
        });
    }
    setBoundaryPoints(mobilityElectrons, g.boundary, g.nDim, g.gridSize);
    setBoundaryPoints(mobilityHoles, g.boundary, g.nDim, g.gridSize);
    if (constant) {
        sameCellsAsKept(mobilityElectrons, g.nDim, g.nPoints, k.electrons);
        sameCellsAsKept(mobilityHoles, g.nDim, g.nPoints, k.holes);
        k.database = &database;
        k.temperature = g.temperature;
        k.minimumDensity = minimumDensity;
        mobilityScope_ = fixedScope_;
    }
    mobilityTimer.stop();
}

// What the recombination of every point takes from its cells and their materials, which do not change
// from one solve to the next: per point the volumes of its cells that take part and per distinct material
// of these cells (material, alloy content and intrinsic density as the cell before it) one item with its
// intrinsic density and SRH lifetimes. Made again whenever an input differs bit for bit from the copies kept
// with it: volumes, contact kinds, materials, alloy contents, intrinsic densities, the database and the
// models.
struct Currents::RatePlan {
    std::vector<double> volume, alloy, intrinsic;
    std::vector<int> kind, material;
    const Database* database = nullptr;
    int models = -1;
    // Per point (storage order) its first cell and first item; per cell its volume and item.
    std::vector<int> firstCell, firstItem, cellItem;
    std::vector<double> cellVolume;
    // Per item its material, alloy content, intrinsic density and lifetimes.
    std::vector<const MaterialDb*> itemMaterial;
    std::vector<std::array<double, 3>> itemAlloy;
    std::vector<double> itemIntrinsic;
    std::vector<MaterialDb::SrhParameters> itemLifetimes;
    // Per item the point it belongs to (storage order).
    std::vector<int> itemPoint;
    // Work space of calcRecombination, sized with the plan: per point its floored densities n, p and N
    // and the excess of its own n p over their equilibrium product, per item its three rates.
    std::vector<double> floorN, floorP, floorDopants, excess;
    std::vector<std::array<double, 3>> itemRates;
    // With SRH alone: per item its lifetimes and their floored reference densities side by side, and its
    // rate; itemsArePoints when every point has exactly one item, item i of point i.
    std::vector<double> itemTauN, itemReferenceN, itemTauP, itemReferenceP, itemSrh;
    bool itemsArePoints = false;
};

namespace {

// MaterialDb::recombinationSrh of n items with the floored densities of their points, the operations in
// the same order with the branches as selections, so that the loop runs without a branch per item: point
// j = item i where point is null, else point[i]. The excess is the point's own (lit) or less ni^2.
void srhRates(std::size_t n, const int* point, const double* __restrict dopants, const double* __restrict fn,
              const double* __restrict fp, const double* __restrict excess, const double* __restrict ni,
              const double* __restrict tauN, const double* __restrict referenceN,
              const double* __restrict tauP, const double* __restrict referenceP, bool lit,
              double* __restrict rate) {
    // The quotient is formed for every item and then selected: what it is where the denominator is at most
    // 1e-40 does not matter.
    const auto one = [&](std::size_t i, std::size_t j, bool own) {
        const double N = dopants[j];
        const double e = own ? excess[j] : excess[j] - ni[i] * ni[i];
        const double tn = tauN[i] / (1 + N / referenceN[i]);
        const double tp = tauP[i] / (1 + N / referenceP[i]);
        const double den = tp * (fn[j] + ni[i]) + tn * (fp[j] + ni[i]);
        const double q = e / den;
        const double r = den > 1e-40 ? q : 0.0;
        rate[i] = r < 0 ? 0.0 : r;
    };
    for (const bool own : {false, true}) {
        if (own != lit) continue;
        if (point == nullptr)
            for (std::size_t i = 0; i < n; ++i)
                one(i, i, own);
        else
            for (std::size_t i = 0; i < n; ++i)
                one(i, std::size_t(point[i]), own);
    }
}

} // namespace

void Currents::planRecombination(const Database& database, const Structure& structure) {
    const Global& g = *global;
    const ClassicalDensity& cd = *classicalDensity;
    if (!ratePlan_) ratePlan_ = std::make_unique<RatePlan>();
    RatePlan& plan = *ratePlan_;
    if (plan.database == &database && inFixedScope(planScope_)) return;
    planScope_ = fixedScope_;
    // Every comparison runs, so that every copy is brought up to date.
    bool same = sameCellsAsKept(g.gridVol, g.nDim, g.nPoints, plan.volume);
    same = sameCellsAsKept(deviceContacts->contactKind, g.nDim, g.nPoints, plan.kind) && same;
    same = sameCellsAsKept(structure.materialIndex, g.nDim, g.nPoints, plan.material) && same;
    same = sameCellsAsKept(structure.alloy, g.nDim, g.nPoints, plan.alloy) && same;
    same = sameCellsAsKept(cd.intrinsicDensity, g.nDim, g.nPoints, plan.intrinsic) && same;
    if (same && plan.database == &database && plan.models == recombinationModels) return;
    plan.database = &database;
    plan.models = recombinationModels;
    for (std::vector<int>* v : {&plan.firstCell, &plan.firstItem, &plan.cellItem, &plan.itemPoint})
        v->clear();
    plan.cellVolume.clear();
    plan.itemMaterial.clear();
    plan.itemAlloy.clear();
    plan.itemIntrinsic.clear();
    plan.itemLifetimes.clear();
    // The SRH lifetimes depend on the material and alloy content only: kept from the cell that last had
    // this material and content.
    int srhMaterial = -1;
    double srhAlloy[3] = {0, 0, 0};
    MaterialDb::SrhParameters lifetimes;
    forPoints(g, [&](int x, int y, int z) {
        plan.firstCell.push_back(int(plan.cellItem.size()));
        plan.firstItem.push_back(int(plan.itemIntrinsic.size()));
        // A cell of the same material, alloy content and intrinsic density as the cell before it has the
        // same rates.
        int previousMaterial = -1;
        double previousKey[4] = {0, 0, 0, 0};
        for (int b = 1; b <= g.nCenterNeighbors; ++b) {
            const int cx = x + g.centerNeighbors(1, b), cy = y + g.centerNeighbors(2, b),
                      cz = z + g.centerNeighbors(3, b);
            if (!counts(cx, cy, cz)) continue;
            const int material = structure.materialIndex(cx, cy, cz);
            const double a1 = structure.alloy(1, cx, cy, cz), a2 = structure.alloy(2, cx, cy, cz),
                         a3 = structure.alloy(3, cx, cy, cz);
            const double ni = cd.intrinsicDensity(cx, cy, cz);
            const double key[4] = {a1, a2, a3, ni};
            if (material != previousMaterial || !sameBits(key[0], previousKey[0]) ||
                !sameBits(key[1], previousKey[1]) || !sameBits(key[2], previousKey[2]) ||
                !sameBits(key[3], previousKey[3])) {
                const MaterialDb& m = *database.materials[std::size_t(material)];
                if (recombinationModels & 1) {
                    if (material != srhMaterial || !sameBits(a1, srhAlloy[0]) || !sameBits(a2, srhAlloy[1]) ||
                        !sameBits(a3, srhAlloy[2])) {
                        lifetimes = m.srhParameters(a1, a2, a3);
                        m.checkSrhLifetimes(lifetimes, a1, a2, a3, "Currents::planRecombination");
                        srhMaterial = material;
                        srhAlloy[0] = a1;
                        srhAlloy[1] = a2;
                        srhAlloy[2] = a3;
                    }
                }
                plan.itemMaterial.push_back(&m);
                plan.itemAlloy.push_back({a1, a2, a3});
                plan.itemIntrinsic.push_back(ni);
                plan.itemLifetimes.push_back(lifetimes);
                plan.itemPoint.push_back(int(plan.firstCell.size()) - 1);
                previousMaterial = material;
                std::copy(key, key + 4, previousKey);
            }
            plan.cellItem.push_back(int(plan.itemIntrinsic.size()) - 1);
            plan.cellVolume.push_back(g.gridVol(cx, cy, cz));
        }
    });
    plan.firstCell.push_back(int(plan.cellItem.size()));
    plan.firstItem.push_back(int(plan.itemIntrinsic.size()));
    const std::size_t points = plan.firstCell.size() - 1;
    for (std::vector<double>* v : {&plan.floorN, &plan.floorP, &plan.floorDopants, &plan.excess})
        v->resize(points);
    plan.itemRates.assign(plan.itemIntrinsic.size(), {0, 0, 0});
    // MaterialDb::recombinationSrh floors the reference densities the same way.
    const double floor = 1e-40 / Units::cm3;
    const auto reference = [floor](double value) { return value > floor ? value : floor; };
    for (std::vector<double>* v :
         {&plan.itemTauN, &plan.itemReferenceN, &plan.itemTauP, &plan.itemReferenceP, &plan.itemSrh})
        v->clear();
    for (const MaterialDb::SrhParameters& t : plan.itemLifetimes) {
        plan.itemTauN.push_back(t.tauN);
        plan.itemReferenceN.push_back(reference(t.nrefN));
        plan.itemTauP.push_back(t.tauP);
        plan.itemReferenceP.push_back(reference(t.nrefP));
    }
    plan.itemSrh.resize(plan.itemLifetimes.size());
    plan.itemsArePoints = plan.itemPoint.size() == points;
    for (std::size_t i = 0; i < plan.itemPoint.size() && plan.itemsArePoints; ++i)
        plan.itemsArePoints = plan.itemPoint[i] == int(i);
}

void Currents::calcRecombination(const Database& database, const Structure& structure) {
    mobilityTimer.start();
    const Global& g = *global;
    if (!recombination.hasData()) recombination.allocate(g.pointRange, 0, 3);
    recombinationTotal.undefine();
    recombinationTotal.pointsTo(recombination, 0);
    // With a model every point's four components are written below.
    if (recombinationModels == 0) {
        zero(recombination);
        mobilityTimer.stop();
        return;
    }
    planRecombination(database, structure);
    RatePlan& plan = *ratePlan_;
    const ClassicalDensity& cd = *classicalDensity;
    const int points = g.pointRange.size();
    for (const Array<double>* a :
         {&g.invBoxVol, &cd.electronDensity, &cd.holeDensity, &cd.ionizedAcceptors, &cd.ionizedDonors})
        if (a->size() != points)
            fatalMessage("Currents::calcRecombination(): a point array has the wrong size");
    const int models = recombinationModels;
    // The driving excess of a point is its own n p less n_i^2 of each of its cells. With Fermi-Dirac
    // statistics the densities of a doped region lie below n_i^2 at equilibrium (silicon at 1e16 cm^-3 by
    // 1.3e-4 of it), so that excess is cut to 0 until n p has risen by that much: a weak light's excess
    // would not recombine at all. Under a generation the excess is therefore n p less the product the
    // point's densities have at equal levels, n p exp(-(F_n - F_p) / kT), which is n_i^2 with Boltzmann
    // statistics and 0 at equilibrium with any. Without one the specified n p - n_i^2 stays: the two differ
    // only where n p lies within that deficit of n_i^2, at the lowest forward biases (in the silicon diode
    // of the examples by 1.2e-5 of the current at 25 mV, less above). The exponent is held where its
    // exponential stays finite, since n p may be 0.
    const bool lit = solvedPointGenerates();
    if (lit && (fermiElectrons.size() != points || fermiHoles.size() != points))
        fatalMessage("Currents::calcRecombination(): the quasi-Fermi levels have the wrong size");
    const double kT = Units::kB * g.temperature;
    // Three passes, so that the divisions of the rates do not wait for one another: the point densities,
    // the rates of every item, and per point the sum of its cells' rates times their volumes.
    for (int j = 0; j < points; ++j) {
        // The floor keeps the rates' coefficients finite where a carrier all but vanishes; the excess comes
        // from the point's own densities, so equilibrium does not recombine.
        const double inv = g.invBoxVol[j];
        const double nOwn = cd.electronDensity[j] * inv, pOwn = cd.holeDensity[j] * inv;
        if (lit) {
            const double split = std::max(-700.0, (fermiElectrons[j] - fermiHoles[j]) / kT);
            plan.excess[std::size_t(j)] = -(nOwn * pOwn) * std::expm1(-split);
        } else {
            plan.excess[std::size_t(j)] = nOwn * pOwn;
        }
        plan.floorN[std::size_t(j)] = std::max(minimumDensity, nOwn);
        plan.floorP[std::size_t(j)] = std::max(minimumDensity, pOwn);
        plan.floorDopants[std::size_t(j)] =
            std::max(minimumDensity, (cd.ionizedAcceptors[j] + cd.ionizedDonors[j]) * inv);
    }
    const std::size_t items = plan.itemIntrinsic.size();
    if (models == 1) {
        // SRH alone: the rates in one loop without branches, then per point the sum over its cells.
        srhRates(items, plan.itemsArePoints ? nullptr : plan.itemPoint.data(), plan.floorDopants.data(),
                 plan.floorN.data(), plan.floorP.data(), plan.excess.data(), plan.itemIntrinsic.data(),
                 plan.itemTauN.data(), plan.itemReferenceN.data(), plan.itemTauP.data(),
                 plan.itemReferenceP.data(), lit, plan.itemSrh.data());
        for (int j = 0; j < points; ++j) {
            double srh = 0;
            for (int c = plan.firstCell[std::size_t(j)]; c < plan.firstCell[std::size_t(j) + 1]; ++c)
                srh += plan.cellVolume[std::size_t(c)] *
                       plan.itemSrh[std::size_t(plan.cellItem[std::size_t(c)])];
            // Adding 0 turns a rate of -0 into 0, as the sum of the models does below.
            recombination[j] = srh + 0.0;
            recombination[j + points] = srh;
            recombination[j + 2 * points] = 0;
            recombination[j + 3 * points] = 0;
        }
        mobilityTimer.stop();
        return;
    }
    for (std::size_t i = 0; i < items; ++i) {
        const std::size_t j = std::size_t(plan.itemPoint[i]);
        const double ni = plan.itemIntrinsic[i];
        const RecombinationDensities d{plan.floorN[j], plan.floorP[j], ni,
                                       lit ? plan.excess[j] : plan.excess[j] - ni * ni};
        std::array<double, 3>& rate = plan.itemRates[i];
        if (models & 1)
            rate[0] = MaterialDb::recombinationSrh(plan.floorDopants[j], d, plan.itemLifetimes[i]);
        if (models & 6) {
            const MaterialDb& m = *plan.itemMaterial[i];
            const std::array<double, 3>& a = plan.itemAlloy[i];
            if (models & 2) rate[1] = m.recombinationAuger(d, a[0], a[1], a[2]);
            if (models & 4) rate[2] = m.recombinationRadiative(d, a[0], a[1], a[2]);
        }
    }
    for (int j = 0; j < points; ++j) {
        double srh = 0, auger = 0, radiative = 0;
        for (int c = plan.firstCell[std::size_t(j)]; c < plan.firstCell[std::size_t(j) + 1]; ++c) {
            const double V = plan.cellVolume[std::size_t(c)];
            const std::array<double, 3>& rate = plan.itemRates[std::size_t(plan.cellItem[std::size_t(c)])];
            if (models & 1) srh += V * rate[0];
            if (models & 2) auger += V * rate[1];
            if (models & 4) radiative += V * rate[2];
        }
        recombination[j] = srh + auger + radiative;
        recombination[j + points] = srh;
        recombination[j + 2 * points] = auger;
        recombination[j + 3 * points] = radiative;
    }
    mobilityTimer.stop();
}

bool Currents::clipsGeneration() const {
    if (recombinationModels == 0 || !fermiElectrons.hasData() || !fermiHoles.hasData() ||
        !fermiDirichletGrid.hasData())
        return false;
    const double bound = -1e-10 * Units::kB * global->temperature;
    const int points = fermiElectrons.size();
    if (fermiHoles.size() != points || fermiDirichletGrid.size() != points) return false;
    for (int j = 0; j < points; ++j)
        if (fermiDirichletGrid[j] == 1 && fermiElectrons[j] - fermiHoles[j] < bound) return true;
    return false;
}

bool Currents::solvedPointGenerates() const {
    if (!generation.hasData() || !fermiDirichletGrid.hasData() ||
        generation.size() != fermiDirichletGrid.size())
        return false;
    for (int j = 0; j < generation.size(); ++j)
        if (fermiDirichletGrid[j] == 1 && generation[j] != 0) return true;
    return false;
}

Currents::NetGeneration Currents::netGeneration() const {
    NetGeneration net;
    if (!generation.hasData() || !recombinationTotal.hasData() || !fermiDirichletGrid.hasData()) return net;
    const int points = generation.size();
    if (recombinationTotal.size() != points || fermiDirichletGrid.size() != points) return net;
    double sum = 0, magnitude = 0;
    for (int j = 0; j < points; ++j) {
        if (fermiDirichletGrid[j] != 1) continue;
        sum += generation[j] - recombinationTotal[j];
        magnitude += std::abs(generation[j]) + std::abs(recombinationTotal[j]);
        net.generates = net.generates || generation[j] != 0;
    }
    net.current = Units::e * sum;
    net.rounding = 4 * std::numeric_limits<double>::epsilon() * Units::e * magnitude;
    return net;
}

void Currents::calcGeneration(const Database&, const Structure& structure) {
    const Global& g = *global;
    if (generation.hasData() && inFixedScope(generationScope_)) return;
    generationScope_ = fixedScope_;
    if (!generation.hasData()) generation.allocate(g.pointRange);
    // Every point is written below.
    if (alongX()) {
        const int nx = g.nPoints[0];
        const AlongX<const double> volume = cellsAlongX(g.gridVol, nx),
                                   rate = cellsAlongX(structure.generation, nx);
        const AlongX<const int> kind = cellsAlongX(deviceContacts->contactKind, nx);
        const AlongX<double> out(generation(1, 1, 1), 1, nx);
        int box[3] = {0, 0, 0};
        for (int b = 1; b <= g.nCenterNeighbors; ++b)
            box[b] = g.centerNeighbors(1, b);
        for (int x = 1; x <= nx; ++x) {
            double sum = 0;
            for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                const int cx = x + box[b];
                if (volume(cx) != 0 && !(kind(cx) & FixedFermiLevel)) sum += volume(cx) * rate(cx);
            }
            out(x) = generationRate * sum;
        }
        return;
    }
    forPoints(g, [&](int x, int y, int z) {
        double sum = 0;
        for (int b = 1; b <= g.nCenterNeighbors; ++b) {
            const int cx = x + g.centerNeighbors(1, b), cy = y + g.centerNeighbors(2, b),
                      cz = z + g.centerNeighbors(3, b);
            if (counts(cx, cy, cz)) sum += g.gridVol(cx, cy, cz) * structure.generation(cx, cy, cz);
        }
        generation(x, y, z) = generationRate * sum;
    });
}

void Currents::discretize(int carrier, const Grid& grid) {
    if (carrier != 0 && carrier != 1) fatalMessage("Currents::discretize():  Unknown carrier type.");
    discretizationTimer.start();
    makeDiscretization();
    const ClassicalDensity& cd = *classicalDensity;
    const Array<double>& density = carrier == 0 ? cd.electronDensity : cd.holeDensity;
    const Array<double>& mobility = carrier == 0 ? mobilityElectrons : mobilityHoles;
    if (!density.hasData() || !mobility.hasData())
        fatalMessage("Currents::discretize(): densities and mobilities must be computed first.");
    if (alongX()) {
        // The one parameter of every inner cell, as setMaterialTensor stores it.
        const LineConductance G = lineConductance(carrier, grid);
        const AlongX<double> parameter(fermiMatGrid(1, 0, 1, 1), 0, global->nPoints[0]);
        for (int x = 1; x <= global->cellLimit[0] - 1; ++x)
            parameter(x) = G(x);
    } else {
        const Array<double>& G = conductance(carrier, grid);
        forInnerCells(*global, [&](int x, int y, int z) {
            const double s = G(x, y, z);
            const double sigma[3][3] = {{s, 0, 0}, {0, s, 0}, {0, 0, s}};
            fermiDiscretization->setMaterialTensor(fermiMatGrid, sigma, x, y, z);
        });
    }
    fermiDiscretization->initialize(global->simGrid, fermiMatGrid, fermiDirichletGrid, fermiDirichletValues);
    discretizationTimer.stop();
}

bool Currents::discretize(int carrier) {
    if (carrier != 0 && carrier != 1) fatalMessage("Currents::discretize():  Unknown carrier type.");
    Array<double>& F = carrier == 0 ? fermiElectrons : fermiHoles;
    const bool converged =
        solveAssembled(carrier, F, fermiDirichletValues, fermiDiscretization->dirichletRhs) == 0;
    Array<double>& b = solvedRhs_[carrier];
    if (!b.hasData() || b.size() != rhs.size()) {
        if (b.hasData()) b.undefine();
        b.allocate(global->pointRange);
    }
    std::copy(rhs.data(), rhs.data() + rhs.size(), b.data());
    return converged;
}

const Array<double>& Currents::levelRoundingFloor(int carrier, const Grid& grid) {
    if (carrier != 0 && carrier != 1) fatalMessage("Currents::levelRoundingFloor():  Unknown carrier type.");
    const Array<double>& b = solvedRhs_[carrier];
    if (!b.hasData()) {
        if (floorChange_.hasData()) floorChange_.undefine();
        return floorChange_;
    }
    const Array<double>& F = carrier == 0 ? fermiElectrons : fermiHoles;
    discretize(carrier, grid);
    SparseMatrix<double>& A = fermiDiscretization->matrix;
    A.activate();
    Array<double>& values = A.values();
    const ArrayDefinition& points = global->pointRange;
    for (Array<double>* a : {&floorTerms_, &floorChange_, &floorValues_}) {
        const int size = a == &floorValues_ ? values.size() : points.size();
        if (a->hasData() && a->size() == size) continue;
        if (a->hasData()) a->undefine();
        if (a == &floorValues_)
            a->allocate(1, size);
        else
            a->allocate(points);
    }
    // |A| |F| with the operator's values made positive for the product and restored after it.
    for (int k = 0; k < values.size(); ++k) {
        floorValues_[k] = values[k];
        values[k] = std::abs(values[k]);
    }
    for (int k = 0; k < F.size(); ++k)
        floorChange_[k] = std::abs(F[k]);
    A.matmul(floorChange_, floorTerms_, false, false);
    for (int k = 0; k < values.size(); ++k)
        values[k] = floorValues_[k];
    const double ulps = 16 * std::numeric_limits<double>::epsilon();
    for (int k = 0; k < floorTerms_.size(); ++k) {
        floorTerms_[k] = fermiDirichletGrid[k] == 1 ? ulps * (floorTerms_[k] + std::abs(b[k])) : 0.0;
        floorChange_[k] = 0;
    }
    solverTimer.start();
    fermiDiscretization->solveOperator(floorChange_, floorTerms_, useCscg ? 1 : 0, 0.0, absAccuracy,
                                       solverIterations, debuglevel, true, false, -1);
    solverTimer.stop();
    for (int k = 0; k < floorChange_.size(); ++k)
        floorChange_[k] = std::abs(floorChange_[k]);
    return floorChange_;
}

void Currents::fillRightHandSide(int carrier, const Array<double>& values, const Array<double>& coupling) {
    if (!rhs.hasData()) rhs.allocate(global->pointRange);
    fillRightHandSide(carrier, values, coupling, rhs.data());
}

void Currents::fillRightHandSide(int carrier, const Array<double>& values, const Array<double>& coupling,
                                 double* out) const {
    const double s = carrier == 0 ? -Units::e : Units::e;
    const int n = fermiDirichletGrid.size();
    // Plain pointers, so that the arrays' own storage is not read again for every point.
    const int* __restrict solved = fermiDirichletGrid.data();
    const double* __restrict total = recombinationTotal.data();
    const double* __restrict generated = generation.data();
    const double* __restrict coupled = coupling.data();
    const double* __restrict fixed = values.data();
    double* __restrict b = out;
    for (int j = 0; j < n; ++j)
        b[j] = solved[j] == 1 ? (total[j] - generated[j]) * s - coupled[j] : -Units::e * fixed[j];
}

int Currents::solveAssembled(int carrier, Array<double>& F, const Array<double>& values,
                             const Array<double>& coupling) {
    fillRightHandSide(carrier, values, coupling);
    for (int j = 0; j < rhs.size(); ++j)
        if (fermiDirichletGrid[j] != 1) F[j] = rhs[j];
    solverTimer.start();
    const int status = fermiDiscretization->solveOperator(F, rhs, useCscg ? 1 : 0, 0.0, absAccuracy,
                                                          solverIterations, debuglevel, true, false, -1);
    solverTimer.stop();
    return status;
}

void Currents::shiftFixedLevels(double bias) {
    const int n = fermiDirichletValues.size();
    const double* __restrict values = fermiDirichletValues.data();
    double* __restrict shifted = shiftedValues_.data();
    for (int j = 0; j < n; ++j)
        shifted[j] = values[j] - bias;
    fermiDiscretization->setDirichletRhs(shiftedCoupling_, shiftedValues_);
}

bool Currents::solveLevelCorrections(const Grid& grid, double within, LevelResiduals& residuals) {
    residuals = LevelResiduals();
    if (!seen_.valid || !fermiDiscretization || fermiDiscretization->solvesDirectly()) return false;
    const ArrayDefinition& points = global->pointRange;
    // The residuals are formed at the densities, mobilities, rates and fixed levels of the last solve, so
    // the corrections are those of the equations the levels were solved for.
    for (int carrier = 0; carrier < 2; ++carrier) {
        discretize(carrier, grid);
        SparseMatrix<double>& A = fermiDiscretization->matrix;
        A.activate();
        auto& corrections = corrections_[carrier];
        while (corrections.size() < seen_.biases.size())
            corrections.push_back(std::make_unique<Array<double>>());
        while (residuals_[carrier].size() < seen_.biases.size())
            residuals_[carrier].push_back(std::make_unique<Array<double>>());
        double& sum = residuals.sum[carrier];
        for (std::size_t k = 0; k < seen_.biases.size(); ++k) {
            Array<double>& r = *residuals_[carrier][k];
            fitToPoints(r, points);
            fitToPoints(*corrections[k], points);
            shiftFixedLevels(seen_.biases[k]);
            fillRightHandSide(carrier, shiftedValues_, shiftedCoupling_);
            A.matmul(*seen_.levels[carrier][k], r, false, false);
            double s = 0;
            for (int j = 0; j < r.size(); ++j) {
                r[j] = fermiDirichletGrid[j] == 1 ? rhs[j] - r[j] : 0.0;
                s += std::abs(r[j]);
                (*corrections[k])[j] = 0;
            }
            // Written so that a sum that is not a number stays it.
            if (!std::isnan(sum) && !(s <= sum)) sum = s;
        }
        // A contact current is the flux from the contact into the free points, so its correction is a sum
        // of the residuals with weights between 0 and 1 (the share of each point's flux that reaches the
        // contact): it cannot exceed the sum of their magnitudes, and a carrier whose sum lies within needs
        // no solve.
        if (sum <= within) continue;
        residuals.solved[carrier] = true;
        for (std::size_t k = 0; k < seen_.biases.size(); ++k) {
            // To a hundredth of the residual: the corrections need not be exact, only far more so than what
            // they correct.
            solverTimer.start();
            const int status =
                fermiDiscretization->solveOperator(*corrections[k], *residuals_[carrier][k], useCscg ? 1 : 0,
                                                   1e-2, 0.0, solverIterations, debuglevel, false, false, -1);
            solverTimer.stop();
            if (status != 0) residuals.reached[carrier] = false;
        }
    }
    return true;
}

const Array<double>& Currents::levelCorrectionSeenBy(int carrier, int contact) const {
    if (!seen_.valid || carrier < 0 || carrier > 1 || contact < 0 || contact >= int(seen_.ofContact.size()) ||
        std::size_t(seen_.ofContact[std::size_t(contact)]) >= corrections_[carrier].size())
        fatalMessage(
            "Currents::levelCorrectionSeenBy(): the corrections of this contact have not been solved.");
    return *corrections_[carrier][std::size_t(seen_.ofContact[std::size_t(contact)])];
}

void Currents::prepareSeenLevels() {
    const auto& contacts = deviceContacts->contacts;
    seen_.valid = false;
    seen_.biases.clear();
    seen_.ofContact.clear();
    for (const auto& c : contacts) {
        const double bias = c->appliedBias();
        const auto at = std::find(seen_.biases.begin(), seen_.biases.end(), bias);
        seen_.ofContact.push_back(int(at - seen_.biases.begin()));
        if (at == seen_.biases.end()) seen_.biases.push_back(bias);
    }
    // Per-point storage, made again only for a grid of another size.
    const ArrayDefinition& points = global->pointRange;
    for (auto& levels : seen_.levels) {
        while (levels.size() < seen_.biases.size())
            levels.push_back(std::make_unique<Array<double>>());
        for (auto& a : levels)
            fitToPoints(*a, points);
    }
    fitToPoints(shiftedValues_, points);
    fitToPoints(shiftedCoupling_, points);
}

bool Currents::solveSeenLevels(int carrier, bool solved) {
    const Array<double>& F = carrier == 0 ? fermiElectrons : fermiHoles;
    bool converged = true;
    for (std::size_t k = 0; k < seen_.biases.size(); ++k) {
        const double bias = seen_.biases[k];
        Array<double>& levels = *seen_.levels[carrier][k];
        if (solved && bias == 0) {
            levels = F;
            continue;
        }
        // The fixed levels of the contacts at this bias become 0 (up to the rounding of the volume
        // weighting that made their values), the others e times their difference to it.
        for (int j = 0; j < F.size(); ++j)
            levels[j] = F[j] + Units::e * bias;
        shiftFixedLevels(bias);
        converged = solveAssembled(carrier, levels, shiftedValues_, shiftedCoupling_) == 0 && converged;
    }
    return converged;
}

void Currents::solveAlongLine(const Grid& grid, bool verbose) {
    LineSolves& L = line_;
    const int n = global->pointRange.size();
    // Per carrier its system and its solves: the levels F from the fixed levels, then the levels of every
    // distinct bias other than 0 (those of a bias of 0 are F).
    TridiagonalSystem systems[2];
    std::vector<std::pair<const double*, double*>> solves[2];
    for (int carrier = 0; carrier < 2; ++carrier) {
        if (carrier == 1 && verbose) out::line("   Discretizing and solving hole current equation...");
        lineFailure_ = {carrier, 0};
        discretize(carrier, grid);
        SparseMatrix<double>& A = fermiDiscretization->matrix;
        A.activate();
        TridiagonalSystem t = A.tridiagonal();
        if (carrier == 0) {
            // The holes' operator takes the place of this one in the discretization.
            L.diagonal.assign(t.diagonal, t.diagonal + n);
            L.upper.assign(t.upper, t.upper + std::max(n - 1, 0));
            t.diagonal = L.diagonal.data();
            if (t.lower == t.upper) {
                t.lower = t.upper = L.upper.data();
            } else {
                L.lower.assign(t.lower, t.lower + std::max(n - 1, 0));
                t.lower = L.lower.data();
                t.upper = L.upper.data();
            }
        }
        systems[carrier] = t;
        // The right-hand sides go straight into the arrays the solves read: the levels' into the one that
        // levelRoundingFloor reads, the others into the kept storage.
        Array<double>& b = solvedRhs_[carrier];
        if (!b.hasData() || b.size() != n) {
            if (b.hasData()) b.undefine();
            b.allocate(global->pointRange);
        }
        fillRightHandSide(carrier, fermiDirichletValues, fermiDiscretization->dirichletRhs, b.data());
        Array<double>& F = carrier == 0 ? fermiElectrons : fermiHoles;
        solves[carrier].assign(1, {b.data(), F.data()});
        L.rhs[carrier].resize(seen_.biases.size());
        for (std::size_t k = 0; k < seen_.biases.size(); ++k) {
            const double bias = seen_.biases[k];
            if (bias == 0) continue;
            shiftFixedLevels(bias);
            std::vector<double>& r = L.rhs[carrier][k];
            r.resize(std::size_t(n));
            fillRightHandSide(carrier, shiftedValues_, shiftedCoupling_, r.data());
            solves[carrier].push_back({r.data(), seen_.levels[carrier][k]->data()});
        }
    }
    // Two solves of each carrier at a time, the carriers side by side.
    solverTimer.start();
    for (std::size_t j = 0; j < solves[0].size(); j += 2) {
        for (int carrier = 0; carrier < 2; ++carrier) {
            TridiagonalSystem& t = systems[carrier];
            t.columns = int(std::min<std::size_t>(2, solves[carrier].size() - j));
            for (int c = 0; c < t.columns; ++c) {
                t.rhs[c] = solves[carrier][j + std::size_t(c)].first;
                t.solution[c] = solves[carrier][j + std::size_t(c)].second;
            }
        }
        int info[2] = {0, 0};
        solveTridiagonal(n, systems, 2, L.work, info);
        for (int carrier = 0; carrier < 2; ++carrier)
            if (info[carrier] != 0) {
                lineFailure_ = {carrier, info[carrier]};
                break;
            }
        stopOnTridiagonalFailure(info, 2);
    }
    lineFailure_ = {};
    solverTimer.stop();
    for (int carrier = 0; carrier < 2; ++carrier)
        for (std::size_t k = 0; k < seen_.biases.size(); ++k)
            if (seen_.biases[k] == 0) *seen_.levels[carrier][k] = carrier == 0 ? fermiElectrons : fermiHoles;
}

const Array<double>& Currents::levelsSeenBy(int carrier, int contact) const {
    if (!seen_.valid || carrier < 0 || carrier > 1 || contact < 0 || contact >= int(seen_.ofContact.size()))
        fatalMessage("Currents::levelsSeenBy(): the levels of this contact have not been solved.");
    return *seen_.levels[carrier][std::size_t(seen_.ofContact[std::size_t(contact)])];
}

ContinuityStatus Currents::solveLevelsSeenByContacts(const Database& database, const Structure& structure,
                                                     const Grid& grid) {
    totalTimer.start();
    calcMobility(database, structure, grid);
    calcGeneration(database, structure);
    calcRecombination(database, structure);
    prepareSeenLevels();
    ContinuityStatus status;
    discretize(0, grid);
    status.electrons = solveSeenLevels(0, false);
    discretize(1, grid);
    status.holes = solveSeenLevels(1, false);
    seen_.valid = true;
    totalTimer.stop();
    return status;
}

ContinuityStatus Currents::solve(const Database& database, const Structure& structure, const Grid& grid,
                                 bool withRecombination, bool verbose) {
    totalTimer.start();
    if (verbose) {
        out::line("");
        out::line("Solving current equation...");
        out::line("   Calculating mobilities and recombination rates...");
    }
    calcMobility(database, structure, grid);
    calcGeneration(database, structure);
    if (withRecombination) {
        calcRecombination(database, structure);
    } else if (!recombination.hasData()) {
        // The right-hand side reads the total recombination: without the models it is zero.
        recombination.allocate(global->pointRange, 0, 3);
        zero(recombination);
        recombinationTotal.pointsTo(recombination, 0);
    }
    if (verbose) out::line("   Discretizing and solving electron current equation...");
    prepareSeenLevels();
    ContinuityStatus status;
    if (alongX()) {
        // The operator along x is solved directly, and a direct solve stops on a failure: both carriers'
        // solves have converged.
        const StopNote note([&] { return lineFailureNote(database, structure, grid); });
        solveAlongLine(grid, verbose);
        seen_.valid = true;
        totalTimer.stop();
        return status;
    }
    discretize(0, grid);
    status.electrons = discretize(0);
    status.electrons = solveSeenLevels(0, true) && status.electrons;
    if (verbose) out::line("   Discretizing and solving hole current equation...");
    discretize(1, grid);
    status.holes = discretize(1);
    status.holes = solveSeenLevels(1, true) && status.holes;
    seen_.valid = true;
    totalTimer.stop();
    return status;
}

void Currents::computeCurrentDensities(const Grid& grid) {
    const Global& g = *global;
    const struct {
        Array<double>& mobility;
        Array<double>& current;
        int carrier;
    } carriers[] = {{mobilityElectrons, currentElectrons, 0}, {mobilityHoles, currentHoles, 1}};
    for (const auto& c : carriers) {
        if (!c.mobility.hasData()) continue;
        if (!c.current.ownsStorage()) c.current.allocate(1, g.nDim, g.cellRange);
        zero(c.current);
        computeCurrent(c.current, c.carrier, grid);
    }
}

namespace {

// The density, mobility and level arrays of carrier 0 (electrons) or 1 (holes).
struct CarrierArrays {
    const Array<double>& density;
    const Array<double>& mobility;
    const Array<double>& level;
};

CarrierArrays carrierArrays(const Currents& c, int carrier) {
    const ClassicalDensity& cd = *c.classicalDensity;
    if (carrier == 0) return {cd.electronDensity, c.mobilityElectrons, c.fermiElectrons};
    return {cd.holeDensity, c.mobilityHoles, c.fermiHoles};
}

// Of `count` frames, the one whose largest |level| over the corners of a cell (largestLevel(k) for frame k)
// is smallest: the differences of its levels there keep the most digits. The first of equal frames.
template <class LargestLevel> std::size_t quietestFrame(std::size_t count, LargestLevel largestLevel) {
    std::size_t quietest = 0;
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < count; ++k) {
        const double largest = largestLevel(k);
        if (largest < smallest) {
            smallest = largest;
            quietest = k;
        }
    }
    return quietest;
}

void copyOf(const Array<double>& from, Array<double>& to) {
    if (to.hasData() && to.size() != from.size()) to.undefine();
    if (!to.hasData()) to.allocate(static_cast<const ArrayDefinition&>(from));
    std::copy(from.data(), from.data() + from.size(), to.data());
}

} // namespace

const Array<double>& Currents::conductance(int carrier, const Grid& grid) const {
    const Global& g = *global;
    const CarrierArrays arrays = carrierArrays(*this, carrier);
    KeptConductance& k = keptConductance[carrier];
    if (k.valid && k.minimumDensity == minimumDensity && sameBits(arrays.density, k.density) &&
        sameBits(arrays.mobility, k.mobility))
        return k.value;
    if (!k.value.hasData()) k.value.allocate(g.cellRange);
    const CornerTable corners(g, grid);
    forInnerCells(g, [&](int x, int y, int z) {
        k.value(x, y, z) =
            std::max(minimumDensity, cornerMean(arrays.density, x, y, z, corners)) * arrays.mobility(x, y, z);
    });
    copyOf(arrays.density, k.density);
    copyOf(arrays.mobility, k.mobility);
    k.minimumDensity = minimumDensity;
    k.valid = true;
    return k.value;
}

Currents::LineConductance Currents::lineConductance(int carrier, const Grid& grid) const {
    const Global& g = *global;
    const CarrierArrays arrays = carrierArrays(*this, carrier);
    const CornerTable corners(g, grid);
    const int nx = g.nPoints[0];
    return {pointsAlongX(arrays.density, nx),
            pointsAlongX(g.invBoxVol, nx),
            cellsAlongX(arrays.mobility, nx),
            {corners.offset[0][0], corners.offset[1][0]},
            1.0 / corners.count,
            minimumDensity};
}

void Currents::computeCurrent(Array<double>& result, int carrier, const Grid& grid) {
    if (carrier != 0 && carrier != 1) fatalMessage("Currents::computeCurrent():  Unknown carrier type.");
    const Global& g = *global;
    // Named references rather than a structured binding: the loop bodies below capture them, which not
    // every C++20 compiler accepts for bindings (clang 14 does not).
    const CarrierArrays arrays = carrierArrays(*this, carrier);
    // The levels as each distinct contact bias sees them, when solved for the present step; else the levels.
    std::vector<const Array<double>*> frames;
    if (seen_.valid)
        for (const auto& levels : seen_.levels[carrier])
            if (frames.size() < seen_.biases.size() && levels->size() == arrays.level.size())
                frames.push_back(levels.get());
    if (frames.empty()) frames.push_back(&arrays.level);
    const CornerTable corners(g, grid);
    const double edges = double(g.nCenterNeighbors / 2);
    if (alongX()) {
        const int nx = g.nPoints[0];
        const LineConductance G = lineConductance(carrier, grid);
        std::vector<AlongX<const double>> levels;
        for (const Array<double>* f : frames)
            levels.push_back(pointsAlongX(*f, nx));
        const AlongX<double> out(result(1, 0, 1, 1), 0, nx);
        const int first = corners.offset[0][0], second = corners.offset[1][0];
        for (int x = 1; x <= g.cellLimit[0] - 1; ++x) {
            const double h = g.simGrid(x + 1, 1) - g.simGrid(x, 1);
            const AlongX<const double>& level = levels[quietestFrame(levels.size(), [&](std::size_t k) {
                return std::max(std::abs(levels[k](x + first)), std::abs(levels[k](x + second)));
            })];
            double sum = 0;
            for (int b = 1; b <= corners.count; ++b)
                sum += (2 * corners.offset[b - 1][0] - 1) * level(x + corners.offset[b - 1][0]);
            out(x) = G(x) * sum / (edges * h);
        }
        return;
    }
    const Array<double>& G = conductance(carrier, grid);
    forInnerCells(g, [&](int x, int y, int z) {
        const int c[3] = {x, y, z};
        const double sigma = G(x, y, z);
        const Array<double>& F = *frames[quietestFrame(frames.size(), [&](std::size_t k) {
            double largest = 0;
            for (int b = 1; b <= corners.count; ++b) {
                int q[3];
                cellCorner(corners, b, x, y, z, q);
                largest = std::max(largest, std::abs((*frames[k])(q[0], q[1], q[2])));
            }
            return largest;
        })];
        for (int d = 1; d <= g.nDim; ++d) {
            const double h = g.simGrid(c[d - 1] + 1, d) - g.simGrid(c[d - 1], d);
            double sum = 0;
            for (int b = 1; b <= corners.count; ++b) {
                int q[3];
                cellCorner(corners, b, x, y, z, q);
                sum += (2 * corners.offset[b - 1][d - 1] - 1) * F(q[0], q[1], q[2]);
            }
            result(d, x, y, z) = sigma * sum / (edges * h);
        }
    });
}

double Currents::currentResolution(int carrier, const Grid& grid) const {
    if (carrier != 0 && carrier != 1) fatalMessage("Currents::currentResolution():  Unknown carrier type.");
    const Global& g = *global;
    // Named references rather than a structured binding: the loop bodies below capture them, which not
    // every C++20 compiler accepts for bindings (clang 14 does not).
    const CarrierArrays arrays = carrierArrays(*this, carrier);
    const Array<double>& density = arrays.density;
    const Array<double>& mobility = arrays.mobility;
    const Array<double>& F = arrays.level;
    if (!density.hasData() || !mobility.hasData()) return 0;
    const CornerTable corners(g, grid);
    double sum = 0;
    if (alongX()) {
        const int nx = g.nPoints[0];
        const LineConductance G = lineConductance(carrier, grid);
        const AlongX<const double> levels = pointsAlongX(F, nx), volume = cellsAlongX(g.gridVol, nx);
        // The cells' terms in a pass of their own, whose divisions need not wait for a running sum, then
        // their sum in the order of the cells.
        const int last = g.cellLimit[0] - 1;
        std::vector<double>& terms = resolutionTerms_;
        terms.resize(std::size_t(std::max(last, 0)));
        const int first = corners.offset[0][0], second = corners.offset[1][0];
        // The coordinates along x as plain storage (x fastest), and the terms through a pointer of their
        // own, so that neither is looked up again for every cell.
        const AlongX<const double> coordinate(g.simGrid(0, 1), 0, g.simGrid.upper(1));
        double* __restrict term = terms.data();
        for (int x = 1; x <= last; ++x) {
            const double level =
                std::max(std::max(0.0, std::abs(levels(x + first))), std::abs(levels(x + second)));
            const double h = coordinate(x + 1) - coordinate(x);
            term[x - 1] = G(x) * std::numeric_limits<double>::epsilon() * level * volume(x) / (h * h);
        }
        for (const double t : terms)
            sum += t;
        return sum;
    }
    const Array<double>& G = conductance(carrier, grid);
    forInnerCells(g, [&](int x, int y, int z) {
        const int c[3] = {x, y, z};
        double level = 0;
        for (int b = 1; b <= corners.count; ++b) {
            int q[3];
            cellCorner(corners, b, x, y, z, q);
            level = std::max(level, std::abs(F(q[0], q[1], q[2])));
        }
        const double sigma = G(x, y, z);
        for (int d = 1; d <= g.nDim; ++d) {
            const double h = g.simGrid(c[d - 1] + 1, d) - g.simGrid(c[d - 1], d);
            sum += sigma * std::numeric_limits<double>::epsilon() * level * g.gridVol(x, y, z) / (h * h);
        }
    });
    return sum;
}

namespace {

struct FieldSpec {
    const char* file;
    const char* title;
    const char* label;
};

// A per-cell field with components 1..components of its first index (or one component without it).
void writeCells(Global& g, const Grid& grid, const FieldSpec& spec, const Array<double>& data, int components,
                double unit, bool boxes, bool legend, const char* labelFormat) {
    OutputSettings& settings = g.output;
    FieldOutput field(settings.createPath(), spec.file, settings.silent);
    field.describe(spec.title, spec.label, settings);
    field.unit = unit;
    field.boxes = boxes;
    field.setGrid(grid);
    field.output.setLegend(legend);
    for (int c = 1; c <= components; ++c)
        field.output.append(data, c - 1, unit, labelFormat ? formatString(labelFormat, c) : std::string());
    field.plotAll(settings.sections, !boxes);
}

// A per-point field; data holds components values per point consecutively.
void writePoints(Global& g, const Grid& grid, const FieldSpec& spec, const Array<double>& data,
                 const std::vector<std::string>& labels, double unit) {
    OutputSettings& settings = g.output;
    FieldOutput field(settings.createPath(), spec.file, settings.silent);
    field.describe(spec.title, spec.label, settings);
    field.setGridCoordinates(grid, grid, grid, 0);
    field.output.setLegend(labels.size() > 1);
    for (std::size_t c = 0; c < labels.size(); ++c)
        field.output.append(data, int(c), unit, labels[c]);
    field.plotAll(settings.sections, true);
}

} // namespace

void Currents::output(const Grid& grid) {
    Global& g = *global;
    const double mobilityUnit = Units::cm2 / Units::s; // cm^2/(V s), the volt being 1
    if (mobilityOutput.enabled && mobilityElectrons.hasData())
        writeCells(g, grid, {"mobility_electron", "Electron Mobility", "Mobility (cm^2/Vs)"},
                   mobilityElectrons, 1, mobilityUnit, mobilityOutput.boxes, false, nullptr);
    if (mobilityOutput.enabled && mobilityHoles.hasData())
        writeCells(g, grid, {"mobility_hole", "Hole Mobility", "Mobility (cm^2/Vs)"}, mobilityHoles, 1,
                   mobilityUnit, mobilityOutput.boxes, false, nullptr);
    if (recombinationOutput.enabled && recombination.hasData()) {
        // Per volume, with the four components of every point side by side.
        Array<double> perVolume;
        perVolume.allocate(0, 3, g.pointRange);
        forPoints(g, [&](int x, int y, int z) {
            for (int c = 0; c <= 3; ++c)
                perVolume(c, x, y, z) = recombination(x, y, z, c) * g.invBoxVol(x, y, z);
        });
        writePoints(g, grid, {"recombination", "Recombination", "Recombination (1e18 s^-1 cm^-3)"}, perVolume,
                    {"total", "srh", "auger", "radiative"}, 1e18 / (Units::cm3 * Units::s));
        perVolume.undefine();
    }
    const double currentUnit = Units::A / Units::cm2;
    const bool legend = g.nDim > 1;
    const char* labels = g.nDim > 1 ? "j_%i" : nullptr;
    if (currentOutput.enabled && currentElectrons.hasData())
        writeCells(g, grid, {"current_electron", "Electron Current Density", "Current density (A/cm^2)"},
                   currentElectrons, g.nDim, currentUnit, currentOutput.boxes, legend, labels);
    if (currentOutput.enabled && currentHoles.hasData())
        writeCells(g, grid, {"current_hole", "Hole Current Density", "Current density (A/cm^2)"},
                   currentHoles, g.nDim, currentUnit, currentOutput.boxes, legend, labels);
    if (fermiOutput.enabled) {
        writePoints(g, grid, {"fermi_level_electron", "Electron Fermi Level", "Electron Fermi Level (eV)"},
                    fermiElectrons, {""}, Units::eV);
        writePoints(g, grid, {"fermi_level_hole", "Hole Fermi Level", "Hole Fermi Level (eV)"}, fermiHoles,
                    {""}, Units::eV);
    }
}

} // namespace semquill
