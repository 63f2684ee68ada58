// Optics: optical transitions and spectra of one quantum region, the one whose name the "optics" section
// carries. The simulation owns one; it sets it up once from the section and runs it in every bias step after
// the quantum solution. A run walks the quantum regions, announces each, and for the named region's single
// solver builds the optics k grid, solves the states there, collects transition strengths per polarization
// and writes the tables and spectra.
//
// Units are the program's internal ones (numerics/units.hpp): energies in eV, lengths in nm. Synthesized
// state numbers are kept per band kind in the order E, LH, HH, SO.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "driver/timer.hpp"
#include "numerics/array.hpp"
#include "numerics/scalar.hpp"
#include "physics/optics/optics_dispersion_target.hpp"
#include "physics/optics/optics_records.hpp"
#include "physics/optics/optics_splines.hpp"

namespace semquill {

class Currents;
class Database;
class Global;
class OpticsIn;
class PoissonSolver;
class PolarizationIn;
class Quantum;
class QuantumSolver;
class Structure;

// z := z / d by scaled complex division; a zero or not-a-number divisor, or a zero or not-a-number scale,
// gives not-a-number parts.
void complexDivide(complex8& z, const complex8& d);

class Optics {
  public:
    Optics(Global* global, Structure* structure, Database* database, Currents* currents,
           PoissonSolver* poisson, Quantum* quantum);
    // Prints the total optics time when there was one.
    ~Optics() noexcept(false);
    Optics(const Optics&) = delete;
    Optics& operator=(const Optics&) = delete;

    // Copies the settings of the section, checks the synthesized spin counts and builds the polarizations.
    void setup(const OpticsIn& section);
    // One bias step: every quantum region announced, the named one computed.
    void run();
    void runSolver(QuantumSolver& solver);
    void setupPolarizations(const std::vector<std::unique_ptr<PolarizationIn>>& list);
    // The k points solved and the grid they serve (see optics_k_grid.cpp).
    void setupKPoints(const QuantumSolver& solver);
    // The normalization length, area or volume of the spectra (nm, nm^2, nm^3).
    void setupNormalizationVolume();
    // Undefines the k-grid arrays.
    void releaseKGrid();
    // The per-run data: the state arrays and the component target; the interpolators; and at the end of a run
    // everything a run made. The polarization records stay for the next bias step with their transitions
    // and spectra cleared.
    void releaseStates();
    void deleteSplines();
    void release();
    // The k grid as the interpolation, output and dispersion targets read it.
    OpticsKGrid kGrid() const;
    // The states of one k point replaced by the analytic test states of the "synthesize" group: plane waves
    // along a line with the bulk spinors of the electron, heavy-, light-hole and split-off bands and
    // parabolic energies, holes first (split-off, light, heavy), then electrons (see optics_synthesized.cpp).
    void synthesizeTestStates(const QuantumSolver& solver, const double k[3], Array<double>& E,
                              Array<complex8>& S) const;

    Global* global;
    Structure* structure;
    Database* database;
    Currents* currents;
    PoissonSolver* poisson;
    Quantum* quantum;

    int debugLevel = 0;
    std::string regionName;
    bool energyAllowedOnly = true, spinDegeneracy = true, spinAlign = false, interband = true,
         intraband = true;
    double energyThreshold = 0, transitionThreshold = 0, occupationThreshold = 0;
    bool interbandApproximation = false, intrabandApproximation = false, occupationIgnore = false,
         occupationInterpolateInvFermi = true, occupationConstFermiLevel = false;
    double refractiveIndex = 0;
    double normalizationVolumeInput = 0;
    double energyResolution = 0, energyMax = 0, energyMin = 0, energyBroadening = 0;
    int kNumPoints = 4;
    int kSubPoints = 128;
    int kSymmetry = 1;
    double kRelativeSize = 0.1;
    bool outputTransitions = false, outputLocalIntensity = false, outputComponents = false;
    bool overrideKp = false;
    double kaneP = 0;
    double overrideS = 0, overrideL = 0, overrideN = 0, overrideM = 0;
    bool haveEP = false, haveS = false, haveL = false, haveN = false, haveM = false;
    bool synthesize = false;
    std::array<int, 4> synthUp{0, 0, 0, 0}, synthDown{0, 0, 0, 0};
    double synthCbEdge = 0, synthVbEdge = 0, synthMassE = 0, synthMassLH = 0, synthMassHH = 0,
           synthMassSO = 0, synthDeltaSO = 0;
    bool symmetrizeOperators = false, centralDifferences = false;
    int dimension = 1;
    // The k grid. Grid points 0..gridCount-1 are numbered row by row over the index pairs of kMap: (i, l) in
    // -m..m x -m..m for a well (the plane of free motion), 0..0 x -m..m for a wire (its axis), 0..0 x 0..0
    // for a dot, m = kNumPoints + 1. Each grid point uses the states of solved point gridKPoint (0 ..
    // solvedCount-1), turned by gridSymmetryOp rotations of 2 pi / symmetryOrder; its own k vector (1/nm,
    // simulation axes) is in gridKVectors, that of the solved points in solvedKVectors (index, 1..3).
    Array<int> gridKPoint;
    Array<int> gridSymmetryOp;
    Array<int> kMap;
    // The symmetry order of the k grid in use: 1, 2 or 4.
    int symmetryOrder = 1;
    double kDirection1[3] = {0, 0, 0}, kDirection2[3] = {0, 0, 0};
    double kExtent1 = 0, kExtent2 = 0;
    // Half-widths of the interpolation grid of the spectra.
    int subPoints1 = 0, subPoints2 = 0;
    Array<double> solvedKVectors;
    Array<double> gridKVectors;
    int solvedCount = 0, gridCount = 0;
    int gammaIndex = 0;
    double normalizationVolume = 0;
    double spinFactor = 1;
    // The states of the solved k points: charges, eigenvalues and occupations.
    Array<double> charges;
    Array<double> eigenvalues;
    Array<double> occupations;
    std::vector<std::unique_ptr<OpticsPolarization>> polarizations;
    std::vector<std::unique_ptr<OpticsInterpolator>> eigenvalueSplines;
    std::vector<std::unique_ptr<OpticsInterpolator>> occupationSplines;
    std::unique_ptr<OpticsKDisperionTarget> componentTarget;
    Timer timer;
};

} // namespace semquill
