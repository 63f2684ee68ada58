// One simulation of one input file: the parsed input, the material database, the global settings and grid,
// every model and solver, and the bias sweep. The driver constructs it, loads an input file, runs it in a
// run mode and destroys it. The object fixes the order in which the models are set up, initialised and
// solved, the branches of each bias step and what is written per step.
//
// Members are constructed in the order below and destroyed in the reverse order; the solver destructors
// print their timing summaries in that order, the run timer last.
#pragma once

#include <string>
#include <vector>

#include "database/database.hpp"
#include "driver/file_names.hpp"
#include "driver/resume_files.hpp"
#include "driver/self_consistent_loops.hpp"
#include "driver/timer.hpp"
#include "input/input.hpp"
#include "numerics/array.hpp"
#include "physics/band_edges.hpp"
#include "physics/cbr.hpp"
#include "physics/classical_density.hpp"
#include "physics/contacts.hpp"
#include "physics/currents.hpp"
#include "physics/global.hpp"
#include "physics/grid_direction.hpp"
#include "physics/optics/optics.hpp"
#include "physics/poisson_solver.hpp"
#include "physics/quantum.hpp"
#include "physics/strain.hpp"
#include "physics/structure.hpp"

namespace semquill {

// A bias step with a solve that did not converge: the solve and "bias step N (sweep_...)", with the reason
// after a colon where there is one.
struct UnconvergedStep {
    StepSolve solve;
    std::string step;
};

class Simulator {
  public:
    Simulator(bool diagnostics, bool writeResume);
    virtual ~Simulator() noexcept(false);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Reads and validates the input file and the material database it names (or its crystal's default);
    // with the diagnostics flag both are dumped.
    void load(const std::string& fileName, const std::string& installPath);
    // mode as the driver's RunMode: 0 parse only, 1 structure only, 2 resume, 3 full.
    void run(int mode);

    bool diagnostics;
    bool writeResume;
    bool resume = false;
    Path inputFolder;
    AutoTimer runTimer;
    Input input;
    Database database;
    Global global;
    Grid grid;
    Structure structure;
    Contacts contacts;
    BandEdges bandEdges;
    // Declared before the densities, which view its polarization charge.
    Strain strain;
    Quantum quantum;
    ClassicalDensity density;
    Currents currents;
    PoissonSolver poisson;
    // The contact-block-reduction calculations, set up after the quantum regions they work on.
    CbrList cbr;
    // The optics driver: its spectra at every bias step of a run with "calculate_optics".
    Optics optics;
    SolverSwitches switches;
    Array<double> previousElectronFermi;
    Array<double> previousHoleFermi;
    Array<double> previousElectronDensity;
    Array<double> previousHoleDensity;

    // Bias steps with a solve that did not converge, for the closing report.
    std::vector<UnconvergedStep> unconvergedSteps;
    // Set once the run has said that the recombination models hold no generation (contactCurrents).
    bool generationNoted = false;
    // The present bias step ended without results to write (solveCurrentPoisson).
    bool stepWithoutResults = false;

  protected:
    // The calls into the drift-diffusion solver: Currents::setup (the "currents" section), its arrays
    // fermiDirichletGrid, fermiDirichletValues, fermiElectrons and fermiHoles, Currents::initFermiLevels
    // (the band edges) and Currents::output (the grid). Tests replace them.
    virtual void setupCurrents();
    // A warning naming minimum_density when it exceeds a tenth of the smallest doping of the device.
    void warnDensityFloor() const;
    virtual Array<int>& fermiDirichletGrid();
    virtual Array<double>& fermiDirichletValues();
    virtual Array<double>& electronFermi();
    virtual Array<double>& holeFermi();
    virtual void initFermiLevels();
    virtual void outputCurrents();

  private:
    void setup();
    void initialize();
    void biasStep();
    void solveStep();
    void output();
    // The self-consistent current-Poisson loop; a step whose loop did not converge is named in the
    // closing report with the solves that failed in its last iteration. False when the loop ended on levels
    // that are not finite numbers, which leave the step nothing to go on with or to write.
    bool solveCurrentPoisson(bool quantum, bool valleys, double alpha);
    // The step in the closing report under the loop's failed solves, or under loop (with note after the
    // step's name) when none failed; a loop that ended on levels that are not finite numbers under loop,
    // with what they are, the relaxation and that the step writes no results, and under its failed solves.
    void reportLoop(const LoopResult& result, StepSolve loop, const std::string& note);
    // The note of a loop whose limit allowed no iteration, or that ran to its limit (which names the item
    // that sets it); empty otherwise.
    static std::string iterationLimitNote(int iterations, bool atLimit, const std::string& limit);
    // The self-consistent loop of the quantum regions with the Poisson (and current) equations.
    void outerIteration(double alpha);
    // The coefficients and the levels as each contact sees them for a step whose currents were not solved
    // (resumed, or a loop without iterations), then the current densities and the contact currents.
    void contactCurrents(bool currentsSolved);
    // Both currents of every contact, each from the levels as that contact sees them.
    void calcContactCurrents();
    // The potential and both quasi-Fermi levels of the step, as binary array files in its folder.
    void writeResumeFiles();
    // True when the step's three files were read.
    bool readResumeFiles();
    // The eigen solves of the step that found fewer states than requested or missed their accuracy, as one
    // entry of the closing report naming the solvers.
    void reportEigenShortfalls();
    std::vector<ExchangeCorrelationFile> exchangeCorrelationFiles();
    // "bias step N (sweep_...)" of the current step.
    std::string stepName() const;

    friend class SimulatorSteps;
};

// The closing report of a run with unconverged solves: per kind of solve a heading that names it and one
// line per bias step; nothing for none.
void printUnconvergedSteps(const std::vector<UnconvergedStep>& steps);

} // namespace semquill
