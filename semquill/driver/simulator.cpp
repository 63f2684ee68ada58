#include "driver/simulator.hpp"

#include <sstream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace semquill {

Simulator::Simulator(bool diagnostics_, bool writeResume_)
    : diagnostics(diagnostics_), writeResume(writeResume_), runTimer("Simulator Run Time: "),
      structure(&global), contacts(&global), bandEdges(&global), quantum(&global),
      density(&global, &contacts, &bandEdges, &quantum.regions),
      poisson(&global, &contacts, &density, nullptr) {
    runTimer.start();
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
        output();
    } while (!contacts.nextBiasStep());
    for (Array<double>* a :
         {&previousElectronDensity, &previousHoleDensity, &previousElectronFermi, &previousHoleFermi})
        if (a->hasData()) a->undefine();
}

void Simulator::setup() {
    input.structure.setup(database.materials, input.impurities, input.contacts);
    input.global.setupSubstrate(database.materials);
    setGridFromInput(grid, input.grid);
    out::text("\n***** Simulation Grid ******     Gridsize: ");
    printGrid(grid, false);
    global.setup(input.global, database, grid);
    global.output.setup(input.output, inputFolder.str());
    setSolverSwitches(switches, input.run, global);
    structure.initialize(input.structure, input.impurities);
    contacts.setup(input.contacts, structure);
    if (switches.strain) notAvailable("Strain::setup");
    // The strain part's polarization charge joins here once strain is built.
    density.setup(input.classical, input.impurities, structure, nullptr);
    bandEdges.setup(input.classical, database, structure);
    poisson.setup(input.poisson, switches.poisson);
    setupCurrents();
    poisson.useFermiLevels(electronFermi(), holeFermi());
    quantum.setup(input.quantum, grid, nullptr, &contacts, &bandEdges);
    // An empty list of "cbr" groups and an absent "optics" section set up nothing.
    if (!input.cbr.empty()) notAvailable("CbrList::setup");
    if (input.optics.isLinked()) notAvailable("Optics::setup");
}

void Simulator::initialize() {
    structure.regionIndex.undefine();
    contacts.findDirichletPoints(poisson.poissonFree, fermiDirichletGrid());
    density.calcDeviceVolume();
    density.markQuantumRegions();
    if (switches.strain) notAvailable("Strain::calculate");
    bandEdges.compute();
    if (switches.currentPoisson) {
        density.computeIntrinsicDensity();
        density.outputIntrinsic(grid);
    }
    if (switches.poisson) poisson.discretize(database, structure);
    if (!switches.quantum) bandEdges.releaseBandArrays();
    if (!switches.currentPoisson && !switches.quantum) {
        structure.materialIndex.undefine();
        structure.alloy.undefine();
    }
}

void Simulator::biasStep() {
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
            solveCurrentPoisson(false, valleys, switches.currentAlpha);
        } else if (switches.poisson) {
            if (poisson.solve(false, valleys) != 0) unconvergedSteps.push_back(stepName());
        }
        if (writeResume) writeResumeFiles();
    }
    if (switches.quantum) {
        if (!resumed)
            quantum.computeApproxXC(database, structure, electronFermi(), holeFermi(), poisson.potential,
                                    switches.strain);
        quantum.solve(database, structure, poisson.potential, false, 1, 0);
    } else {
        density.computeDensities(poisson.potential, electronFermi(), holeFermi(), false, valleys);
    }
    if (switches.currentPoisson) notAvailable("Currents::computeCurrentDensities");
    if (switches.optics) notAvailable("Optics::run");
}

void Simulator::output() {
    if (switches.currentPoisson) notAvailable("Contacts::outputIV");
    poisson.output(grid);
    bandEdges.output(poisson.potential, contacts, grid);
    outputCurrents();
    if (switches.quantum) notAvailable("CbrList::output");
    density.output(grid);
}

void Simulator::solveCurrentPoisson(bool, bool, double) {
    notAvailable("Simulator::solveCurrentPoisson");
}

void Simulator::writeResumeFiles() {
    const std::string folder = global.output.createPath();
    auto save = [&](const Array<double>& a, const char* file) {
        a.saveBinary(nativeFileName(QualifiedName(folder, file).str()).c_str());
    };
    save(poisson.potential, "raw_potential.dat");
    save(electronFermi(), "raw_efermi.dat");
    save(holeFermi(), "raw_hfermi.dat");
    // The exchange-correlation potentials of the quantum solvers follow once those are built; no region
    // can be set up in this build.
}

bool Simulator::readResumeFiles() {
    const std::string folder = global.output.createPath();
    const std::pair<Array<double>*, const char*> files[] = {{&poisson.potential, "raw_potential.dat"},
                                                            {&electronFermi(), "raw_efermi.dat"},
                                                            {&holeFermi(), "raw_hfermi.dat"}};
    for (const auto& [array, file] : files) {
        const QualifiedName name(folder, file);
        if (name.fileType() == 0) return false;
        array->loadBinary(nativeFileName(name.str()).c_str());
    }
    return true;
}

std::string Simulator::stepName() const {
    std::ostringstream text;
    text << "bias step " << contacts.stepCounter;
    const std::string folder = contacts.sweepDirectory();
    if (!folder.empty()) text << " (" << folder << ")";
    return text.str();
}

void printUnconvergedSteps(const std::vector<std::string>& steps) {
    if (steps.empty()) return;
    std::ostream& os = out::stream();
    os << "\nWARNING: The Poisson solution did not converge in " << steps.size()
       << (steps.size() == 1 ? " bias step:\n" : " bias steps:\n");
    for (const std::string& step : steps)
        os << "  " << step << '\n';
    out::flush();
}

void Simulator::setupCurrents() {
    notAvailable("Currents::setup");
}

Array<int>& Simulator::fermiDirichletGrid() {
    notAvailable("Currents::fermiDirichletGrid");
}

Array<double>& Simulator::fermiDirichletValues() {
    notAvailable("Currents::fermiDirichletValues");
}

Array<double>& Simulator::electronFermi() {
    notAvailable("Currents::fermiElectrons");
}

Array<double>& Simulator::holeFermi() {
    notAvailable("Currents::fermiHoles");
}

void Simulator::initFermiLevels() {
    notAvailable("Currents::initFermiLevels");
}

void Simulator::outputCurrents() {
    notAvailable("Currents::output");
}

} // namespace semquill
