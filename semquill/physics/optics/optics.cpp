#include "physics/optics/optics.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/optics_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/memory_limit.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"
#include "physics/quantum.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

void complexDivide(complex8& z, const complex8& d) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double a = z.real(), b = z.imag(), c = d.real(), e = d.imag();
    if (std::isnan(c) || std::isnan(e) || (c == 0.0 && e == 0.0)) {
        z = complex8(nan, nan);
        return;
    }
    double r, t, re, im;
    if (std::fabs(c) > std::fabs(e)) {
        r = e / c;
        t = e * r + c;
        re = (a + b * r) / t;
        im = (b - a * r) / t;
    } else {
        r = c / e;
        t = c * r + e;
        re = (a * r + b) / t;
        im = (b * r - a) / t;
    }
    if (t == 0.0 || std::isnan(t)) {
        z = complex8(nan, nan);
        return;
    }
    z = complex8(re, im);
}

Optics::Optics(Global* global, const Structure* structure, const Database* database, Currents* currents,
               PoissonSolver* poisson, Quantum* quantum)
    : global(global), structure(structure), database(database), currents(currents), poisson(poisson),
      quantum(quantum) {}

Optics::~Optics() noexcept(false) {
    if (unwindingAfterStop()) return;
    if (timer.elapsed() > 0.0) timer.print("Total Optics Calculation Time: ");
    release();
    polarizations.clear();
}

void Optics::releaseStates() {
    eigenvalues.undefine();
    occupations.undefine();
    componentTarget.reset();
    mapPoints.clear();
}

void Optics::deleteSplines() {
    for (auto* list : {&eigenvalueSplines, &occupationSplines}) {
        for (const auto& spline : *list)
            spline->clear();
        list->clear();
    }
}

void Optics::release() {
    charges.undefine();
    releaseKGrid();
    // The records are built once by the set-up: a later bias step needs them to write its spectra.
    for (const auto& polarization : polarizations)
        polarization->clearResults();
    releaseStates();
    deleteSplines();
}

namespace {

// The synthesized numbers of one band kind: an even split of a given total, else the per-spin counts.
void synthesizedCounts(int total, int up, int down, int& synthUp, int& synthDown) {
    if (total >= 0) {
        synthUp = synthDown = total / 2;
    } else {
        synthUp = std::max(0, up);
        synthDown = std::max(0, down);
    }
}

} // namespace

// The spectra hold one value per energy step from energy_min to energy_max, a few arrays for each
// polarization: a step that is not positive, or a range whose steps do not fit an int or the memory, stops
// before the quantum solves, naming the three items.
void Optics::checkSpectrumSize(const OpticsIn& s) const {
    const double emin = energyAllowedOnly ? std::max(energyMin, 0.0) : energyMin;
    const double dE = energyResolution;
    const double first = std::trunc(emin / dE), last = std::trunc(energyMax / dE);
    // energy_max below energy_min (or below 0 where only allowed energies count) leaves no energy: the
    // spectra would be sized below one value.
    if (dE > 0 && std::isfinite(first) && std::isfinite(last) && last < first) {
        std::string from = s.itemLocation("energy_min", formatG(energyMin / Units::eV));
        if (emin != energyMin) from = "0 eV, where energy_allowed_only takes the spectra from (" + from + ")";
        fatalMessage("ERROR: The energy range of the optics is empty: " +
                     s.itemLocation("energy_max", formatG(energyMax / Units::eV)) + " lies below " + from +
                     " (Optics::checkSpectrumSize)!");
    }
    const double count = std::max(last - first + 1, 1.0);
    const double bytes = 8 * count * (4 + 2 * double(s.polarizations.size()));
    const bool fits = dE > 0 && std::fabs(first) <= INT_MAX && std::fabs(last) <= INT_MAX &&
                      count <= INT_MAX && canHold(bytes);
    if (fits) return;
    const std::string where = s.itemLocation("energy_min", formatG(energyMin / Units::eV)) + ", " +
                              s.itemLocation("energy_max", formatG(energyMax / Units::eV)) + " and " +
                              s.itemLocation("energy_resolution", formatG(dE / Units::eV));
    if (!(dE > 0 && std::isfinite(dE)))
        fatalMessage("ERROR: The energy resolution of the optics must be positive: " + where +
                     " (Optics::checkSpectrumSize)!");
    const bool counted = std::fabs(first) <= INT_MAX && std::fabs(last) <= INT_MAX && count <= INT_MAX;
    fatalMessage(formatString("ERROR: The optical spectra of %.3E energies ", count) +
                 (counted ? "take " + memoryExcess(bytes) : std::string("are more than an int counts")) +
                 ": " + where + " (Optics::checkSpectrumSize)!");
}

// The k grid of a 1D region has (2 num_points + 3)^2 points, of a 2D region 2 num_points + 3, each with the
// energies and occupations of every state; the sampling of the spectra takes (2 subpoints + 1)^2 values in
// a few arrays. A grid that does not fit an int or the memory stops before the quantum solves.
void Optics::checkKGridSize(const OpticsIn& s, const QuantumSolver& solver) const {
    const int dim = global->nDim;
    const double D = 2 * (double(kNumPoints) + 1) + 1;
    const double points = dim == 1 ? D * D : dim == 2 ? D : 1;
    const OpticsKIntegrationIn& k = s.k_integration;
    const double sub = k.num_subpoints != 0 ? double(k.num_subpoints) * k.num_points : k.num_totalsubpoints;
    const double samples = dim == 3 ? 0 : dim == 2 ? 2 * sub + 1 : (2 * sub + 1) * (2 * sub + 1);
    const double states = double(solver.numElectronStates) + solver.numHoleStates;
    const double bytes = points * (16 * states + 80) + 8 * 6 * samples;
    if (points <= INT_MAX && samples <= INT_MAX && std::fabs(sub) <= INT_MAX && canHold(bytes)) return;
    fatalMessage(formatString("ERROR: The k grid of the optics has %.3E k points of %.0f states and %.3E "
                              "samples",
                              points, states, samples) +
                 (points <= INT_MAX && samples <= INT_MAX && std::fabs(sub) <= INT_MAX
                      ? ", which take " + memoryExcess(bytes)
                      : std::string(", more than an int counts")) +
                 ": " + k.itemLocation("num_points", std::to_string(k.num_points)) + " (Optics::setup)!");
}

void Optics::setup(const OpticsIn& s) {
    debugLevel = s.debuglevel;
    regionName = s.getName();
    regionLocation = s.itemLocation("name", regionName);
    energyAllowedOnly = s.energy_allowed_only;
    spinDegeneracy = s.spin_degeneracy;
    spinAlign = s.spin_align;
    interband = s.interband;
    intraband = s.intraband;
    energyThreshold = s.energy_threshold;
    transitionThreshold = s.transition_threshold;
    occupationThreshold = s.occupation_threshold;
    interbandApproximation = s.interband_approximation;
    intrabandApproximation = s.intraband_approximation;
    occupationIgnore = s.occupation_ignore;
    occupationInterpolateInvFermi = s.occupation_interpolate_invfermi;
    occupationConstFermiLevel = s.occupation_const_fermilevel;
    refractiveIndex = s.refractive_index;
    normalizationVolumeInput = s.normalization_volume;
    energyResolution = s.energy_resolution;
    energyMax = s.energy_max;
    energyMin = s.energy_min;
    energyBroadening = s.energy_broadening;
    checkSpectrumSize(s);
    const OpticsKIntegrationIn& k = s.k_integration;
    kNumPoints = k.num_points;
    kSubPoints = k.num_subpoints != 0 ? k.num_subpoints * k.num_points : k.num_totalsubpoints;
    kSymmetry = k.symmetry;
    kSymmetryLocation = k.itemLocation("symmetry", std::to_string(k.symmetry));
    kRelativeSize = k.relative_size;
    outputTransitions = s.output_transitions;
    outputLocalIntensity = s.output_local_intensity;
    outputComponents = s.output_components;
    symmetrizeOperators = s.symmetrize_operators;
    centralDifferences = s.central_differences;

    const OverrideKpIn& o = s.test.overridekp;
    overrideKp = o.given;
    kaneP = Units::hbar * std::sqrt(o.EP * 0.5 / Units::m0);
    overrideS = o.S;
    overrideL = o.L;
    overrideN = o.N;
    overrideM = o.M;
    haveEP = o.EPGiven > 0;
    haveS = o.SGiven > 0;
    haveL = o.LGiven > 0;
    haveN = o.NGiven > 0;
    haveM = o.MGiven > 0;

    const SynthesizeIn& y = s.test.synthesize;
    synthesize = y.given;
    synthesizedCounts(y.E, y.E_up, y.E_down, synthUp[0], synthDown[0]);
    synthesizedCounts(y.LH, y.LH_up, y.LH_down, synthUp[1], synthDown[1]);
    synthesizedCounts(y.HH, y.HH_up, y.HH_down, synthUp[2], synthDown[2]);
    synthesizedCounts(y.SO, y.SO_up, y.SO_down, synthUp[3], synthDown[3]);
    synthCbEdge = y.CB_bandedge;
    synthVbEdge = y.VB_bandedge;
    synthMassE = y.E_mass;
    synthMassLH = y.LH_mass;
    synthMassHH = y.HH_mass;
    synthMassSO = y.SO_mass;
    synthDeltaSO = y.delta_SO;
    if (spinDegeneracy) {
        static const char* const KINDS[4] = {"electrons", "LH", "HH", "SO"};
        for (int kind = 0; kind < 4; ++kind)
            if (synthUp[kind] != synthDown[kind])
                fatalMessage(std::string("Number of ") + KINDS[kind] +
                             " must be multiple of 2 to account for degenerate spin.");
    }
    // The spin pairs are the states 2p - 1 and 2p of each carrier kind (in a solver of more than one band):
    // an odd count leaves a state without its partner, and a pair would join an electron and a hole state
    // or reach past the states. Synthesized test states are checked against the counts when they are made.
    if (spinDegeneracy && quantum && !synthesize)
        for (const auto& region : quantum->regions)
            if (region->name == regionName && region->solvers.size() == 1 &&
                region->solvers[0]->bandCount > 1) {
                const QuantumSolver& solver = *region->solvers[0];
                for (const auto& [count, where] :
                     {std::pair{solver.numElectronStates, &solver.electronCountLocation},
                      std::pair{solver.numHoleStates, &solver.holeCountLocation}})
                    if (count % 2 != 0)
                        fatalMessage("ERROR: The optics combine spin pairs of states, so the state counts of "
                                     "quantum solver '" +
                                     solver.name + "' must be even: " + *where + " (Optics::setup)!");
            }
    if (quantum)
        for (const auto& region : quantum->regions)
            if (region->name == regionName && region->solvers.size() == 1)
                checkKGridSize(s, *region->solvers[0]);
    setupPolarizations(s.polarizations);
}

void Optics::setupPolarizations(const std::vector<std::unique_ptr<PolarizationIn>>& list) {
    for (const auto& entry : list) {
        std::array<complex8, 3> e;
        double norm2 = 0.0;
        for (int i = 0; i < 3; ++i) {
            e[i] = complex8(entry->re[i], entry->im[i]);
            norm2 += std::norm(e[i]);
        }
        // A zero vector has no direction: dividing by its norm would give not-a-number components and with
        // them not-a-number spectra.
        if (!(norm2 > 0.0))
            fatalMessage(
                "ERROR: Polarization '" + entry->getName() +
                "' has zero length: \"re\" and \"im\" are both (0, 0, 0) (Optics::setupPolarizations)!\nThe "
                "polarization is " +
                entry->groupLocation() + ".");
        const complex8 norm(std::sqrt(norm2), 0.0);
        for (complex8& component : e)
            complexDivide(component, norm);
        double n = refractiveIndex;
        if (!(n > 0.0)) {
            const SubstrateLattice& substrate = global->substrate;
            substrate.require("Optics::setupPolarizations");
            // The refractive index is the root of the substrate's high-frequency dielectric constant.
            Matrix3 eps;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    eps(i, j) = substrate.opticalDielectric[i][j];
            substrate.material->checkDielectricTensor(eps, true, substrate.alloy[0], substrate.alloy[1],
                                                      substrate.alloy[2], "Optics::setupPolarizations");
            complex8 sum = 0.0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    sum += std::conj(e[i]) * global->substrate.opticalDielectric[i][j] * e[j];
            n = std::sqrt(sum.real());
        }
        polarizations.push_back(std::make_unique<OpticsPolarization>(e, entry->getName(), n));
    }
}

void Optics::run() {
    dimension = global->nDim;
    if (!timer.isRunning()) timer.start();
    out::line("");
    out::line("*----  OPTICS *---");
    for (const auto& region : quantum->regions) {
        out::line("  Calculating optics for ...");
        out::line("   quantum region \"" + region->name + "\"");
        if (region->name != regionName) continue;
        if (region->solvers.size() != 1)
            fatalMessage(
                "Optics can only be calculated for quantum regions with a single solver.\nThe optics' " +
                regionLocation + " names quantum region '" + regionName + "', which has " +
                std::to_string(region->solvers.size()) + " solvers.");
        QuantumSolver& solver = *region->solvers.front();
        out::line("   quantum solver \"" + solver.name + "\"");
        runSolver(solver);
    }
    timer.stop();
}

void Optics::runSolver(QuantumSolver& solver) {
    if (dimension != 3) {
        kSymmetry = std::min(kSymmetry, 4);
        symmetryOrder = kSymmetry == 3 ? 1 : kSymmetry;
    } else {
        symmetryOrder = kSymmetry;
    }
    // The k grid of a well has schemes for the symmetry orders 1, 2 and 4: a stop on another order names the
    // item that gives it.
    const bool scheme = dimension == 3 || symmetryOrder == 1 || symmetryOrder == 2 || symmetryOrder == 4;
    const StopNote note(scheme ? std::string()
                               : "The symmetry order " + std::to_string(symmetryOrder) + " comes from " +
                                     kSymmetryLocation + "; the k grid of the optics takes 1, 2, 3 or 4.");
    setupKPoints(solver);
    setupNormalizationVolume();
    if (solver.bandCount == 1) {
        spinFactor = 2;
        spinDegeneracy = false;
    } else {
        spinFactor = 1;
    }
    allocateStates(solver);
    solveKPoints(solver);
    if (spinDegeneracy) combineSpinPairs();
    outputSpectra();
    if (dimension == 3) {
        sumImEpsilon(energyResolution, energyMin, energyMax);
        outputImEpsilon();
        releaseStates();
    } else {
        buildSplines();
        releaseStates();
        integrateImEpsilon(energyResolution, energyMin, energyMax);
        outputImEpsilon();
        deleteSplines();
    }
    computeAbsorption();
    outputAbsorption();
    release();
}

void Optics::setupNormalizationVolume() {
    if (normalizationVolumeInput > 0.0) {
        normalizationVolume = normalizationVolumeInput;
        return;
    }
    // Per direction the extent of the boxes of all points: from the ghost line before the first point
    // (the mirror of the second line, or the last point one period back) to the last point.
    normalizationVolume = 1.0;
    for (int d = 1; d <= dimension; ++d) {
        const int n = global->nPoints[d - 1];
        normalizationVolume *= global->simGrid(n, d) - global->simGrid(0, d);
    }
}

} // namespace semquill
