/*
 * Computes the transmission between the leads of an open quantum region, and on request an
 * energy-integrated local density per lead, from the eigenstates of the closed region. Cbr::setup
 * first builds the leads with one channel per quantum solver, then one CbrSolver per device
 * solver, which claims a matching channel from each lead. Cbr::run takes every solver through
 * init, project, setEnergyGrid and calculate in that order, since each step uses arrays or counts
 * left by the ones before. calculate calls solve at each energy, which inverts a matrix only as
 * large as the number of lead modes. The solvers hold plain pointers to channels that the leads
 * own, so the leads must outlive their use.
 */
#include "physics/cbr.hpp"

#include "numerics/lapacke_cpp.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "driver/timer.hpp"
#include "input/cbr_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/dense_blas.hpp"
#include "numerics/matrix3.hpp"
#include "numerics/memory_limit.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/global.hpp"
#include "physics/quantum.hpp"

namespace semquill {

namespace {

const unsigned kindDirichlet = 1, kindNeumann = 2, kindPeriodic = 3;

// The number of points of the region along each simulation direction.
std::array<int, 3> simulationCounts(const Subgrid& s) {
    // axisMap[k] names the simulation direction of the subgrid's own axis k, so the sizes are
    // scattered rather than copied. Sizes {5, 7, 1} with axisMap {1, 0, 2} give {7, 5, 1}.
    std::array<int, 3> n{1, 1, 1};
    for (int k = 0; k < 3; ++k)
        n[s.axisMap[k]] = s.gridSize[k];
    return n;
}

// The 0-based linear position of subgrid point (x, y, z) (simulation-direction order, from 1).
int linearPosition(const Subgrid& s, int x, int y, int z) {
    const std::array<int, 3> n = simulationCounts(s);
    // x runs fastest. With counts {4, 3, 1} the point (2, 3, 1) lands at 1 + 4 * 2 = 9. The box
    // factors and the state vector in project are indexed by the same number.
    return (x - 1) + n[0] * ((y - 1) + n[1] * (z - 1));
}

// The offset (0-based) of the region's first line along simulation direction d.
int simulationOffset(const Subgrid& s, int d) {
    for (int k = 0; k < 3; ++k)
        if (s.axisMap[k] == d) return s.offsets[k];
    return 0;
}

// The boundary kind of the region along simulation direction d, found by searching axisMap
// backwards; 0 when no axis maps to d.
int simulationBoundary(const Subgrid& s, int d) {
    for (int k = 0; k < 3; ++k)
        if (s.axisMap[k] == d) return s.boundary[k];
    return 0;
}

// The diagonal inverse-mass tensor of solver's band at cell c, turned into the solver's frame.
Matrix3 inverseMassTensor(const QuantumSolver& solver, const int c[3]) {
    Matrix3 W{};
    for (int k = 0; k < 3; ++k)
        W(k, k) = solver.band->inverseMass(k + 1, c[0], c[1], c[2]);
    Matrix3 R{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            R(r, k) = solver.rotation[r][k];
    // The rotation can create off-diagonal entries from the diagonal tensor. Lead::setup needs
    // them to work out the mass along the lead.
    W.rotate(R);
    return W;
}

// invBoxVol(node) times the sum over the node's cells inside the grid of gridVol(cell) * value(cell).
template <class F> double boxAverage(const Global& g, const int node[3], F&& value) {
    double sum = 0;
    for (int b = 1; b <= g.nCenterNeighbors; ++b) {
        const int c[3] = {node[0] + g.centerNeighbors(1, b), node[1] + g.centerNeighbors(2, b),
                          node[2] + g.centerNeighbors(3, b)};
        const double v = g.gridVol(c[0], c[1], c[2]);
        // value is called only for cells with a positive volume, so it may index per-cell arrays
        // without checking for cells that lie outside the grid.
        if (v > 0) sum += v * value(c);
    }
    return g.invBoxVol(node[0], node[1], node[2]) * sum;
}

// The distance from the lead's grid line to the next line towards the inside of the device:
// forwards for side 1, backwards for side -1. With lines at 0, 1 and 3, position 2 gives 2 for
// side 1 and 1 for side -1.
double leadSpacing(const Global& g, int position, int side, int direction) {
    const int d = direction + 1;
    return side > 0 ? g.simGrid(position + 1, d) - g.simGrid(position, d)
                    : g.simGrid(position, d) - g.simGrid(position - 1, d);
}

// The tight-binding lead takes its mass and edge from one band; a k.p solver has none.
void requireSingleBand(const QuantumSolver& solver, const char* routine) {
    if (!solver.band)
        fatalError("ERROR: CBR leads need single-band quantum solvers; '" + solver.name +
                   "' is a k.p solver without one effective mass (" + routine + ")!");
}

std::string regionError(const std::string& name, const char* what) {
    return "ERROR: Quantum Region '" + name + "' " + what + " (Cbr::setup)!";
}

// Where the input gives a Neumann boundary of a region along global axis f, on a line of its own; nothing
// where the boundary is Neumann by default.
std::string neumannItemText(const QuantumRegion& region, int f) {
    // The clamp keeps the array access in range for a bad axis. A location text that does not
    // begin with "item '" yields an empty string, so the caller can append the result without a
    // test.
    const std::string& item = region.boundaryLocations[std::clamp(f, 0, 2)];
    return item.rfind("item '", 0) == 0 ? "\nIt stands at " + item + "." : std::string();
}

} // namespace

// ---- Lead wave vector and self-energy ----

complex8 leadWaveVector(double E, double e0, double t, double a) {
    // The wave number solves cos(ka) = h for a chain with hopping t whose band runs from e0 to e0
    // + 4t. At E = e0, h is 1 and k is 0; at E = e0 + 2t, h is 0 and ka is pi/2. h is complex so
    // that energies outside the band, where |h| > 1, give a complex k instead of a nan from the
    // square root.
    const complex8 h = 1.0 - (E - e0) / (2 * t);
    const complex8 i(0, 1);
    return (M_PI / 2 + i * std::log(i * h + std::sqrt(1.0 - h * h))) / a;
}

complex8 leadSelfEnergy(double E, double e0, double t, double a, unsigned boundaryKind) {
    const complex8 ka = leadWaveVector(E, e0, t, a) * a;
    // Inside the band the exponential has an imaginary part, which solve turns into the coupling
    // gamma. Outside it, ka has real part 0 or pi, so the self-energy is real up to rounding and
    // the mode carries no current.
    complex8 s = -t * std::exp(complex8(0, 1) * ka);
    if (boundaryKind == 4) s += t;
    // The added term equals t * cos(ka) and cancels the real part inside the band. For E = e0 + t,
    // ka is pi/3 and the result is about -0.866i * t. CbrSolver::solve doubles the weight of the
    // states when such a boundary occurs, so the two belong together.
    if (boundaryKind == kindNeumann) s += t + (e0 - E) / 2;
    return s;
}

// The hopping energy of a chain with the lead's spacing, hbar^2 / (2 m0 * mass * a^2). It is
// negative for holes, which makes their band run downwards from the reference energy. Mass and
// spacing must be set and nonzero first.
double LeadChannel::hopping(bool hole) const {
    const double a = lead->spacing;
    return (hole ? -1.0 : 1.0) * Units::hbar2_2m0 / (mass * a * a);
}

// The bottom of the lead's band for electrons, or its top for holes. A channel with a solver takes
// the energy of its transverse mode. Without one, as in 1D, mode is ignored and the edge is
// shifted by the potential that CbrSolver::init stores, so init has to run before this is used.
double LeadChannel::referenceEnergy(int mode) const {
    if (solver) return solver->getEigenvalue(mode, 0);
    return bandEdge - Units::e * potential;
}

complex8 LeadChannel::waveVector(double E, bool hole, int mode) const {
    return leadWaveVector(E, referenceEnergy(mode), hopping(hole), lead->spacing);
}

complex8 LeadChannel::selfEnergy(double E, bool hole, int mode) const {
    return leadSelfEnergy(E, referenceEnergy(mode), hopping(hole), lead->spacing, boundaryKind);
}

// ---- Leads ----

Lead::~Lead() noexcept(false) {
    points.undefine();
}

// Builds the lead at one end of a 1D region, where the contact is a single point and no lead
// region exists. end 0 is the first line and gives side 1, end 1 is the last and gives side -1.
// Each solver of the device gets a channel of its own, with one mode.
void Lead::setupEnd(const Global& global, const QuantumRegion& device, int end) {
    const Subgrid& s = device.subgrid;
    side = 1 - 2 * end;
    pointCount = 1;
    direction = 0;
    const int c = s.gridSize[0];
    const unsigned b = unsigned(s.boundary[0]);
    int i = end == 0 ? 1 : c;
    // At a Dirichlet boundary the coupling point moves one line inwards, while position stays on
    // the boundary line for the spacing and the averages. With 50 points, offset 10 and end 1,
    // position is 60, and the coupling point is 49, stored as 48.
    if (b == kindDirichlet) i += side;
    points.allocate(1, 1);
    points(1) = linearPosition(s, i, 1, 1);
    position = (end == 0 ? 1 : c) + s.offsets[0];
    spacing = leadSpacing(global, position, side, direction);
    const int node[3] = {position, 1, 1};
    for (const std::unique_ptr<QuantumSolver>& S : device.solvers) {
        requireSingleBand(*S, "Lead::setupEnd");
        auto channel = std::make_unique<LeadChannel>();
        channel->lead = this;
        channel->boundaryKind = b;
        channel->solver = S.get();
        channel->modeCount = 1;
        // The masses 1 / W are averaged, not the inverse masses W, and the two differ at a
        // material interface. Cells with inverse masses 1 and 2 and equal volumes give 0.75, not 1
        // / 1.5.
        channel->mass = boxAverage(global, node,
                                   [&](const int cell[3]) { return 1 / inverseMassTensor(*S, cell)(0, 0); });
        channel->bandEdge = boxAverage(
            global, node, [&](const int cell[3]) { return S->band->edge(1, cell[0], cell[1], cell[2]); });
        channels.push_back(std::move(channel));
    }
}

// Builds a lead of a 2D or 3D device from a quantum region one dimension lower. It finds the
// direction normal to the lead, checks that the lead lies on the device's first or last line and
// within its extent, lists the coupled points, and derives one mass per lead solver. No band edge
// is stored, because the mode energies of the lead's solvers serve as reference energies.
void Lead::setup(const Global& global, const QuantumRegion& device, const QuantumRegion& leadRegion) {
    const Subgrid& L = leadRegion.subgrid;
    const Subgrid& D = device.subgrid;
    const std::string& leadName = leadRegion.name;
    const int d = L.nDim;
    if (d != global.nDim - 1)
        fatalError("ERROR: Quantum region '" + leadName + "' has wrong dimensionality (Lead::setup)!");
    if (d == 1) {
        // The nested lookup finds the normal of a line-shaped lead. With axisMap {0, 1, 2} it
        // gives direction 1 and reads offsets[1]; with {1, 2, 0} it gives direction 0 and reads
        // offsets[2].
        direction = L.axisMap[L.axisMap[1]];
        position = L.offsets[L.axisMap[1]] + 1;
    } else {
        direction = L.axisMap[d];
        position = L.offsets[d] + 1;
    }
    const int k = simulationBoundary(D, direction);
    if (k == kindNeumann)
        fatalError("ERROR: Neumann boundary conditions not supported by CBR in 2D and 3D, use CBR boundary "
                   "conditions!\nThe boundary of quantum region '" +
                   device.name + "' along " + std::string(1, "xyz"[std::clamp(direction, 0, 2)]) +
                   ", where lead '" + leadName +
                   "' meets it, is Neumann (its group 'boundary' gives the kind)." +
                   neumannItemText(device, direction));
    const int deviceOffset = simulationOffset(D, direction);
    const int deviceCount = simulationCounts(D)[direction];
    // Positions are global and count from 1, while offsets count from 0. A region with offset 10
    // and 50 lines spans 11 to 60, so a lead at 11 gets side 1, a lead at 60 gets side -1, and any
    // other line stops the run.
    if (position == deviceOffset + 1)
        side = 1;
    else if (position == deviceOffset + deviceCount)
        side = -1;
    else
        fatalError("ERROR: Lead '" + leadName +
                   "' not in contact with cbr quantum region (Lead::setup)!\nAlong " +
                   std::string(1, "xyz"[std::clamp(direction, 0, 2)]) + " the lead lies at grid line " +
                   std::to_string(position) + " (" + leadRegion.extentLocations[std::clamp(direction, 0, 2)] +
                   "), where the region '" + device.name + "' spans lines " +
                   std::to_string(deviceOffset + 1) + " to " + std::to_string(deviceOffset + deviceCount) +
                   " (" + device.extentLocations[std::clamp(direction, 0, 2)] +
                   "); a lead lies on its first or last line.");
    out::line("Lead '" + leadName + "' is at " + (side > 0 ? "left" : "right"));
    // The lead's own axes may have another order than the device's, so each is compared through
    // its simulation direction. The lead may be smaller than the device face but must not reach
    // past it.
    for (int i = 0; i < d; ++i) {
        const int gAxis = L.axisMap[i];
        const int lo = L.offsets[i] + 1, hi = L.offsets[i] + L.gridSize[i];
        const int dlo = simulationOffset(D, gAxis) + 1, dhi = dlo - 1 + simulationCounts(D)[gAxis];
        if (lo < dlo || hi > dhi)
            fatalError("ERROR: Lead '" + leadName + "' outside of cbr quantum region (Lead::setup)!");
    }
    pointCount = L.gridSize[0] * L.gridSize[1] * L.gridSize[2];
    points.allocate(1, pointCount);
    leadIndices.clear();
    std::vector<std::array<int, 3>> globalNodes;
    int n = 0;
    int loop[3];
    // points, leadIndices and globalNodes are filled in one pass and share their order, with the
    // lead's first axis fastest. project pairs them by position and also reads the lead's box
    // factors with that index, so a changed loop order would mix up points.
    for (loop[2] = 1; loop[2] <= L.gridSize[2]; ++loop[2])
        for (loop[1] = 1; loop[1] <= L.gridSize[1]; ++loop[1])
            for (loop[0] = 1; loop[0] <= L.gridSize[0]; ++loop[0]) {
                std::array<int, 3> local{1, 1, 1}, node{1, 1, 1};
                for (int a = 0; a < 3; ++a) {
                    local[L.axisMap[a]] = loop[a];
                    node[L.axisMap[a]] = loop[a] + L.offsets[a];
                }
                std::array<int, 3> inDevice = node;
                if (k == kindDirichlet) inDevice[direction] += side;
                for (int a = 0; a < 3; ++a)
                    inDevice[a] -= simulationOffset(D, a);
                points(++n) = linearPosition(D, inDevice[0], inDevice[1], inDevice[2]);
                leadIndices.push_back(local);
                globalNodes.push_back(node);
            }
    spacing = leadSpacing(global, position, side, direction);
    for (const std::unique_ptr<QuantumSolver>& B : leadRegion.solvers) {
        requireSingleBand(*B, "Lead::setup");
        auto channel = std::make_unique<LeadChannel>();
        channel->lead = this;
        channel->boundaryKind = unsigned(k);
        channel->solver = B.get();
        bool fails = false;
        double sum = 0;
        for (const std::array<int, 3>& node : globalNodes)
            sum += boxAverage(global, node.data(), [&](const int cell[3]) {
                const Matrix3 W = inverseMassTensor(*B, cell);
                if (global.nDim == 2) return 1 / W(2, 2);
                const double det = W(0, 0) * W(1, 1) - W(1, 0) * W(1, 0);
                const double a = W(0, 2), b = W(1, 2);
                // Eliminates the first two axes from the inverse-mass tensor, so that 1 / q is the
                // (2, 2) entry of the mass tensor itself. With W(0,0) = W(1,1) = 1, W(2,2) = 2,
                // W(0,2) = 1 and the rest 0, q is 1 and the mass 1, where the uncoupled value
                // would be 0.5.
                const double q =
                    W(2, 2) - (a * (W(1, 1) * a - W(1, 0) * b) + b * (W(0, 0) * b - W(1, 0) * a)) / det;
                // Marks a valley whose normal motion is coupled to the motion in the plane of the
                // lead. The mark only changes the word in the log line; the mass from q is used
                // either way.
                if (std::abs(q - W(2, 2)) > 1e-10) fails = true;
                return 1 / q;
            });
        channel->mass = sum / pointCount;
        std::ostringstream line;
        line << "index " << B->valleyIndex << " " << (fails ? "fails" : "succeeds");
        out::line(line.str());
        channels.push_back(std::move(channel));
    }
}

// ---- The solver ----

CbrSolver::CbrSolver(Global* global, bool ildos) : global(global), ildos(ildos) {}

CbrSolver::~CbrSolver() noexcept(false) {
    releaseWork();
    for (Array<complex8>* a : {&projections, &eigenvectors})
        a->undefine();
    for (Array<double>* a : {&eigenvalues, &energies, &transmission, &ildosDensity})
        a->undefine();
}

bool CbrSolver::hole() const {
    // Carrier kind 1 flips the sign of the hopping in the leads and swaps the ends of the
    // eigenvalue range in setEnergyGrid.
    return solver->carrierKind == 1;
}

// Claims one channel per lead for this device solver, the first whose solver has the same band
// type and valley index. The channels are appended in the order of the leads, which fixes the
// order of the transmission pairs. Calling it twice would append them twice.
void CbrSolver::setup(QuantumSolver* device, const std::vector<std::unique_ptr<Lead>>& leads,
                      const std::vector<double>& opts) {
    options = opts;
    doubleWeight = false;
    if (!options.empty()) particleCount = std::max(0, int(options[0]));
    solver = device;
    for (const std::unique_ptr<Lead>& lead : leads) {
        LeadChannel* claimed = nullptr;
        for (const std::unique_ptr<LeadChannel>& c : lead->channels) {
            // The search does not stop at the first match, because a Neumann boundary on any
            // channel of any lead doubles the weight of the states in solve.
            if (c->boundaryKind == kindNeumann) doubleWeight = true;
            if (!claimed && c->solver && c->solver->bandType == device->bandType &&
                c->solver->valleyIndex == device->valleyIndex)
                claimed = c.get();
        }
        if (!claimed)
            fatalError("ERROR: Quantum solvers in CBR region and lead regions incompatible (Cbr::setup)!");
        // The match above needs the solver, so it is cleared only afterwards. From here on a null
        // solver marks a one-point contact with a single mode for init, project and
        // referenceEnergy. It also keeps a later device solver of the same band and valley from
        // claiming this channel again.
        if (global->nDim == 1) claimed->solver = nullptr;
        channels.push_back(claimed);
    }
}

// Takes over the current eigenvalues, mode counts and lead potentials and sizes the arrays for
// them. It must run again whenever the potential or the states change. Arrays that would have no
// column for zero states get one, so that their addresses and leading dimensions stay valid.
void CbrSolver::init(const Array<double>& potential) {
    const int N = solver->commonStateCount();
    stateCount = N;
    eigenvalues.undefine();
    eigenvalues.allocate(1, std::max(N, 1));
    for (int k = 1; k <= N; ++k)
        eigenvalues(k) = solver->getEigenvalue(k, 0);
    channelCount = int(channels.size());
    // Every unordered pair of leads is counted, including each lead with itself: two leads give 3
    // pairs, three leads give 6.
    pairCount = channelCount * (channelCount + 1) / 2;
    reducedSize = 0;
    for (LeadChannel* c : channels) {
        if (c->solver)
            c->modeCount = c->solver->commonStateCount();
        else
            c->potential = potential(c->lead->position, 1, 1);
        // The reduced size is the sum of the modes of all claimed channels and sets the order of
        // the matrices in solve. Leads with 5 and 4 modes give 9.
        reducedSize += c->modeCount;
    }
    if (reducedSize == 0) fatalError("ERROR: The reduced size is 0 (Cbr::init)!");
    const int R = reducedSize;
    releaseWork();
    projections.undefine();
    projections.allocate(1, R, 1, std::max(N, 1));
    sigma.allocate(1, R, 1, R);
    gamma.allocate(1, R);
    for (Array<complex8>* a : {&g0, &g, &dysonMatrix, &dysonInverse})
        a->allocate(1, R, 1, R);
    eigenvectors.undefine();
    if (ildos) {
        fullSize = solver->subgrid->gridSize[0] * solver->subgrid->gridSize[1] * solver->subgrid->gridSize[2];
        if (fullSize == 0) fatalError("ERROR: The full size is 0 (Cbr::init)!");
        eigenvectors.allocate(1, fullSize, 1, std::max(N, 1));
        scaledProjections.allocate(1, std::max(N, 1), 1, R);
        stateToContact.allocate(1, std::max(N, 1), 1, R);
        gFull.allocate(1, fullSize, 1, R);
    }
}

// Fills projections(r, k) with the overlap of lead mode r and device state k on the contact
// points. Both amplitudes are divided by their box factors and neither is conjugated. The row r
// runs over the channels in order and over the modes inside each, the same order in which solve
// fills sigma.
void CbrSolver::project() {
    const Subgrid& s = *solver->subgrid;
    const std::array<int, 3> n = simulationCounts(s);
    const int points = n[0] * n[1] * n[2];
    std::vector<complex8> psi(std::size_t(points), 0.0);
    const double* wD = solver->boxFactors.data();
    // The lead modes at their contact points, divided by the lead's box factors, once per run.
    std::vector<std::vector<complex8>> modes;
    for (LeadChannel* c : channels) {
        // Channels without a solver add nothing to modes, and the counter m below does not advance
        // for them either. The two loops have to skip the same channels to stay in step.
        if (!c->solver) continue;
        const Lead& lead = *c->lead;
        const double* wL = c->solver->boxFactors.data();
        for (int a = 1; a <= c->modeCount; ++a) {
            std::vector<complex8> chi(std::size_t(lead.pointCount));
            for (int p = 1; p <= lead.pointCount; ++p) {
                const std::array<int, 3>& l = lead.leadIndices[std::size_t(p - 1)];
                chi[std::size_t(p - 1)] = c->solver->getAmplitude(l[0], l[1], l[2], 1, a, 0) / wL[p - 1];
            }
            modes.push_back(std::move(chi));
        }
    }
    for (int k = 1; k <= stateCount; ++k) {
        for (int z = 1; z <= n[2]; ++z)
            for (int y = 1; y <= n[1]; ++y)
                for (int x = 1; x <= n[0]; ++x)
                    psi[std::size_t(linearPosition(s, x, y, z))] = solver->getAmplitude(x, y, z, 1, k, 0);
        int r = 0;
        std::size_t m = 0;
        for (LeadChannel* c : channels) {
            const Lead& lead = *c->lead;
            if (!c->solver) {
                const int p = lead.points(1);
                // A one-point contact has no transverse mode, so the overlap is just the state's
                // value at that point divided by its box factor.
                projections(++r, k) = psi[std::size_t(p)] / wD[p];
                continue;
            }
            for (int a = 1; a <= c->modeCount; ++a, ++m) {
                complex8 sum = 0;
                for (int p = 1; p <= lead.pointCount; ++p) {
                    const int q = lead.points(p);
                    sum += modes[m][std::size_t(p - 1)] * psi[std::size_t(q)] / wD[q];
                }
                projections(++r, k) = sum;
            }
        }
        // The states are kept as getAmplitude returns them, with no division by the box factors,
        // unlike in the projections. The linear position x - 1 becomes the row, so ildosDensity is
        // ordered the same way.
        if (ildos)
            for (int x = 1; x <= fullSize; ++x)
                eigenvectors(x, k) = psi[std::size_t(x - 1)];
    }
}

namespace {

// The energies of a window from L to U in steps of dE: a window narrower than one step is the single energy
// L. The count is taken in floating point: a wide window or a tiny step would overflow an int.
double energyCount(double L, double U, double dE) {
    // Both ends of the window count: 0 to 1 in steps of 0.3 gives trunc(3.33) + 1 = 4 energies. dE
    // must be positive, which Cbr::setup checks.
    return U - L < dE ? 1 : std::trunc((U - L) / dE) + 1;
}

// The energies and the transmissions of every pair of leads must fit an int and the memory.
void checkEnergyCount(double count, int pairs, const std::string& what, double L, double U, double dE,
                      const std::string& where, const char* routine) {
    // Eight bytes for each energy and for each of its transmissions, so 1000 energies with 3 pairs
    // take 32000 bytes. A count that is nan fails the comparison below and ends in the error as
    // well.
    const double bytes = 8 * count * (1 + std::max(pairs, 1));
    if (count <= double(INT_MAX) && canHold(bytes)) return;
    fatalError(formatString("ERROR: The energy window of %s from %g to %g eV in steps of %g eV has %.3E "
                            "energies, whose transmissions take ",
                            what.c_str(), L / Units::eV, U / Units::eV, dE / Units::eV, count) +
               memoryExcess(bytes) + ": " + where + " (" + routine + ")!");
}

} // namespace

// Builds the energies and the transmission array for them. It needs the eigenvalues and the pair
// count from init. A relative bound is a fraction of the eigenvalue range: with states from 0.1 to
// 0.5, a minimum of 0.25 means 0.2. Without states that range is zero and a relative bound becomes
// 0.
void CbrSolver::setEnergyGrid(double minE, bool minRel, double maxE, bool maxRel, double dE,
                              const std::string& where) {
    energies.undefine();
    transmission.undefine();
    double lo = stateCount > 0 ? eigenvalues(1) : 0, hi = stateCount > 0 ? eigenvalues(stateCount) : 0;
    if (hole()) std::swap(lo, hi);
    const double span = hi - lo;
    double U = maxRel ? lo + maxE * span : maxE;
    double L = minRel ? lo + minE * span : minE;
    // Bounds may arrive in either order, for example when one is relative and the other absolute;
    // the count and the step need L to be the lower one.
    if (L > U) std::swap(L, U);
    const double count = energyCount(L, U, dE);
    checkEnergyCount(count, pairCount, "CBR solver '" + (solver ? solver->name : std::string()) + "'", L, U,
                     dE, where, "CbrSolver::setEnergyGrid");
    const int nE = int(count);
    // The step is stretched so that the last energy falls on U. The four energies from 0 to 1
    // asked for with 0.3 lie 1/3 apart. A single energy gets step 0, which avoids a division by
    // zero.
    const double step = nE > 1 ? (U - L) / (nE - 1) : 0;
    energies.allocate(1, nE);
    for (int i = 1; i <= nE; ++i)
        energies(i) = L + (i - 1) * step;
    if (particleCount > 1) initTwoParticleModel();
    transmission.allocate(1, std::max(pairCount, 1), 1, nE);
}

// Computes the Green's function between the lead modes at energy E as g = g0 * (1 - sigma *
// g0)^-1, where g0 comes from the closed region's states and sigma from the leads. With one mode
// this is g0 / (1 - sigma * g0). It leaves g, gamma and, with ildos, gFull for calculate, and
// returns false when the linear system cannot be solved, in which case these must not be used.
bool CbrSolver::solve(double E) {
    const int R = reducedSize, N = stateCount;
    const bool h = hole();
    std::fill(sigma.data(), sigma.data() + sigma.size(), complex8(0));
    int r = 0;
    // The channels' modes are laid out once per particle, so the reduced arrays need particleCount
    // times as many rows. calculate finds the blocks again by the same layout.
    for (int p = 1; p <= particleCount; ++p)
        for (LeadChannel* c : channels)
            for (int a = 1; a <= c->modeCount; ++a) {
                ++r;
                sigma(r, r) = c->selfEnergy(E, h, a);
                gamma(r) = -2 * sigma(r, r).imag();
            }
    const double w = doubleWeight ? 2 : 1;
    std::fill(g0.data(), g0.data() + g0.size(), complex8(0));
    if (ildos)
        std::fill(scaledProjections.data(), scaledProjections.data() + scaledProjections.size(), complex8(0));
    for (int k = 1; k <= N; ++k) {
        const double denominator = E - eigenvalues(k);
        // A state exactly at E is left out, as dividing by zero would fill g0 with infinities. Its
        // row of scaledProjections stays at the zeros written above.
        if (denominator == 0) {
            out::line("WARNING: Energy denominator vanishes (Cbr::solve)!");
            if (ildos) out::line("WARNING: Energy denominator vanishes (Cbr::solve)!");
            continue;
        }
        const complex8 f = w / denominator;
        const complex8* P = &projections(1, k);
        // Adds f * P * P^T without conjugation, matching the plain products in project. P is
        // column k of projections, which is contiguous because the first index runs fastest.
        dense_zgeru(R, R, f, P, P, g0.data());
        if (ildos)
            for (int r = 1; r <= R; ++r)
                scaledProjections(k, r) = f * P[r - 1];
    }
    std::fill(dysonMatrix.data(), dysonMatrix.data() + dysonMatrix.size(), complex8(0));
    std::fill(dysonInverse.data(), dysonInverse.data() + dysonInverse.size(), complex8(0));
    // dysonInverse starts as the identity because zgesv overwrites its right-hand side with the
    // solution, which here is the inverse. dysonMatrix is overwritten too and holds only the
    // factors afterwards.
    for (int i = 1; i <= R; ++i)
        dysonMatrix(i, i) = dysonInverse(i, i) = 1;
    // Sigma is diagonal: (1 - Sigma G0)(i, j) = delta_ij - Sigma_ii G0_ij.
    for (int j = 1; j <= R; ++j)
        for (int i = 1; i <= R; ++i)
            dysonMatrix(i, j) -= sigma(i, i) * g0(i, j);
    // pivots is a vector of int handed to LAPACK through a cast, so a build with 64-bit LAPACK
    // integers must fail here instead of writing past its end.
    static_assert(sizeof(lapack_int) == sizeof(int));
    pivots.resize(std::size_t(R));
    const lapack_int info =
        LAPACKE_zgesv(LAPACK_COL_MAJOR, R, R, reinterpret_cast<lapack_complex_double*>(dysonMatrix.data()), R,
                      reinterpret_cast<lapack_int*>(pivots.data()),
                      reinterpret_cast<lapack_complex_double*>(dysonInverse.data()), R);
    if (info != 0) {
        std::ostringstream line;
        line << "WARNING: zgesv failure, info = " << info << " (Cbr::solve)! at energy " << E << " eV";
        out::line(line.str());
        return false;
    }
    dense_zgemm(0, 0, R, R, R, 1.0, g0.data(), R, dysonInverse.data(), R, 0.0, g.data(), R);
    // The full Green's function g0Full X with g0Full = Psi S (S(k, r) = w P_k(r) / (E - E_k)), as
    // Psi (S X): the product over the device points runs once, at the contact-space width.
    if (ildos) {
        // The allocated row count, at least 1 even without states. It has to be this value and not
        // N, because it is also the leading dimension of the arrays.
        const int n = scaledProjections.extent(1);
        dense_zgemm(0, 0, n, R, R, 1.0, scaledProjections.data(), n, dysonInverse.data(), R, 0.0,
                    stateToContact.data(), n);
        dense_zgemm(0, 0, fullSize, R, n, 1.0, eigenvectors.data(), fullSize, stateToContact.data(), n, 0.0,
                    gFull.data(), fullSize);
    }
    return true;
}

// Sums the transmission of every pair of leads over their modes at each energy and, with ildos,
// integrates the density each lead injects. Results stay in transmission and ildosDensity, and an
// energy that solve could not handle is counted in failedEnergies without ending the run.
void CbrSolver::calculate() {
    const int nE = energies.hasData() ? energies.extent(1) : 0;
    std::fill(transmission.data(), transmission.data() + transmission.size(), 0.0);
    const int P = particleCount, L = P > 0 ? channelCount / P : 0;
    const int n = solver->subgrid->gridSize[0] * solver->subgrid->gridSize[1] * solver->subgrid->gridSize[2];
    if (ildos) {
        ildosDensity.undefine();
        ildosDensity.allocate(1, n, 1, std::max(channelCount, 1));
        std::fill(ildosDensity.data(), ildosDensity.data() + ildosDensity.size(), 0.0);
    }
    // First reduced index (from 1) of each single-particle channel, and the single-particle reduced size.
    std::vector<int> first(std::size_t(L) + 1, 1);
    // Running sums of the mode counts give each channel's first row: 5 and 4 modes give 1, 6 and
    // 10, and so a block size of 9 per particle.
    for (int c = 0; c < L; ++c)
        first[std::size_t(c) + 1] = first[std::size_t(c)] + channels[std::size_t(c)]->modeCount;
    const int Rp = L > 0 ? first[std::size_t(L)] - 1 : 0;
    failedEnergies = 0;
    for (int i = 1; i <= nE; ++i) {
        if (!solve(energies(i))) {
            ++failedEnergies;
            // nan marks the failed energy in every pair, so it cannot be taken for a true zero. It
            // also adds nothing to the density.
            for (int c = 1; c <= pairCount; ++c)
                transmission(c, i) = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        int c = 0;
        for (int j = 0; j < P; ++j)
            for (int k = 0; k < L; ++k)
                for (int l = 0; l < P; ++l)
                    for (int m = k; m < L; ++m) {
                        ++c;
                        const int r0 = j * Rp + first[std::size_t(k)],
                                  r1 = r0 + channels[std::size_t(k)]->modeCount;
                        const int c0 = l * Rp + first[std::size_t(m)],
                                  c1 = c0 + channels[std::size_t(m)]->modeCount;
                        double t = 0;
                        for (int b = c0; b < c1; ++b)
                            for (int a = r0; a < r1; ++a) {
                                t += gamma(a) * gamma(b) * std::norm(g(a, b));
                                // For a mode with itself the sum becomes |1 - i * gamma * g|^2,
                                // the reflection back into the mode. With gamma = 1 and g = -0.5i
                                // it is 0.25 - 1 + 1 = 0.25, and a mode with gamma = 0 gives 1,
                                // full reflection.
                                if (a == b) t += 1 + 2 * gamma(a) * g(a, a).imag();
                            }
                        transmission(c, i) += t;
                    }
        // Each energy stands for the interval up to the next one, so the last has no interval and
        // is left out. A window with a single energy therefore leaves the density at zero.
        if (ildos && i < nE) {
            const double dE = energies(i + 1) - energies(i);
            for (int j = 0; j < P; ++j)
                for (int k = 0; k < L; ++k) {
                    const int q = j * L + k + 1;
                    for (int a = 0; a < channels[std::size_t(k)]->modeCount; ++a) {
                        const int r = j * Rp + first[std::size_t(k)] + a;
                        const double f = gamma(r) * dE / (2 * M_PI);
                        // Row j * n + x selects the device point within the block of particle j,
                        // and each particle and lead has its own column q.
                        for (int x = 1; x <= n; ++x)
                            ildosDensity(x, q) += std::norm(gFull(j * n + x, r)) * f;
                    }
                }
        }
    }
    // The work arrays are gone after this, so solve cannot be called again until init has
    // allocated them anew. The energies and results stay.
    releaseWork();
}

// Frees the arrays that are needed only while energies are being solved. It runs from init, at the
// end of calculate and from the destructor, so it has to cope with arrays that are already
// released.
void CbrSolver::releaseWork() {
    for (Array<complex8>* a :
         {&sigma, &g0, &g, &dysonMatrix, &dysonInverse, &scaledProjections, &stateToContact, &gFull})
        a->undefine();
    gamma.undefine();
}

// ---- The calculations and their list ----

namespace {

// Where the periodic boundary of a CBR region along global axis f comes from: the region's boundary item, or
// the periodic grid that the region spans whole.
std::string periodicBoundaryText(const QuantumRegion& region, int f) {
    // f indexes the axis letters and both location arrays unchecked, so it must be 0 to 2. The
    // caller passes entries of axisMap.
    const std::string axis(1, "xyz"[f]);
    const std::string& item = region.boundaryLocations[f];
    if (item.find("' = periodic") != std::string::npos)
        return "The boundary of quantum region '" + region.name + "' along " + axis + " is " + item + ".";
    return "Quantum region '" + region.name + "' spans the periodic grid along " + axis + " whole (" +
           region.extentLocations[f] + "), which makes its boundary there periodic.";
}

} // namespace

// Reads the energy window, checks the region and builds leads and solvers, stopping the run on bad
// input before any transmission is computed. It appends to the lists of leads and solvers, so it
// is meant for one call per object.
void Cbr::setup(const CbrIn& group, const Quantum& quantum) {
    out::line("Cbr setup '" + group.getName() + "' ...");
    // An absolute bound wins over a relative one when it is given. The two ends are decided
    // separately, so one may be absolute and the other relative.
    minRelative = group.absMinGiven == 0;
    minEnergy = minRelative ? group.rel_min_energy : group.abs_min_energy;
    maxRelative = group.absMaxGiven == 0;
    maxEnergy = maxRelative ? group.rel_max_energy : group.abs_max_energy;
    deltaEnergy = group.delta_energy;
    const std::string step = group.itemLocation("delta_energy", formatG(deltaEnergy / Units::eV));
    // Written as a negated test so that nan is refused along with zero, negative and infinite
    // steps; energyCount divides by this value.
    if (!(deltaEnergy > 0 && std::isfinite(deltaEnergy)))
        fatalError("ERROR: The energy step must be positive: " + step + " (Cbr::setup)!");
    windowLocation = group.itemLocation(minRelative ? "rel_min_energy" : "abs_min_energy",
                                        formatG(minRelative ? minEnergy : minEnergy / Units::eV)) +
                     ", " +
                     group.itemLocation(maxRelative ? "rel_max_energy" : "abs_max_energy",
                                        formatG(maxRelative ? maxEnergy : maxEnergy / Units::eV)) +
                     " and " + step;
    // An absolute window is counted now, with one pair of leads, before anything is solved.
    if (!minRelative && !maxRelative)
        checkEnergyCount(
            energyCount(std::min(minEnergy, maxEnergy), std::max(minEnergy, maxEnergy), deltaEnergy), 1,
            "CBR '" + group.getName() + "'", std::min(minEnergy, maxEnergy), std::max(minEnergy, maxEnergy),
            deltaEnergy, windowLocation, "Cbr::setup");
    ildos = group.ildos;
    options = group.options;
    name = group.getName();
    const QuantumRegion* device = quantum.findRegion(name);
    if (!device) fatalError("ERROR: Quantum region '" + name + "' does not exist (Cbr::setup)!");
    if (device->subgrid.dimensionChanged) fatalError(regionError(name, "is degenerate"));
    const Subgrid& s = device->subgrid;
    if (s.gridSize[0] * s.gridSize[1] * s.gridSize[2] == 0) fatalError(regionError(name, "has zero size"));
    for (int d = 0; d < global->nDim; ++d)
        if (unsigned(s.boundary[d]) == kindPeriodic)
            fatalError("ERROR: No periodic boundary conditions allowed (Cbr::setup)!\n" +
                       periodicBoundaryText(*device, s.axisMap[d]));
    // CbrSolver::setup cuts this value to an int and calculate divides the channel count by it, so
    // values below 1 stop here. A value such as 2.7 passes and counts as 2.
    if (!options.empty() && options[0] < 1) {
        std::ostringstream text;
        text << "ERROR: The first value of 'options' of cbr '" << name << "' is the particle count; "
             << options[0] << " is below 1 (Cbr::setup)!";
        fatalError(text.str());
    }
    // In 1D the two ends of the region are the leads, so any lead groups in the input are not
    // read. In 2D and 3D each lead group must carry the name of an existing quantum region.
    if (global->nDim == 1) {
        for (int end = 0; end < 2; ++end) {
            leads.push_back(std::make_unique<Lead>());
            leads.back()->setupEnd(*global, *device, end);
        }
    } else {
        for (const std::unique_ptr<NamedGroup>& leadGroup : group.leads) {
            const QuantumRegion* region = quantum.findRegion(leadGroup->getName());
            if (!region)
                fatalError("ERROR: Quantum region '" + leadGroup->getName() +
                           "' does not exist (Cbr::setup)!");
            leads.push_back(std::make_unique<Lead>());
            leads.back()->setup(*global, *device, *region);
        }
    }
    for (const std::unique_ptr<QuantumSolver>& S : device->solvers) {
        if (ildos && S->componentCount > 1)
            fatalError("ERROR: ILDOS of CBR region '" + name + "' needs single-component states; solver '" +
                       S->name + "' has " + std::to_string(S->componentCount) + " components (Cbr::setup)!");
        // The leads have to be complete by now, since each solver searches their channels while it
        // is set up.
        solvers.push_back(std::make_unique<CbrSolver>(global, ildos));
        solvers.back()->setup(S.get(), leads, options);
    }
}

// Each solver finishes and frees its work arrays before the next one starts, so the large matrices
// exist for one solver at a time. The potential is read only for leads without a solver of their
// own.
void Cbr::run(const Array<double>& potential) {
    for (const std::unique_ptr<CbrSolver>& s : solvers) {
        s->init(potential);
        s->project();
        s->setEnergyGrid(minEnergy, minRelative, maxEnergy, maxRelative, deltaEnergy, windowLocation);
        s->calculate();
    }
}

void CbrList::setup(const std::vector<std::unique_ptr<CbrIn>>& groups, Global* global,
                    const Quantum& quantum) {
    for (const std::unique_ptr<CbrIn>& group : groups) {
        list.push_back(std::make_unique<Cbr>(global));
        list.back()->setup(*group, quantum);
    }
}

// Runs every calculation and returns one text per solver that had failed energies, for example "2
// energies of '...'", so the caller can report them together. An empty result means that no energy
// failed, or that there was nothing to run.
std::vector<std::string> CbrList::run(const Array<double>& potential) {
    std::vector<std::string> failed;
    if (list.empty()) return failed;
    Timer timer("CBR Time: ");
    timer.start();
    out::text("\n\n ***  Calculating CBR Transmission ****\n");
    for (const std::unique_ptr<Cbr>& cbr : list) {
        cbr->run(potential);
        for (const std::unique_ptr<CbrSolver>& s : cbr->solvers)
            if (s->failedEnergies > 0)
                failed.push_back(std::to_string(s->failedEnergies) +
                                 (s->failedEnergies == 1 ? " energy of '" : " energies of '") +
                                 s->solver->name + "' (cbr '" + cbr->name + "') with transmission nan");
    }
    timer.print("");
    return failed;
}

} // namespace semquill
