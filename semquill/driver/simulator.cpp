#include "driver/simulator.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "driver/resume_files.hpp"
#include "driver/self_consistent_loops.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/sparse_matrix.hpp"
#include "numerics/units.hpp"

namespace semquill {

Simulator::Simulator(bool diagnostics_, bool writeResume_)
    : diagnostics(diagnostics_), writeResume(writeResume_), runTimer("Simulator Run Time: "),
      structure(&global), contacts(&global), bandEdges(&global), strain(&global), quantum(&global, &density),
      density(&global, &contacts, &bandEdges, &quantum.regions), currents(&global, &contacts, &density),
      poisson(&global, &contacts, &density, &currents),
      optics(&global, &structure, &database, &currents, &poisson, &quantum) {
    runTimer.start();
    resetEigenNotes();
    // Files an earlier run in this process could not write are that run's: its end named them.
    out::takeUnwrittenFiles();
}

Simulator::~Simulator() noexcept(false) {
    if (!database.isReleased()) database.release();
    if (!input.isReleased()) input.release();
    for (Array<double>* a :
         {&previousHoleDensity, &previousElectronDensity, &previousHoleFermi, &previousElectronFermi})
        if (a->hasData()) a->undefine();
}

void Simulator::load(const std::string& fileName, const std::string& installPath) {
    const QualifiedName name(fileName);
    inputFolder = name.getPath();
    input.open(name.str(), installPath);
    database.open(databaseFileName(fileName, input.global.database, input.global.crystal, installPath),
                  installPath);
    if (diagnostics) {
        out::text("\n\n *** DIAGNOSTICS (DATABASE) ******* \n");
        database.print();
        out::text("\n\n *** DIAGNOSTICS (INPUT) ********** \n");
        input.print();
        out::flush();
    }
}

void Simulator::run(int mode) {
    if (mode == 0) return;
    if (mode == 2) resume = true;
    out::line("");
    out::line("********* SETUP SIMULATION *************************************");
    setup();
    input.release();
    out::line("");
    out::line("********* STRUCTURE OUTPUT **************************************");
    structure.output(grid);
    if (mode == 1) return;
    out::line("");
    out::line("");
    out::line("********* START CALCULATION *************************************");
    out::line("");
    initialize();
    if (switches.quantum)
        for (Array<double>* a : {&previousElectronDensity, &previousHoleDensity})
            if (!a->hasData()) a->allocate(global.pointRange);
    if (switches.currentPoisson)
        for (Array<double>* a : {&previousElectronFermi, &previousHoleFermi})
            if (!a->hasData()) a->allocate(global.pointRange);
    do {
        global.output.setSweepFolder(contacts.sweepDirectory());
        if (contacts.stepCounter > 0) {
            out::line("");
            out::line("");
            out::line("======== STARTING NEW BIAS SWEEP STEP ========");
            contacts.printVoltages();
            out::line("");
        }
        biasStep();
        out::line("");
        out::line("********* OUTPUT *************************************");
        if (stepWithoutResults) {
            // Its levels are not finite numbers, nor is anything computed from them: no line and no field
            // of the step is written, and the closing report names it.
            contacts.openIvFiles((currents.recombinationModels & 4) != 0);
            out::line(
                "WARNING: " + stepName() +
                " writes no results: its current-Poisson iteration ended on quasi-Fermi levels that are "
                "not finite numbers (Simulator::run)!");
        } else {
            output();
        }
    } while (!contacts.nextBiasStep());
    for (Array<double>* a :
         {&previousElectronDensity, &previousHoleDensity, &previousElectronFermi, &previousHoleFermi})
        if (a->hasData()) a->undefine();
}

namespace {

// The bytes a grid point costs, from the peak memory of runs on grids of 1e5 to 6e5 points, rounded up: the
// structure, band-edge and density tables of every run 800; the Poisson matrix, its factor and Krylov
// vectors 700 more; the current solver's two matrices and levels 900 more; the strain solver's 3 x 3
// block matrix, its factor and vectors of 3 components 1200 more (1D, 2D and 3D alike within a tenth); the
// quantum solvers of a region over the whole grid 400 more for two single-band solvers, which is only a
// floor for the k.p solvers with their several components a point.
GridMemory gridMemory(const ExecuteIn& run) {
    GridMemory m{800, " for the device tables"};
    if (run.solve_poisson.isLinked() || run.solve_current_poisson.isLinked()) {
        m.bytesPerPoint += 700;
        m.what += ", the Poisson solver";
    }
    if (run.solve_current_poisson.isLinked()) {
        m.bytesPerPoint += 900;
        m.what += ", the current solver";
    }
    if (run.solve_quantum.isLinked()) {
        m.bytesPerPoint += 400;
        m.what += ", the quantum solvers";
    }
    if (run.solve_strain.isLinked()) {
        m.bytesPerPoint += 1200;
        m.what += ", the strain solver";
    }
    return m;
}

// A direction that is periodic joins the first cell layer of the device to its last one: a contact in each
// of them, of two different contacts, then touch across the period, which the solvers take as a junction
// of two biases within one cell and may not converge on. Warned once per periodic item, naming every pair
// it joins; the run goes on.
void warnContactsJoinedByPeriod(const Global& g, const Contacts& contacts, const PeriodicIn& periodic) {
    const char* names[3] = {"x", "y", "z"};
    for (int d = 0; d < g.nDim; ++d) {
        if (g.boundary[d] != 3) continue;
        std::vector<int> first, last;
        forInnerCells(g, [&](int x, int y, int z) {
            const int at[3] = {x, y, z};
            const int c = contacts.contactIndex(x, y, z);
            if (c < 0) return;
            std::vector<int>* side = at[d] == 1 ? &first : at[d] == g.cellLimit[d] - 1 ? &last : nullptr;
            if (side && std::find(side->begin(), side->end(), c) == side->end()) side->push_back(c);
        });
        std::vector<std::string> pairs;
        for (const int a : first)
            for (const int b : last)
                if (a != b)
                    pairs.push_back("contact '" + contacts.contacts[std::size_t(a)]->name +
                                    "' at its start to contact '" + contacts.contacts[std::size_t(b)]->name +
                                    "' at its end");
        if (pairs.empty()) continue;
        std::string joined;
        for (std::size_t i = 0; i < pairs.size(); ++i)
            joined += (i == 0 ? "" : i + 1 == pairs.size() ? " and " : ", ") + pairs[i];
        out::line(
            "WARNING: The grid is periodic along " + std::string(names[d]) + " (" +
            periodic.itemLocation(names[d], "yes") + "), which joins " + joined +
            ": they touch across the period, so that their biases meet within one cell, and the solvers "
            "may not converge (Simulator::setup)!");
    }
}

} // namespace

void Simulator::setup() {
    input.structure.setup(database.materials, input.impurities, input.contacts);
    input.global.setupSubstrate(database.materials);
    setGridFromInput(grid, input.grid, gridMemory(input.run));
    out::text("\n***** Simulation Grid ******     Gridsize: ");
    printGrid(grid, false);
    global.setup(input.global, database, grid);
    global.output.setup(input.output, inputFolder.str());
    setSolverSwitches(switches, input.run, global);
    structure.initialize(input.structure, input.impurities, input.grid);
    contacts.setup(input.contacts, structure);
    warnContactsJoinedByPeriod(global, contacts, input.grid.periodic);
    if (switches.strain) strain.setup(input.strain);
    density.setup(input.classical, input.impurities, structure, &strain.polarizationCharge);
    bandEdges.setup(input.classical, database, structure);
    poisson.setup(input.poisson, switches.poisson);
    setupCurrents();
    poisson.useFermiLevels(electronFermi(), holeFermi());
    quantum.setup(input.quantum, grid, &strain, &contacts, &bandEdges);
    cbr.setup(input.cbr, &global, quantum);
    // An absent "optics" section sets up nothing; one without "calculate_optics" is set up and never run.
    if (input.optics.isLinked()) {
        optics.setup(input.optics);
        if (!input.run.calculate_optics.isLinked())
            out::line("WARNING: The optics section, " + input.optics.groupLocation() +
                      ", plays no part in this run: the run section gives no group 'calculate_optics', which "
                      "computes the optical transitions (Simulator::setup)!");
    }
}

void Simulator::initialize() {
    structure.regionIndex.undefine();
    contacts.findDirichletPoints(poisson.poissonFree, fermiDirichletGrid());
    density.calcDeviceVolume();
    density.markQuantumRegions();
    if (switches.strain) {
        if (strain.calculate(database, structure) != 0)
            unconvergedSteps.push_back({StepSolve::StrainMinimization, "strain minimization of the set-up"});
        if (strain.polarizationCharges) strain.calcPolarizationCharges(database, structure);
        strain.output(grid);
        Array<double> heavyHole, lightHole, splitOff;
        strain.valenceBandShifts(database, structure, heavyHole, lightHole, splitOff);
        bandEdges.applyStrain(strain.strainTensor, heavyHole, lightHole, splitOff, database, structure);
        for (Array<double>* a : {&heavyHole, &lightHole, &splitOff})
            a->undefine();
    }
    bandEdges.compute();
    if (switches.currentPoisson) {
        density.computeIntrinsicDensity();
        density.outputIntrinsic(grid);
    }
    if (switches.poisson) poisson.discretize(database, structure);
    // The optics solves its own states from the band edges and the materials of the cells.
    if (!switches.quantum && !switches.optics) bandEdges.releaseBandArrays();
    if (!switches.currentPoisson && !switches.quantum && !switches.optics) {
        structure.materialIndex.undefine();
        structure.alloy.undefine();
    }
}

void Simulator::biasStep() {
    stepWithoutResults = false;
    contacts.setFermiDirichletValues(fermiDirichletGrid(), fermiDirichletValues());
    initFermiLevels();
    poisson.initContactsNeutral();
    contacts.setSchottkyDirichletValues(fermiDirichletValues(), bandEdges.conductionEdge, poisson.poissonFree,
                                        poisson.dirichletPotential);
    if (switches.poisson) poisson.updateContacts();
    out::line("");
    poisson.initPotential();
    solveStep();
}

void Simulator::solveStep() {
    const bool resumed = resume && readResumeFiles();
    const bool valleys = switches.strainWithoutOuterLoop;
    if (!resumed) {
        if (switches.currentPoisson) {
            if (!solveCurrentPoisson(false, valleys, switches.currentAlpha)) {
                stepWithoutResults = true;
                return;
            }
        } else if (switches.poisson) {
            if (poisson.solve(false, valleys) != 0)
                unconvergedSteps.push_back(
                    {StepSolve::Poisson,
                     stepName() +
                         (poisson.linearSolvesAtLimit > 0 ? ": linear solver at its iteration limit" : "")});
        }
        if (writeResume) writeResumeFiles();
    }
    if (switches.quantum) {
        if (!resumed)
            quantum.computeApproxXC(database, structure, electronFermi(), holeFermi(), poisson.potential,
                                    switches.strain);
        quantum.solve(database, structure, poisson.potential, false, 1, 0);
        density.computeDensities(poisson.potential, electronFermi(), holeFermi(), true, switches.strain);
        density.updateQuantumDensities(electronFermi(), holeFermi());
        if (switches.outerIteration) outerIteration(switches.outerAlpha);
        quantum.computeExchangeCorrelation(database, structure, electronFermi(), holeFermi());
        quantum.solve(database, structure, poisson.potential, false, 2, 0);
        quantum.solve(database, structure, poisson.potential, false, 3, 2);
        for (const std::string& failed : cbr.run(poisson.potential))
            unconvergedSteps.push_back({StepSolve::CbrDyson, stepName() + ": " + failed});
        reportEigenShortfalls();
    } else {
        density.computeDensities(poisson.potential, electronFermi(), holeFermi(), false, valleys);
    }
    // A resumed step, or a loop without iterations, solved no currents: their coefficients are still to do.
    if (switches.currentPoisson) contactCurrents(!resumed && switches.currentIterations > 0);
    if (switches.optics) optics.run();
}

void Simulator::output() {
    if (switches.currentPoisson) contacts.outputIV();
    poisson.output(grid);
    bandEdges.output(poisson.potential, contacts, grid);
    outputCurrents();
    density.output(grid);
    cbr.output(global.output);
    if (switches.quantum) quantum.outputSpinPolarization(grid);
}

// The solver calls of the self-consistent loops on the simulation's models.
class SimulatorSteps : public LoopSteps {
  public:
    explicit SimulatorSteps(Simulator& s) : s_(s) {}
    bool solvePoisson(bool quantum, bool valleys) override { return s_.poisson.solve(quantum, valleys) == 0; }
    void computeDensities(bool quantum, bool valleys) override {
        s_.density.computeDensities(s_.poisson.potential, s_.electronFermi(), s_.holeFermi(), quantum,
                                    valleys);
    }
    // The densities right after the solve take the charge terms the solve gathered. The loop that asks
    // for this changes no band edge, dopant or fixed charge, so the terms stay for its next solve and
    // solveCurrentPoisson releases them after the loop.
    bool solvePoissonThenDensities(bool quantum, bool valleys) override {
        const ClassicalDensity::FixedLevels levels(s_.density);
        const bool converged = s_.poisson.solve(quantum, valleys, true) == 0;
        computeDensities(quantum, valleys);
        return converged;
    }
    void updateQuantumDensities() override {
        s_.density.updateQuantumDensities(s_.electronFermi(), s_.holeFermi());
    }
    // A stop in the continuity solves says in which step it came.
    ContinuityStatus solveCurrents() override {
        const StopNote note(
            [this] { return "The stop came in the continuity solves of " + s_.stepName() + "."; });
        return s_.currents.solve(s_.database, s_.structure, s_.grid, true, true);
    }
    // The contact currents come from the densities, the mobilities and the levels as each contact sees
    // them; the current-density fields are output only, and the step computes them after its loop.
    ContactCurrents contactCurrents() override {
        s_.calcContactCurrents();
        ContactCurrents currents;
        // Only the contacts that own cells bias the device: one that owns none carries no current.
        currents.equalBiases = true;
        const Contact* biased = nullptr;
        for (const auto& c : s_.contacts.contacts) {
            currents.electrons.currents.push_back(c->electronCurrent);
            currents.holes.currents.push_back(c->holeCurrent);
            currents.rounding.push_back(c->currentRounding);
            if (!c->ownsCells) continue;
            if (!biased) biased = c.get();
            currents.equalBiases = currents.equalBiases && c->appliedBias() == biased->appliedBias();
        }
        const Currents::NetGeneration net = s_.currents.netGeneration();
        currents.generates = net.generates;
        currents.netGeneration = net.current;
        currents.netGenerationRounding = net.rounding;
        currents.electrons.resolution = s_.currents.currentResolution(0, s_.grid);
        currents.holes.resolution = s_.currents.currentResolution(1, s_.grid);
        return currents;
    }
    bool levelChangesAtRoundingFloor(int carrier, const Array<double>& previous, const Array<double>& now,
                                     double tolerance) override {
        const Array<double>& floor = s_.currents.levelRoundingFloor(carrier, s_.grid);
        if (!floor.hasData() || floor.size() != now.size() || previous.size() != now.size()) return false;
        for (int k = 0; k < now.size(); ++k)
            if (!(std::abs(now[k] - previous[k]) <= std::max(tolerance, floor[k]))) return false;
        return true;
    }
    // The contact currents are linear in the levels, so the currents of the corrections are the currents'
    // distances; the contacts then take the currents of the levels themselves again.
    LinearSolveDistance linearSolveDistance(double within) override {
        LinearSolveDistance distance;
        Currents::LevelResiduals residuals;
        if (!s_.currents.solveLevelCorrections(s_.grid, within, residuals)) return distance;
        distance.electrons = residuals.sum[0];
        distance.holes = residuals.sum[1];
        distance.electronsShort = !residuals.reached[0];
        distance.holesShort = !residuals.reached[1];
        if (!residuals.solved[0] && !residuals.solved[1]) return distance;
        std::vector<const Array<double>*> electrons, holes;
        for (std::size_t c = 0; c < s_.contacts.contacts.size(); ++c) {
            electrons.push_back(&s_.currents.levelCorrectionSeenBy(0, int(c)));
            holes.push_back(&s_.currents.levelCorrectionSeenBy(1, int(c)));
        }
        s_.contacts.calcContactCurrents(s_.density.electronDensity, s_.density.holeDensity,
                                        s_.currents.mobilityElectrons, s_.currents.mobilityHoles, electrons,
                                        holes, s_.currents.minimumDensity, s_.grid);
        for (int carrier = 0; carrier < 2; ++carrier) {
            if (!residuals.solved[carrier]) continue;
            double& d = carrier == 0 ? distance.electrons : distance.holes;
            d = 0;
            // Written so that a current that is not a number is the distance, and stays it.
            for (const auto& c : s_.contacts.contacts) {
                const double I = std::abs(carrier == 0 ? c->electronCurrent : c->holeCurrent);
                if (!std::isnan(d) && !(I <= d)) d = I;
            }
        }
        s_.calcContactCurrents();
        return distance;
    }
    void writeResumeFiles() override { s_.writeResumeFiles(); }
    void computeExchangeCorrelation() override {
        s_.quantum.computeExchangeCorrelation(s_.database, s_.structure, s_.electronFermi(), s_.holeFermi());
    }
    void solveQuantum(bool subspace) override {
        s_.quantum.solve(s_.database, s_.structure, s_.poisson.potential, subspace, 1, 1);
    }
    std::string stepFolder() override { return s_.global.output.createPath(); }

    LoopArrays arrays() {
        return {s_.switches,
                s_.global.nDim,
                s_.writeResume,
                s_.electronFermi(),
                s_.holeFermi(),
                s_.density.electronDensity,
                s_.density.holeDensity,
                s_.previousElectronFermi,
                s_.previousHoleFermi,
                s_.previousElectronDensity,
                s_.previousHoleDensity};
    }

  private:
    Simulator& s_;
};

bool Simulator::solveCurrentPoisson(bool quantum_, bool valleys, double alpha) {
    SimulatorSteps steps(*this);
    LoopArrays arrays = steps.arrays();
    const Currents::FixedInputs fixed(currents);
    const LoopResult result = semquill::solveCurrentPoisson(steps, arrays, quantum_, valleys, alpha);
    density.releaseTerms();
    const std::string note =
        result.notFinite.empty()
            ? iterationLimitNote(switches.currentIterations, result.atLimit,
                                 switches.currentIterationsLocation)
            : ": " + result.notFinite + ", with " + switches.currentAlphaLocation + "; no results written";
    reportLoop(result, StepSolve::CurrentPoisson, note);
    return result.notFinite.empty();
}

void Simulator::outerIteration(double alpha) {
    SimulatorSteps steps(*this);
    LoopArrays arrays = steps.arrays();
    const LoopResult result = semquill::outerIteration(steps, arrays, alpha);
    reportLoop(
        result, StepSolve::OuterIteration,
        iterationLimitNote(switches.outerIterations, result.atLimit, switches.outerIterationsLocation));
}

std::string Simulator::iterationLimitNote(int iterations, bool atLimit, const std::string& limit) {
    if (iterations < 1) return ": no iteration (iterations = " + std::to_string(iterations) + ")";
    return atLimit ? ": at its iteration limit, " + limit : "";
}

void Simulator::reportLoop(const LoopResult& result, StepSolve loop, const std::string& note) {
    if (result.converged) return;
    if (result.failedSolves.empty() || !result.notFinite.empty())
        unconvergedSteps.push_back({loop, stepName() + note});
    for (StepSolve solve : result.failedSolves)
        unconvergedSteps.push_back({solve, stepName()});
}

void Simulator::contactCurrents(bool currentsSolved) {
    if (!currentsSolved) {
        // The levels come from the resume files or are the starting levels; the coefficients of the contact
        // currents, and the levels as the contacts see them, were never computed for them.
        const ContinuityStatus status = currents.solveLevelsSeenByContacts(database, structure, grid);
        if (!status.electrons) unconvergedSteps.push_back({StepSolve::ElectronContinuity, stepName()});
        if (!status.holes) unconvergedSteps.push_back({StepSolve::HoleContinuity, stepName()});
    }
    currents.computeCurrentDensities(grid);
    calcContactCurrents();
    contacts.sumPhotoCurrent(currents.recombinationModels, currents.recombination);
    // The models give 0 where n p is below its equilibrium value: the first step whose levels ask for a
    // generation says once that its current lacks it.
    if (!generationNoted && currents.clipsGeneration()) {
        generationNoted = true;
        out::line("NOTE: The recombination models hold no generation: where n p lies below n_i^2, as under "
                  "reverse bias, their rates are 0 (first in " +
                  stepName() +
                  "), so a reverse current lacks the generation current of its depletion region.");
    }
}

void Simulator::calcContactCurrents() {
    std::vector<const Array<double>*> electrons, holes;
    for (std::size_t c = 0; c < contacts.contacts.size(); ++c) {
        electrons.push_back(&currents.levelsSeenBy(0, int(c)));
        holes.push_back(&currents.levelsSeenBy(1, int(c)));
    }
    contacts.calcContactCurrents(density.electronDensity, density.holeDensity, currents.mobilityElectrons,
                                 currents.mobilityHoles, electrons, holes, currents.minimumDensity, grid);
}

void Simulator::reportEigenShortfalls() {
    const std::vector<std::string> texts = quantum.takeEigenShortfalls();
    if (texts.empty()) return;
    std::string step = stepName() + ": ";
    for (std::size_t i = 0; i < texts.size(); ++i)
        step += (i ? "; " : "") + texts[i];
    unconvergedSteps.push_back({StepSolve::EigenSolution, step});
}

// Every quantum solver's exchange-correlation potential joins the resume files.
std::vector<ExchangeCorrelationFile> Simulator::exchangeCorrelationFiles() {
    std::vector<ExchangeCorrelationFile> files;
    for (const auto& region : quantum.regions)
        for (const auto& solver : region->solvers)
            files.push_back({solver->name, &solver->xcPotential});
    return files;
}

void Simulator::writeResumeFiles() {
    semquill::writeResumeFiles(global.output, poisson.potential, electronFermi(), holeFermi(),
                               exchangeCorrelationFiles());
}

bool Simulator::readResumeFiles() {
    return semquill::readResumeFiles(global.output, poisson.potential, electronFermi(), holeFermi(),
                                     exchangeCorrelationFiles());
}

std::string Simulator::stepName() const {
    std::ostringstream text;
    text << "bias step " << contacts.stepCounter;
    const std::string folder = contacts.sweepDirectory();
    if (!folder.empty()) text << " (" << folder << ")";
    return text.str();
}

void printUnconvergedSteps(const std::vector<UnconvergedStep>& steps) {
    const struct {
        StepSolve solve;
        const char* what;
    } kinds[] = {{StepSolve::Poisson, "The Poisson solution"},
                 {StepSolve::CurrentPoisson, "The current-Poisson iteration"},
                 {StepSolve::ElectronContinuity, "The electron continuity solution"},
                 {StepSolve::HoleContinuity, "The hole continuity solution"},
                 {StepSolve::OuterIteration, "The outer iteration"},
                 {StepSolve::EigenSolution, "The eigenvalue solution"},
                 {StepSolve::CbrDyson, "The CBR Dyson solution"}};
    std::ostream& os = out::stream();
    // The strain is solved once, before the bias steps.
    for (const UnconvergedStep& s : steps)
        if (s.solve == StepSolve::StrainMinimization)
            os << "\nWARNING: The strain minimization did not converge.\n";
    for (const auto& kind : kinds) {
        std::vector<const std::string*> named;
        for (const UnconvergedStep& s : steps)
            if (s.solve == kind.solve) named.push_back(&s.step);
        if (named.empty()) continue;
        os << "\nWARNING: " << kind.what << " did not converge in " << named.size()
           << (named.size() == 1 ? " bias step:\n" : " bias steps:\n");
        for (const std::string* step : named)
            os << "  " << *step << '\n';
    }
    out::flush();
}

void Simulator::setupCurrents() {
    currents.setup(input.currents);
    if (!switches.currentPoisson) return;
    // The continuity equations and the intrinsic density (a bisection between the band edges) take a
    // conduction and a valence band; without one the edge is the largest double and the density not a
    // number.
    for (const int carrier : {0, 1}) {
        bool given = false;
        for (const auto& band : bandEdges.bands)
            given = given || band->carrier == carrier;
        if (!given && !input.classical.isLinked())
            fatalMessage("ERROR: The currents need a conduction and a valence band, but the input gives no "
                         "section 'classical' that would define them (Simulator::setupCurrents)!");
        if (!given)
            fatalMessage(
                "ERROR: The currents need a conduction and a valence band, but the section 'classical' (" +
                input.classical.groupLocation() + ") gives no " + (carrier == 0 ? "conduction" : "valence") +
                " band (Simulator::setupCurrents)!");
    }
    warnDensityFloor();
}

// Every carrier density below minimum_density is raised to it. A floor near the doping lifts the minority
// carriers to a conducting density, and the device conducts where it should not; the run goes on, since a
// user may want that.
void Simulator::warnDensityFloor() const {
    double smallest = 0;
    for (const Array<double>* a : {&structure.donors, &structure.acceptors})
        if (a->hasData())
            for (int i = 0; i < a->size(); ++i)
                if ((*a)[i] > 0 && (smallest == 0 || (*a)[i] < smallest)) smallest = (*a)[i];
    const double floor = input.currents.minimum_density;
    if (smallest == 0 || !(floor > smallest / 10)) return;
    out::line("WARNING: The density floor exceeds a tenth of the smallest doping of the device, " +
              formatG(smallest * Units::cm3) +
              " cm^-3: " + input.currents.itemLocation("minimum_density", formatG(floor * Units::cm3)) +
              "; the carrier densities are raised to it, so that the minority carriers conduct "
              "(Simulator::warnDensityFloor)!");
}

Array<int>& Simulator::fermiDirichletGrid() {
    return currents.fermiDirichletGrid;
}

Array<double>& Simulator::fermiDirichletValues() {
    return currents.fermiDirichletValues;
}

Array<double>& Simulator::electronFermi() {
    return currents.fermiElectrons;
}

Array<double>& Simulator::holeFermi() {
    return currents.fermiHoles;
}

void Simulator::initFermiLevels() {
    currents.initFermiLevels(bandEdges);
}

void Simulator::outputCurrents() {
    currents.output(grid);
}

} // namespace semquill
