// The optical transitions of the optics region at the k points of its grid: the states of every solved
// point (from the solver, or synthesized), their energies and occupations at the grid points that use them,
// the strength S = 2 m0 |<f| e . p |i>|^2 / hbar^2 (eV) of every allowed pair per polarization, the merging
// of spin partners, and the tables at k = 0.
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <utility>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/units.hpp"
#include "physics/currents.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/optics/band_parameter_grid.hpp"
#include "physics/optics/momentum_matrix_element.hpp"
#include "physics/optics/optics.hpp"
#include "physics/optics/optics_output.hpp"
#include "physics/optics/optics_spinors.hpp"
#include "physics/poisson_solver.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

// Sizes the per-state tables for one run and inverts kMap. Arrays left from an earlier run are
// undefined first, so this can be called again, but it has to run before solveKPoints, which takes
// its state limit from charges and its target points from mapPoints.
void Optics::allocateStates(const QuantumSolver& solver) {
    const int N = solver.numElectronStates + solver.numHoleStates;
    for (Array<double>* a : {&eigenvalues, &occupations}) {
        a->undefine();
        a->allocate(kMap.lower(1), kMap.upper(1), kMap.lower(2), kMap.upper(2), 1, N);
        // Slots of states that a solver does not deliver keep this zero, since the store methods
        // write only as many states as they get.
        std::fill(a->data(), a->data() + a->size(), 0.0);
    }
    charges.undefine();
    charges.allocate(1, N);
    // Hole states come first in the numbering. With 6 hole and 2 electron states, slots 1 to 6 get
    // +1 and slots 7 and 8 get -1; with fullBandDensity all eight get +1, and the pair selection
    // in computeTransitions then sees them as one kind.
    for (int s = 1; s <= N; ++s)
        charges(s) = s <= solver.numHoleStates || solver.fullBandDensity ? 1.0 : -1.0;
    // Several points (i, l) of the map may share one grid point, so each grid point keeps a list.
    // The values of kMap index this vector directly and must lie in 0..gridCount-1.
    mapPoints.assign(std::size_t(gridCount), {});
    for (int l = kMap.lower(2); l <= kMap.upper(2); ++l)
        for (int i = kMap.lower(1); i <= kMap.upper(1); ++i)
            mapPoints[std::size_t(kMap(i, l))].push_back({i, l});
    componentTarget.reset();
    if (outputComponents) {
        componentTarget = std::make_unique<OpticsKDisperionTarget>();
        componentTarget->init(kGrid(), N);
    }
}

// Overwrites chosen entries of the parameter table in every cell, so the whole region then has one
// value for them, whatever its materials. Entries without their have flag keep what the database
// gave.
void Optics::overrideKpParameters(Array<double>& P) const {
    const double h2m = Units::hbar2_2m0;
    auto set = [&](std::initializer_list<int> entries, double value) {
        for (int z = P.lower(3); z <= P.upper(3); ++z)
            for (int y = P.lower(2); y <= P.upper(2); ++y)
                for (int x = P.lower(1); x <= P.upper(1); ++x)
                    for (int e : entries)
                        P(x, y, z, e) = value;
    };
    // kaneP is stored as given, while the S, L, M and N overrides are plain factors multiplied by
    // hbar^2 / (2 m0).
    if (haveEP) set({9, 10}, kaneP);
    if (haveS) set({7, 8}, overrideS * h2m);
    if (haveL) set({0, 1}, overrideL * h2m);
    if (haveM) set({2, 3, 4}, overrideM * h2m);
    if (haveN) set({5, 6}, overrideN * h2m);
}

// Solves each distinct k point once and spreads the result over the grid points that borrow it.
// The material tables do not depend on k, so they are built once, before the loop.
void Optics::solveKPoints(QuantumSolver& solver) {
    Array<double> M, P;
    computeBandParameterGrid(*database, *structure, *solver.subgrid, solver.bandType, M, P);
    // This must precede the loop, because computeTransitions reads P. The changed table goes to
    // the momentum operator only; the solver call is not given it.
    if (overrideKp) overrideKpParameters(P);
    // The grid points that use each solved point, in increasing order.
    std::vector<std::vector<int>> users(static_cast<std::size_t>(solvedCount));
    for (int j = 0; j < gridCount; ++j)
        users[std::size_t(gridKPoint(j))].push_back(j);
    // The gamma point is solved first, the others follow in increasing order. With gammaIndex 2
    // and four solved points the queue is 2, 0, 1, 3.
    std::vector<int> queue{gammaIndex};
    for (int J = 0; J < solvedCount; ++J)
        if (J != gammaIndex) queue.push_back(J);
    for (int J : queue) {
        // The set lives for one pass only, so everything that needs the wave functions of this
        // point has to be done before the pass ends.
        OpticsStateSet set;
        solveAtKPoint(solver, J, set);
        // A solver may return more states than the optics counts; those beyond are not used.
        const int n = std::min(set.eigenvalues.upper(1), charges.upper(1));
        if (componentTarget)
            for (int s = 1; s <= n; ++s) {
                Array<complex8> psi;
                psi.pointsTo(set.waveFunctions, s);
                for (int j : users[std::size_t(J)])
                    for (const auto& [i, l] : mapPoints[std::size_t(j)])
                        componentTarget->put(s, i, l, psi, solver.boxFactors);
                psi.undefine();
            }
        for (int j : users[std::size_t(J)]) {
            storeEigenvalues(j, set);
            storeOccupations(j, set);
            for (const auto& polarization : polarizations)
                computeTransitions(solver, M, P, j, gridSymmetryOp(j), set, *polarization);
        }
    }
    M.undefine();
    P.undefine();
}

// Fills the set with energies, wave functions and occupations of solved point J. The states come
// from one of three sources: already solved ones copied out of the solver in three dimensions,
// analytic test states, or a new solution at this k. Spin alignment follows before the
// occupations, which are computed from the final wave functions.
void Optics::solveAtKPoint(QuantumSolver& solver, int J, OpticsStateSet& set) {
    const KVector k{solvedKVectors(J, 1), solvedKVectors(J, 2), solvedKVectors(J, 3)};
    const int n = maxStateCount(solver);
    const Subgrid& g = *solver.subgrid;
    if (dimension == 3) {
        set.waveFunctions.allocate(1, g.gridSize[0], 1, g.gridSize[1], 1, g.gridSize[2], 1,
                                   solver.componentCount, 1, n);
        set.eigenvalues.allocate(1, n);
        for (int s = 1; s <= n; ++s) {
            set.eigenvalues(s) = solver.getEigenvalue(s, 0);
            Array<complex8> psi;
            psi.pointsTo(set.waveFunctions, s);
            solver.getWavefunction(psi, s, 0);
            psi.undefine();
        }
    } else if (synthesize) {
        // The tables of allocateStates and the signs in charges follow the solver's counts, with
        // holes in the first slots. Synthesized states with other counts would land in slots of
        // the wrong charge, so both numbers are checked. Index 0 holds the electrons, 1 to 3 the
        // hole kinds.
        if (synthUp[0] + synthDown[0] != solver.numElectronStates)
            fatalMessage("Number of electrons to synthesize must equal the total number of electrons.");
        int holes = 0;
        for (int kind = 1; kind < 4; ++kind)
            holes += synthUp[std::size_t(kind)] + synthDown[std::size_t(kind)];
        if (holes != solver.numHoleStates)
            fatalMessage("Number of holes to synthesize must equal the total number of holes.");
        synthesizeTestStates(solver, k.data(), set.eigenvalues, set.waveFunctions);
    } else {
        solver.solveAtK(*database, *structure, k, poisson->potential, set.eigenvalues, set.waveFunctions, 0);
    }
    const int states = set.eigenvalues.upper(1);
    // Spin partners are taken to be neighbours, (1, 2), (3, 4) and so on, which is why an odd
    // number of states is refused. A single-band solver skips this step.
    if (spinAlign && solver.bandCount != 1) {
        if (states % 2 != 0) fatalMessage("align spin only allowed for an even number of eigenvectors.");
        const std::array<complex8, 3> axis =
            dimension == 3 ? std::array<complex8, 3>{0.0, 0.0, 1.0} : std::array<complex8, 3>{1.0, 0.0, 0.0};
        for (int s = 1; s < states; s += 2) {
            Array<complex8> a, b;
            a.pointsTo(set.waveFunctions, s);
            b.pointsTo(set.waveFunctions, s + 1);
            OpticsSpinor::alignPair(axis, a, b, solver.boxFactors);
            a.undefine();
            b.undefine();
        }
    }
    set.occupations.allocate(1, states);
    std::fill(set.occupations.data(), set.occupations.data() + set.occupations.size(), 0.0);
    // Synthesized states keep the zero occupations set above; no quasi-Fermi level is read for
    // them.
    if (synthesize) return;
    // The quasi-Fermi levels on the solver's subgrid.
    const int* o = g.offsets;
    Array<double> electrons(1, g.gridSize[0], 1, g.gridSize[1], 1, g.gridSize[2]), holes;
    holes.allocate(electrons);
    for (int z = 1; z <= g.gridSize[2]; ++z)
        for (int y = 1; y <= g.gridSize[1]; ++y)
            for (int x = 1; x <= g.gridSize[0]; ++x) {
                electrons(x, y, z) = currents->fermiElectrons(x + o[0], y + o[1], z + o[2]);
                holes(x, y, z) = currents->fermiHoles(x + o[0], y + o[1], z + o[2]);
            }
    for (int s = 1; s <= states; ++s)
        set.occupations(s) = solver.stateDensity(set.eigenvalues, set.waveFunctions, s, electrons, holes);
    electrons.undefine();
    holes.undefine();
}

// Copies the energies of a solved point to all map points of grid point j. The smaller of the two
// state counts bounds the loop, so surplus states of the solver are dropped.
void Optics::storeEigenvalues(int j, const OpticsStateSet& set) {
    const int n = std::min(set.eigenvalues.upper(1), eigenvalues.upper(3));
    for (const auto& [i, l] : mapPoints[std::size_t(j)])
        for (int s = 1; s <= n; ++s)
            eigenvalues(i, l, s) = set.eigenvalues(s);
}

void Optics::storeOccupations(int j, const OpticsStateSet& set) {
    const int n = std::min(set.occupations.upper(1), occupations.upper(3));
    for (const auto& [i, l] : mapPoints[std::size_t(j)])
        for (int s = 1; s <= n; ++s)
            occupations(i, l, s) = set.occupations(s);
}

// Hands the operator the mass tensor and the parameter list cell by cell. The tensor indices of M
// start at 1, the parameter index of P at 0.
void Optics::setOperatorMaterial(MomentumMatrixElement& element, Array<double>& M, Array<double>& P) const {
    // Views of the nine tensor elements and the fourteen parameters, each over the cells.
    Array<double> tensor[3][3], parameter[14];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            tensor[r][c].pointsTo(M, r + 1, c + 1);
    for (int p = 0; p < 14; ++p)
        parameter[p].pointsTo(P, p);
    // A direction with n points has n - 1 cells, but one with a single point still needs one. An
    // upper bound of 5 gives cells 1 to 4, an upper bound of 1 is raised to 2 and gives cell 1.
    const int L[3] = {std::max(M.upper(1), 2), std::max(M.upper(2), 2), std::max(M.upper(3), 2)};
    for (int k = 1; k < L[2]; ++k)
        for (int j = 1; j < L[1]; ++j)
            for (int i = 1; i < L[0]; ++i) {
                Matrix3 A{};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        A(r, c) = tensor[r][c](i, j, k);
                std::array<double, 14> list;
                for (int p = 0; p < 14; ++p)
                    list[std::size_t(p)] = parameter[p](i, j, k);
                element.setMaterialCell(A, list, i, j, k);
            }
    for (auto& row : tensor)
        for (Array<double>& a : row)
            a.undefine();
    for (Array<double>& a : parameter)
        a.undefine();
    // Comes last because it needs the material of all cells in place.
    element.initialize();
}

// Adds the transitions of one grid point and one polarization. The operator is built anew in each
// call, since it depends on the grid point's own k and on the polarization; a is the symmetry
// operation that leads from the solved point to this grid point.
void Optics::computeTransitions(const QuantumSolver& solver, Array<double>& M, Array<double>& P, int j, int a,
                                OpticsStateSet& set, OpticsPolarization& polarization) {
    const double k[3] = {gridKVectors(j, 1), gridKVectors(j, 2), gridKVectors(j, 3)};
    const Subgrid& g = *solver.subgrid;
    auto element = MomentumMatrixElement::create(solver.bandCount != 1);
    element->setup(dimension, g.gridSize, solver.componentCount, solver.coordinates);
    element->symmetrize = symmetrizeOperators;
    element->zincblende = global->crystal == 0;
    element->centralDifferences = centralDifferences;
    // Mode 0 wins when both approximations are switched on; mode 2 means neither.
    element->setMode(interbandApproximation ? 0 : intrabandApproximation ? 1 : 2);
    // This is the k of the grid point, not of the solved point it borrows from, so the states
    // below have to be turned to match it.
    element->setWaveVector(k);
    // The k.p velocity is built in crystal axes and then turned, with the Hamiltonian's rotation, into the
    // axes of the region: the polarization, given in simulation axes, enters in crystal axes. The
    // single-band operator works in the region's axes throughout.
    std::array<complex8, 3> u = polarization.vector;
    if (solver.bandCount != 1)
        for (int i = 0; i < 3; ++i) {
            u[std::size_t(i)] = 0.0;
            for (int c = 0; c < 3; ++c)
                u[std::size_t(i)] += global->rotation[i][c] * polarization.vector[std::size_t(c)];
        }
    element->setupBulk(u.data());
    double axes[3][3];
    rotateVectors(axes, g.axes, global->rotation);
    element->rotateBulk(axes);
    if (debugLevel > 2 && std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]) < 1e-10) {
        out::line("");
        std::ostringstream head;
        head << polarization.name << " ";
        writeComplexVector(head, polarization.vector);
        head << ":";
        out::line(head.str());
        element->print();
        out::line("");
    }
    setOperatorMaterial(*element, M, P);

    // A solver may return more states than the optics counts; those beyond are not used.
    const int n = std::min(set.eigenvalues.upper(1), charges.upper(1));
    // The states of the grid point: those of the solved point, turned into place for a borrowed one.
    std::vector<Array<complex8>> states(std::size_t(n + 1));
    // Operation 0 is the solved point itself: its states are used through views, without a copy.
    // Only turned states get storage of their own.
    const bool turned = a != 0 && (dimension == 1 || dimension == 2);
    for (int s = 1; s <= n; ++s) {
        Array<complex8>& psi = states[std::size_t(s)];
        if (!turned) {
            psi.pointsTo(set.waveFunctions, s);
            continue;
        }
        Array<complex8> source, step;
        source.pointsTo(set.waveFunctions, s);
        // The symmetry turn is wrapped between a quarter turn and its inverse in the first angle.
        // For symmetryOrder 4 and a = 1 the middle turn is pi / 2. Input and output alternate
        // between psi and step, so no call reads the array it writes.
        OpticsSpinor::rotate(source, psi, -std::numbers::pi / 2, 0);
        OpticsSpinor::rotate(psi, step, 0, a * 2 * std::numbers::pi / symmetryOrder);
        OpticsSpinor::rotate(step, psi, std::numbers::pi / 2, 0);
        source.undefine();
        step.undefine();
    }
    const double toStrength = 2 * Units::m0 / (Units::hbar * Units::hbar);
    for (int i = 1; i <= n; ++i) {
        // Only the initial state's occupation is tested here; how full the final state is does not
        // matter for the list.
        if (electronOccupation(i, set.occupations(i)) < occupationThreshold) continue;
        for (int f = 1; f <= n; ++f) {
            const double dE = set.eigenvalues(f) - set.eigenvalues(i);
            if (f == i) continue;
            // Without this switch both directions of a pair are visited, (i, f) with dE and (f, i)
            // with -dE.
            if (energyAllowedOnly && dE <= 0) continue;
            // Integer division numbers the spin pairs: states 3 and 4 both give 1, so the pair's
            // inner transition is left out, while 2 and 3 give 0 and 1 and stay.
            if (spinDegeneracy && (i - 1) / 2 == (f - 1) / 2) continue;
            // Equal charges mark an intraband pair, different ones an interband pair. With both
            // switches off no pair is left.
            if (!interband && charges(i) != charges(f)) continue;
            if (!intraband && charges(i) == charges(f)) continue;
            if (std::fabs(dE) < energyThreshold) continue;
            const complex8 m = element->evaluate(states[std::size_t(i)], states[std::size_t(f)], false);
            const double S = toStrength * std::norm(m);
            if (S >= transitionThreshold) polarization.addTransition(j, kMap, {i, f, S});
        }
    }
    // Releases views and turned copies alike. Element 0 is never filled, because states count from
    // 1, hence the test.
    for (Array<complex8>& psi : states)
        if (psi.hasData()) psi.undefine();
    element->release();
}

// Replaces transitions between single spin states by transitions between spin pairs, adding up to
// four strengths for each. A map from 3 to 6 belongs to pair 2 to pair 3, which sums 3-5, 3-6, 4-5
// and 4-6; missing combinations count as zero.
void combineSpinTransitions(std::vector<std::unique_ptr<OpticsTransitionMap>>& list) {
    std::map<std::pair<int, int>, const OpticsTransitionMap*> old;
    for (const auto& map : list)
        old.emplace(std::make_pair(map->from, map->to), map.get());
    std::vector<std::unique_ptr<OpticsTransitionMap>> merged;
    std::map<std::pair<int, int>, bool> made;
    for (const auto& map : list) {
        const int p = (map->from - 1) / 2 + 1, q = (map->to - 1) / 2 + 1;
        // The first member met creates the merged map and collects all partners at once, so later
        // members are skipped. The new list keeps the order of first appearance.
        if (!made.emplace(std::make_pair(p, q), true).second) continue;
        auto pair = std::make_unique<OpticsTransitionMap>();
        const Array<double>& v = map->values;
        pair->values.allocate(v.lower(1), v.upper(1), v.lower(2), v.upper(2));
        std::fill(pair->values.data(), pair->values.data() + pair->values.size(), 0.0);
        pair->from = p;
        pair->to = q;
        for (int a : {2 * p - 1, 2 * p})
            for (int b : {2 * q - 1, 2 * q}) {
                const auto found = old.find({a, b});
                if (found == old.end()) continue;
                const Array<double>& w = found->second->values;
                // Adds in storage order, so all maps of a list must have the same extents as the
                // first one.
                for (int t = 0; t < pair->values.size(); ++t)
                    pair->values[t] += w[t];
            }
        merged.push_back(std::move(pair));
    }
    // The lookup table holds plain pointers into the old list, so that list may be replaced only
    // after the last sum.
    list.swap(merged);
}

// Energies, occupations, charges and transition maps change together from states to pairs, because
// a map's from and to index the other tables. It belongs after solveKPoints, whose pair selection
// works on single states, and must run only once: a second call would pair the pairs.
void Optics::combineSpinPairs() {
    OpticsSpinHelper::cropSpinInPlace(eigenvalues);
    OpticsSpinHelper::cropSpinInPlace(occupations);
    OpticsSpinHelper::cropSpinInPlace(charges);
    for (const auto& polarization : polarizations)
        combineSpinTransitions(polarization->transitions);
    if (componentTarget) componentTarget->finish();
}

void Optics::outputSpectra() {
    outputEigenvalueSpectrum();
    if (outputTransitions)
        for (const auto& polarization : polarizations)
            outputTransitionSpectra(*polarization);
    if (componentTarget) {
        const std::string folder = global->output.createPath();
        componentTarget->write(OpticsOutput::fileName(folder, "component", regionName, "%s", "disp"),
                               OpticsOutput::fileName(folder, "componentk0", regionName, "", "dat"));
    }
}

void Optics::outputEigenvalueSpectrum() {
    const std::string file =
        OpticsOutput::fileName(global->output.createPath(), "evs", regionName, "", "dat");
    OpticsOutput::outputTable(file, "Optics::outputEigenvalueSpectrum()", [&](std::ostream& os) {
        os << "Eigenvalue [eV]\tOccupation\tCharge [e]\n";
        // Without data the table consists of its header line only. The rows are those of map point
        // (0, 0).
        if (!eigenvalues.hasData()) return;
        for (int s = eigenvalues.lower(3); s <= eigenvalues.upper(3); ++s)
            os << eigenvalues(0, 0, s) / Units::eV << "\t" << occupations(0, 0, s) << "\t" << charges(s)
               << "\n";
    });
}

// Lists the transitions at map point (0, 0) with their energy, strength and radiative lifetime.
// After combineSpinPairs the state numbers printed are pair numbers.
void Optics::outputTransitionSpectra(const OpticsPolarization& polarization) {
    const std::string file = OpticsOutput::fileName(global->output.createPath(), "transitions", regionName,
                                                    polarization.name, "dat");
    const double alpha = Units::e * Units::e / (4 * std::numbers::pi * Units::eps0 * Units::hbar * Units::c);
    OpticsOutput::outputTable(file, "Optics::outputTransitionSpectra()", [&](std::ostream& os) {
        os << "Energy [eV]\tFrom\tTo\tIntensity [eV]\t1/Radiative Rate [s]\n";
        for (const auto& map : polarization.transitions) {
            const double dE = eigenvalues(0, 0, map->to) - eigenvalues(0, 0, map->from);
            const double V = map->values(0, 0);
            // The factor m0 V / 2 turns the strength back into a squared momentum, since V = 2
            // |p|^2 / m0.
            const double rate = (dE / Units::hbar) *
                                (4 * alpha / (3 * Units::m0 * Units::m0 * Units::c * Units::c)) *
                                (Units::m0 * V / 2) * polarization.refractiveIndex;
            // Degenerate states (dE = 0) or a vanishing strength emit no light:
            // no radiative rate, no lifetime to list.
            if (rate == 0.0) continue;
            double lifetime = 1 / rate;
            if (spinDegeneracy) lifetime /= 2;
            os << dE / Units::eV << "\t" << map->from << "\t" << map->to << "\t"
               << (spinDegeneracy ? V / 2 : V) / Units::eV << "\t" << lifetime / Units::s << "\n";
        }
    });
}

// The difference of the two electron occupations, a minus b, so exchanging the states flips the
// sign. Occupations of 0.9 and 0.2 give 0.7. With occupationIgnore every transition counts fully.
double Optics::occupationFactor(int a, double fa, int b, double fb) const {
    if (occupationIgnore) return 1.0;
    const double F = electronOccupation(a, fa) - electronOccupation(b, fb);
    // Rounding may push the difference slightly past the limits, so it is held within -1 and 1,
    // and a remainder below 1e-12 becomes an exact zero.
    if (F < -1.0) return -1.0;
    if (F > 1.0) return 1.0;
    return std::fabs(F) < 1e-12 ? 0.0 : F;
}

} // namespace semquill
