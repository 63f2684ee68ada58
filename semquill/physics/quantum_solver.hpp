// QuantumSolver: the Schroedinger solver of one band (or one group of k.p bands) and one valley of a quantum
// region, in the part that does not depend on its operator: the settings of the band group, the solver's
// name and state counts, views of the region's grid arrays, the k-space sampling of the free directions, the
// classification of states into electron- and hole-like, and the densities and density derivatives that
// the states give for quasi-Fermi levels. The concrete solvers (physics/quantum_solvers.hpp) hold the
// operator and the states and implement the virtual slots.
//
// Vocabulary and indices. Subgrid points are (x, y, z) from 1 in the region's point range, which lies in
// the simulation grid at the subgrid's offsets; states are counted from 1, k points from 0 (the position in
// kPoints). Energies are eV, lengths nm, wave vectors 1/nm in simulation axes. Wave functions are psi = B x
// with B the box factors (square roots of the inverse box volumes), so that the sum over points of
// |psi|^2 / b^2 is 1. Carrier kinds: 0 electrons, 1 holes, -1 both; band types are the bit sets 1 Gamma,
// 2 X (and Delta), 4 L, 8 HH, 16 LH, 32 SO, 56 6-band and 57 8-band k.p.
//
// Densities leave the solver per box: number density times the box volume of the point, in arrays on the
// simulation grid. In one and two dimensions the free directions are integrated analytically over a
// parabolic band (one k point) or numerically over the k grid of the first solution.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/cubic_spline.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

class Band;
class BandEdges;
class Database;
class Global;
class QuantumModelIn;
class Strain;
class Structure;
class Subgrid;
struct OutputOptions;

using KVector = std::array<double, 3>;

class QuantumSolver {
  public:
    // The band group's properties and settings; the solver is named after the region, the band and, for a
    // band with several valleys, the valley (1-based). Stops when a single-band group's band is not among
    // the bands of the band edges.
    QuantumSolver(Global* global, Subgrid* subgrid, Strain* strain, BandEdges* bandEdges,
                  const QuantumModelIn& group, const std::string& regionName, int valley, bool spinResolved);
    virtual ~QuantumSolver() noexcept(false);
    QuantumSolver(const QuantumSolver&) = delete;
    QuantumSolver& operator=(const QuantumSolver&) = delete;

    // ---- The slots of the concrete solvers ----
    // Views the region's arrays, makes the operator and its bulk Hamiltonian; once, by the region.
    virtual void setup(Array<double>& coordinates, Array<double>& boxVolumes, Array<double>& boxFactors,
                       Array<double>& densityVolume, Array<double>& conductionEdge,
                       Array<double>& valenceEdge) = 0;
    // The Hamiltonian of wave vector k without potential.
    virtual void assembleHamiltonian(const Database& database, const Structure& structure,
                                     const KVector& k) = 0;
    // The states of one wave vector into the caller's arrays, which are allocated when they own no storage.
    virtual void solveAtK(const Database& database, const Structure& structure, const KVector& k,
                          const Array<double>& potential, Array<double>& eigenvalues,
                          Array<complex8>& amplitudes, int debugLevel) = 0;
    // The eigenvalues alone of one wave vector.
    virtual void eigenvaluesAtK(const Database& database, const Structure& structure, const KVector& k,
                                const Array<double>& potential, Array<double>& eigenvalues,
                                int debugLevel) = 0;
    // Every k point of kPoints; the first call sets up the k space (determineSymmetry, setupKIntegration).
    // purpose 1 lets an earlier solution bound the search; subspace asks for the approximate solution.
    virtual void solve(const Database& database, const Structure& structure, const Array<double>& potential,
                       int debugLevel, bool subspace, int purpose) = 0;
    virtual double getEigenvalue(int state, int k) const = 0;
    virtual complex8 getAmplitude(int x, int y, int z, int component, int state, int k) const = 0;
    // Sum over the components of |psi|^2; the spin density weights each with its spin sign (+1, -1, 0).
    virtual double getProbability(int x, int y, int z, int state, int k) const = 0;
    virtual double getSpinDensity(int x, int y, int z, int state, int k) const = 0;

    // ---- State classification and readers ----
    void setEnergyOffsets(double conductionMinimum, double valenceMaximum);
    // 0: the total probability, 1: the spin density, for the densities that follow.
    void setProbabilityFunction(int kind);
    void setDensityFunction();
    void setDerivativeFunction();
    // Makes state the current one: its energy at k point 0 and its sign, -1 electron-like, +1 hole-like,
    // 0 for a state of a two-carrier solver between the band edges (it counts for both within cutoffs).
    void selectState(int state);
    // out(point, component) of state at k index k; out has the point range followed by the components.
    void getWavefunction(Array<complex8>& out, int state, int k) const;
    void getProbabilityDensity(Array<double>& out, int state, int k) const;
    // The occupied probability of state of the given eigenvalues and eigenvectors (point range, components,
    // states) for quasi-Fermi levels on the subgrid.
    double stateDensity(const Array<double>& eigenvalues, const Array<complex8>& eigenvectors, int state,
                        const Array<double>& electronFermi, const Array<double>& holeFermi) const;
    // stateDosWeight of every state found at the single k point of a single-band well or wire.
    void calcStateDosWeights();

    // ---- k space ----
    // The density of states of the parabolic band of a single-band well or wire (one k point).
    void setupQuantumDos();
    // The order of the dispersion's symmetry in the k plane of a well (k points at the lattice's test point);
    // then the reduced k points, the k map and the cells of the integration.
    void determineSymmetry(const Database& database, const Structure& structure,
                           const Array<double>& potential, int debugLevel);
    void setupKIntegration();
    // The radius of the sphere of the substrate's Brillouin-zone volume.
    double cellRadius() const;
    // The k steps of the plane of free motion of a well: (0, R, 0) and (0, 0, R), R = cellRadius().
    void kPlaneDirections(double first[3], double second[3]) const;
    void prepareStateInterpolation();
    void interpolateCell(int j, int i);
    // True once setupKIntegration has filled kPoints.
    bool kSpaceReady() const { return !kPoints.empty(); }

    // ---- Densities ----
    // Adds the solver's densities per box for the quasi-Fermi levels into the two outputs (simulation grid):
    // scaled, electrons with -factor and holes with +factor; otherwise both with 1.
    void addDensity(const Array<double>& electronFermi, const Array<double>& holeFermi,
                    Array<double>& electrons, Array<double>& holes, bool scaled, double factor);
    // Adds the derivative of the charge of the solver's carriers with respect to the potential.
    void addDensityDerivative(const Array<double>& electronFermi, const Array<double>& holeFermi,
                              Array<double>& output);
    // The number of states that every k point found; the densities count states up to it.
    int commonStateCount() const;

    // ---- Exchange-correlation ----
    // xcPotential (subgrid points, spin 1..1, or 1..2 with a spin polarization) from the density (per box,
    // simulation grid) and the spin polarization (simulation grid, may be empty), in the local (spin)
    // density approximation in the effective atomic units of every point's material.
    void calcExchangeCorrelation(const Array<double>& density, const Array<double>& polarization,
                                 const Database& database, const Structure& structure);

    // ---- Output ----
    // The band curves of "calculate_dispersion" along x, y and z: for each direction outside the simulation's
    // dimension or periodic, points wave vectors of the direction's range, relativeSize of 2 pi / a (free
    // directions) or pi / L (periodic ones), into "wf_dispersion_<t>_<name>.dat". Nothing for one point or a
    // subgrid of reduced dimension.
    void calculateDispersion(const Database& database, const Structure& structure,
                             const Array<double>& potential, int debugLevel, int points, double relativeSize);
    // The solver's files after a solve: spectrum, dispersion, k density, exchange-correlation potential, wave
    // functions and components. Nothing without k points.
    void output(const OutputOptions& wavefunctions, const OutputOptions& spin, const OutputOptions& xc);
    void outputSpectrum(bool spin);
    void outputDispersion();
    void outputKDensity();
    void outputExchangeCorrelation(bool enabled);
    // The fields "wf_probability_<part>" of a real array and "wf_amplitude_real_<part>" (with imaginary also
    // "wf_amplitude_imag_<part>") of a complex one over the subgrid.
    void writeProbability(const Array<double>& values, const std::string& filePart,
                          const std::string& titlePart);
    void writeAmplitude(const Array<complex8>& values, const std::string& filePart,
                        const std::string& titlePart, bool withImaginary);
    void outputWavefunctions(const OutputOptions& options);
    void outputComponents(const OutputOptions& options);
    // The weights of state (k index 0) on the components of outputComponents: per component the sum over
    // the subgrid of |projection|^2 times the box volume.
    std::vector<double> componentWeights(int state) const;
    // The state printed n-th of nConverged c: for holes c - n + 1, nearest to the band edge first.
    int stateInOrder(int n, int c) const { return carrierKind == 1 ? c - n + 1 : n; }

    Global* global;
    Subgrid* subgrid;
    Strain* strain;
    BandEdges* bandEdges;
    Array<double> coordinates;
    Array<double> boxVolumes;
    Array<double> boxFactors;
    Array<double> densityVolume;
    std::string name;
    int carrierKind = 0;
    int bandType = 0;
    int bandCount = 1;
    int degeneracy = 0;
    bool isotropic = false;
    bool spinDegenerate = false;
    int componentCount = 1;
    bool complexAmplitudes = false;
    int orderPolynomial = 15, orderChebyshev = 20, orderLegendre = 20;
    int preconditioner = 1;
    int iterations = 500;
    double cutoff = 0.3, absCutoff = 0;
    bool absCutoffGiven = false;
    double shift = 0.1, absShift = 0;
    bool absShiftGiven = false;
    double accuracy = 1e-10;
    int eigenMethod = 2;
    bool fullBandDensity = false;
    double linearAbsAccuracy = 1e-8, linearRelAccuracy = 1e-8;
    int linearIterations = 500;
    std::vector<double> spuriousHandling;
    double beta = 0;
    double valenceOffset = 0, conductionOffset = 0;
    double shiftMaxVB = 0, shiftMinCB = 0;
    Array<double> conductionEdge;
    Array<double> valenceEdge;
    int numStates = 0, numElectronStates = 0, numHoleStates = 0;
    // Where the electron and the hole state counts are given ("num_ev" for a solver of one carrier kind),
    // for the messages of the solver's users.
    std::string electronCountLocation, holeCountLocation;
    // The band group of the solver and the iteration limit of its eigensolver, which a failed eigen solve
    // names after its own text.
    std::string solveNote;
    // The cbr boundaries of the solver's region where the input gives them, which the stop of a magnetic
    // field that the 8-band operator cannot take beside them names.
    std::string cbrBoundaryLocation;
    std::vector<int> nConverged;
    int valleyIndex = 1;
    double rotation[3][3] = {};
    Band* band = nullptr;
    Array<double> quantumDos;
    int currentState = 0;
    double stateSign = 0;
    double stateEnergy = 0;
    Array<double> xcPotential;
    Array<double> stateDosWeight;
    Array<double> stateCharge;
    Array<double> stateSpin;
    // Solves of the last steps that found fewer states than requested or missed their accuracy, for the
    // run's closing report; the quantum part collects and clears them.
    std::vector<std::string> eigenShortfalls;

    // k space of the free directions: symmetry, the reduced k points, the grid of N x M points (j along
    // kStep1, i along kStep2, each from 1-N .. N-1 and 1-M .. M-1) with its map to the reduced list, the
    // integration cells [cellStart, cellEnd) in both directions and their fine points.
    int symmetryOrder = 0;
    bool mirror = false;
    std::vector<KVector> kPoints;
    int maxSymmetry = 3;
    KVector kAxis{0, 0, 0};
    int multiplicity = 1;
    double cellWeight = 0;
    double relativeSize = 1;
    int kCount = 1;
    int kCount2 = 1;
    int subpoints = 5;
    int subpoints2 = 0;
    int fineCount1 = 0, fineCount2 = 0;
    int cellStart1 = 0, cellStart2 = 0, cellEnd1 = 0, cellEnd2 = 0;
    KVector kStep1{0, 0, 0}, kStep2{0, 0, 0};
    Array<int> kMap;
    Array<double> kGridCoordinates;
    Array<double> fineCoordinates1, fineCoordinates2;
    Array<double> energyGrid;
    Array<int> cellInterpolated;
    Array<double> fineEnergies;
    CubicSpline kSpline;
    Array<double> kDensity;

    // A model of several components holds a sparse matrix of blocks and the eigensolver's vectors; its dense
    // eigensolver ("lapack", with electron and hole components) stores the Hamiltonian of every point and
    // component as a full complex matrix. Arrays that no array can index or the memory hold stop before
    // anything is sized by them, naming the group that asks for the solver and the region's extent
    // (`extent`: the location of the region's coordinates) that gives the points.
    void checkSolverMemory(const QuantumModelIn& group, const std::string& extent) const;

  protected:
    // The common steps of a concrete solver's set-up: views of the region's grid arrays (density volume and
    // band edges only when they hold data) and the per-state arrays, zeroed.
    void viewRegionArrays(Array<double>& coordinates, Array<double>& boxVolumes, Array<double>& boxFactors,
                          Array<double>& densityVolume, Array<double>& conductionEdge,
                          Array<double>& valenceEdge);
    // rotation: the subgrid's axes turned by the global rotation and, for a band with valleys, by the
    // orientation of the solver's valley.
    void computeRotation();

  private:
    // Stops when the group asks for more states than the region's Hamiltonian has, or for states whose
    // eigenvectors cannot be held (index space or memory), naming the item that gives the count.
    void checkStateMemory(const QuantumModelIn& group) const;
    // What the matrix of a model of several components and its sparse eigensolver take, in bytes.
    double multiBandBytes() const;

    using Probability = double (QuantumSolver::*)(int, int, int, int, int) const;
    using DensityFunction = double (QuantumSolver::*)(int, int, int, double, double);

    void setKGridVectors();
    void generateKPoints();
    void generateKMap();
    void setupKInterpolation();
    // perComponent(l, rho, weight) for every component l of state at k index 0: rho the point densities of
    // the projection on component l over the subgrid, weight their box-volume sum.
    template <class F> void forComponents(int state, F&& perComponent) const;

    double probability(int x, int y, int z, int k) const {
        return (this->*probabilityFunction)(x, y, z, currentState, k);
    }
    double dotDensity(int x, int y, int z, double fermi, double cutoff);
    double dotDerivative(int x, int y, int z, double fermi, double cutoff);
    // One k point of a well or wire: P W F(eta) with W the state's density-of-states weight and F the
    // Fermi-Dirac integral of the free directions (orders 0 and -1, -1/2 and -3/2).
    template <double (*F)(double)> double freeDirections(int x, int y, int z, double fermi, double cutoff);
    // The k grid of a well (cells of the k plane) or wire (intervals of the k line).
    double kIntegratedDensity(int x, int y, int z, double fermi, double cutoff);
    double kIntegratedDerivative(int x, int y, int z, double fermi, double cutoff);
    // The k integration over the cells with occupation (or its derivative) occupied(x) of the reduced energy.
    template <class Occupation>
    double kIntegral(int x, int y, int z, double fermi, double cutoff, Occupation occupied);
    // The state sums of addDensity (derivative clear) and addDensityDerivative (set).
    void addStateContributions(const Array<double>& electronFermi, const Array<double>& holeFermi,
                               Array<double>& electrons, Array<double>& holes, double electronFactor,
                               double holeFactor, bool derivative);

    Probability probabilityFunction = nullptr;
    DensityFunction densityFunction = nullptr;
    DensityFunction derivativeFunction = nullptr;
    // The grid indices (j, i) of the k points in kPoints.
    std::vector<std::array<int, 2>> kGridIndices_;
    // The state counts of the last warning that k points found different numbers of states.
    std::vector<int> warnedCounts_;
    // Corner values of the fine points of one cell, reused by every cell.
    std::vector<double> cellValues_;
};

// The occupation 1 / (exp(t) + 1): exactly 1 for t <= -37, t limited to 650.
double fermiFunction(double t);
// Fermi-Dirac integrals of orders 0, -1, -1/2 and -3/2, normalised to exp(eta) for eta to minus infinity:
// the free directions of wells (orders 0 and -1) and wires (-1/2 and -3/2), by their rational
// approximations.
double fermiIntegralZero(double eta);
double fermiIntegralMinusOne(double eta);
double fermiIntegralMinusHalf(double eta);
double fermiIntegralMinusThreeHalves(double eta);

// The exchange-correlation potentials (Hartree) of spin up and down of the electron gas with density
// parameter rs and spin polarization zeta: Ceperley-Alder correlation in the Perdew-Zunger form, exchange,
// and the von Barth-Hedin interpolation between the unpolarized and the fully polarized gas.
void lsdaExchangeCorrelation(double rs, double zeta, double& up, double& down);

} // namespace semquill
