// The quantum part of the simulation: the driver that reads the "quantum" section and solves the
// Schroedinger equations of its regions for the current potential, and the regions themselves, each a box
// of the device cut out of the simulation grid as its own subgrid, with one quantum solver per band group
// and valley.
//
// Region arrays live on the subgrid: points from 1 in its point range (simulation-direction order), cells
// from 0 in its own axis order; both orders agree for a region of the simulation's dimension, the only kind
// whose states enter the densities. Energies eV, lengths nm.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/timer.hpp"
#include "numerics/array.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

class BandEdges;
class ClassicalDensity;
class Contacts;
class Database;
class Global;
class QuantumIn;
class QuantumModelIn;
class QuantumRegionIn;
class Strain;
class Structure;

// The solver class a band group gets: k.p groups the multi-band solver, single bands a complex or a real
// one.
enum class SolverKind { MultiBand, SingleBandComplex, SingleBandReal };

class QuantumRegion {
  public:
    QuantumRegion(Global* global, BandEdges* bandEdges);
    virtual ~QuantumRegion() noexcept(false);
    QuantumRegion(const QuantumRegion&) = delete;
    QuantumRegion& operator=(const QuantumRegion&) = delete;

    // The subgrid of the region box, its coordinates, box volumes, box factors and density volumes, the
    // grid-size line, then one solver per band group (input order) and valley, each set up. Stops for a k.p
    // group without "k_integration" in a region of a 1D or 2D simulation that computes density.
    void setup(const QuantumRegionIn& group, const Grid& grid, Strain* strain, Contacts* contacts,
               bool spinResolved);
    // Unless the selection skips the region (1: regions with density, 2: regions without, 3: all): the band
    // edges on the subgrid for the potential, their extremes (valenceMaximum) and, unless purpose is 2, the
    // band-gap report;
    // then every solver solves (purpose 2: its dispersion instead).
    void solve(const Database& database, const Structure& structure, const Array<double>& potential,
               bool subspace, int selection, int debugLevel, int purpose);
    // densityVolume: per subgrid point the volume of its cells that lie in no contact.
    void determineSubGridDensityVol(Contacts* contacts);
    void output(const OutputOptions& spin, const OutputOptions& xc);
    // The band bits of all solvers.
    int solverBands() const;
    // True when the region's states enter the densities: no "no_density" and a subgrid of the simulation's
    // dimension.
    bool contributesDensity() const { return !noDensity && !subgrid.dimensionChanged; }

    Global* global;
    BandEdges* bandEdges;
    Strain* strain = nullptr;
    int dispersionPoints = 1;
    double dispersionSize = 0;
    OutputOptions wavefunctionOutput;
    std::string name;
    bool noDensity = false;
    Array<double> conductionEdge;
    Array<double> valenceEdge;
    // The split-off edge on the subgrid, where a solver of the region solves the split-off band.
    Array<double> splitOffEdge;
    double conductionMinimum = 0;
    // The highest valence edge of the region: of the section's valence bands, and of the split-off band
    // where a solver solves it and it lies higher.
    double valenceMaximum = 0;
    Subgrid subgrid;
    Array<double> coordinates;
    Array<double> boxVolumes;
    Array<double> boxFactors;
    Array<double> densityVolume;
    std::vector<std::unique_ptr<QuantumSolver>> solvers;
    // Where the region's boundary kind and extent along x, y and z stand in the input, for messages.
    std::string boundaryLocations[3];
    std::string extentLocations[3];

  protected:
    // The solver of one band group and valley (from 1), of the class the region chose for it.
    virtual std::unique_ptr<QuantumSolver> createSolver(SolverKind kind, const QuantumModelIn& group,
                                                        int valley, bool spinResolved);

  private:
    // The locations of the region's extents along the simulation's directions, for messages.
    std::string extentText(const QuantumRegionIn& group) const;
};

class Quantum {
  public:
    explicit Quantum(Global* global, ClassicalDensity* classicalDensity = nullptr);
    // Releases the spin polarizations and the regions; prints the total solution time when there was one.
    ~Quantum() noexcept(false);
    Quantum(const Quantum&) = delete;
    Quantum& operator=(const Quantum&) = delete;

    // The section's settings and one region per "region" group, each set up (spin-resolved for "lsda").
    void setup(const QuantumIn& section, const Grid& grid, Strain* strain, Contacts* contacts,
               BandEdges* bandEdges);
    // The approximate exchange-correlation potential of every solver from the classical densities of the
    // potential and the quasi-Fermi levels (spin polarizations set to the initial one for "lsda"); nothing
    // without an exchange-correlation model. valleys goes to the classical densities.
    void computeApproxXC(const Database& database, const Structure& structure,
                         const Array<double>& electronFermi, const Array<double>& holeFermi,
                         const Array<double>& potential, bool valleys);
    // The exchange-correlation potential of every quantum solver from the quantum densities (and for
    // "lsda" the spin polarizations from the quantum spin densities); nothing without a model.
    void computeExchangeCorrelation(const Database& database, const Structure& structure,
                                    const Array<double>& electronFermi, const Array<double>& holeFermi);
    // The banner of the selection and purpose, then every region in list order (QuantumRegion::solve), timed.
    void solve(const Database& database, const Structure& structure, const Array<double>& potential,
               bool subspace, int selection, int purpose);
    // The spin-polarization fields (with "output_spin_polarization"), then the files of every region.
    void outputSpinPolarization(const Grid& grid);
    // The shortfalls of the eigen solutions since the last call (solver and k index, each once), cleared.
    std::vector<std::string> takeEigenShortfalls();
    // The first region whose name equals name exactly, or null.
    QuantumRegion* findRegion(const std::string& name) const;

    Global* global;
    ClassicalDensity* classicalDensity;
    int debugLevel = 0;
    int xcModel = 0; // 0 none, 1 "lda", 2 "lsda"
    double initialSpinPolarization = 0;
    OutputOptions spinOutput;
    OutputOptions xcOutput;
    Array<double> electronSpinPolarization;
    Array<double> holeSpinPolarization;
    std::vector<std::unique_ptr<QuantumRegion>> regions;
    Timer timer;
};

} // namespace semquill
