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
#include <ostream>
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
class MomentumMatrixElement;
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
    Optics(Global* global, const Structure* structure, const Database* database, Currents* currents,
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

    // ---- States and transitions at the k points (optics_transitions.cpp) ----
    // The charges of the solver's states, the eigenvalue and occupation arrays over the k map and, with
    // "output_components", the component target.
    void allocateStates(const QuantumSolver& solver);
    // Every solved k point, gamma first: its states, their energies and occupations at the grid points that
    // use them, and the transitions of every polarization there.
    void solveKPoints(QuantumSolver& solver);
    void solveAtKPoint(QuantumSolver& solver, int J, OpticsStateSet& set);
    // The transitions of grid point j, whose states are those of set turned by a rotations.
    void computeTransitions(const QuantumSolver& solver, Array<double>& M, Array<double>& P, int j, int a,
                            OpticsStateSet& set, OpticsPolarization& polarization);
    void setOperatorMaterial(MomentumMatrixElement& element, Array<double>& M, Array<double>& P) const;
    // The values of the set at every k-map point of grid point j.
    void storeEigenvalues(int j, const OpticsStateSet& set);
    void storeOccupations(int j, const OpticsStateSet& set);
    // The "overridekp" values in every cell of the parameter grid.
    void overrideKpParameters(Array<double>& P) const;
    // One state of each spin-degenerate pair; the transitions between pairs summed.
    void combineSpinPairs();
    // The eigenvalue table, the transition tables and the component files of the region.
    void outputSpectra();
    void outputEigenvalueSpectrum();
    void outputTransitionSpectra(const OpticsPolarization& polarization);
    // The electron occupation of state s with carrier occupation f.
    double electronOccupation(int s, double f) const { return charges(s) < 0 ? f : 1.0 - f; }
    // F of a transition a -> b from their carrier occupations (1 with "occupation_ignore").
    double occupationFactor(int a, double fa, int b, double fb) const;

    // ---- Spectra (optics_spectra.cpp) ----
    // Interpolators of the eigenvalues, occupations and transition strengths over the k grid; the arrays
    // they were made from are released.
    void buildSplines();
    // Im epsilon of every polarization, integrated over the k plane of a well or the line of a wire.
    void integrateImEpsilon(double dE, double emin, double emax);
    // Im epsilon of every polarization of a dot: a broadened line per transition.
    void sumImEpsilon(double dE, double emin, double emax);
    void outputImEpsilon();
    void computeAbsorption();
    void outputAbsorption();
    // out(x) = Fermi occupation of state s at the energies E(x) with the Fermi level at 0.
    void constFermiOccupation(int s, Array<double>& out, const Array<double>& E) const;
    // The energy index range of the spectra: trunc(emin / dE) .. trunc(emax / dE).
    void spectrumRange(double dE, double emin, double emax, int& first, int& last) const;
    void checkSpectrumSize(const OpticsIn& s) const;
    void checkKGridSize(const OpticsIn& s, const QuantumSolver& solver) const;
    // The Im epsilon and absorption files of one transition of polarization p.
    void outputTransitionSpectrum(const OpticsPolarization& p, int from, int to, double dE,
                                  const Array<double>& e);

    Global* global;
    const Structure* structure;
    const Database* database;
    Currents* currents;
    PoissonSolver* poisson;
    Quantum* quantum;

    int debugLevel = 0;
    std::string regionName;
    // Where the input names the region ("item 'name' = well of group 'optics' in ..."), for messages.
    std::string regionLocation;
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
    // Where the input gives the symmetry of the k grid (or that it is the default), for messages.
    std::string kSymmetryLocation;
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
    // The states of the solved k points: charges (+1 hole-like, -1 electron-like), eigenvalues and
    // occupations (k map, state).
    Array<double> charges;
    Array<double> eigenvalues;
    Array<double> occupations;
    // The k-map index pairs (i, l) of every grid point, built with the state arrays.
    std::vector<std::vector<std::array<int, 2>>> mapPoints;
    std::vector<std::unique_ptr<OpticsPolarization>> polarizations;
    std::vector<std::unique_ptr<OpticsInterpolator>> eigenvalueSplines;
    std::vector<std::unique_ptr<OpticsInterpolator>> occupationSplines;
    std::unique_ptr<OpticsKDisperionTarget> componentTarget;
    Timer timer;
};

// Replaces states by the combinations along the spin pairs: map (p, q) holds the sum of the maps between
// the states 2p - 1, 2p and 2q - 1, 2q, in the order of the first map of each pair.
void combineSpinTransitions(std::vector<std::unique_ptr<OpticsTransitionMap>>& list);
// ln((1 - x) / x), limited to +-100 near 0 and 1.
double inverseFermiFunction(double x);
// The smallest |B - A| on the border lines of two energy grids of equal ranges (1e60 for a single point).
double minEdgeTransitionEnergy(const Array<double>& A, const Array<double>& B);

// A spectrum over energy indices (index i at i dE) to which Gaussian lines of width sigma are added.
class BroadenedSpectrum {
  public:
    BroadenedSpectrum(Array<double>& spectrum, double dE, double sigma)
        : spectrum(spectrum), dE(dE), sigma(sigma) {}
    // A line of unit area times w at E, over E +- 5 sigma.
    void addLine(double E, double w);

    Array<double>& spectrum;
    double dE, sigma;
};

} // namespace semquill
