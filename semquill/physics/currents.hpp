// Currents: the drift-diffusion solver. Its unknowns are the electron and hole quasi-Fermi levels of every
// grid point (eV; a contact at bias V fixes both to -e V). With the carrier densities of ClassicalDensity
// held fixed, each level solves the box-integrated continuity equation -div(mu n grad F) = s (R - G), s = -e
// for electrons and +e for holes, R the total recombination and G the generation of the point's box. The
// simulation alternates these linear solves with the nonlinear Poisson equation and relaxes the levels.
//
// Per-point arrays have Global::pointRange, per-cell arrays Global::cellRange. Mobilities are per cell; the
// recombination per point holds four components (0 total, 1 SRH, 2 Auger, 3 radiative), each integrated over
// the point's cells; the current densities per cell and direction. The conductance of a cell is
// max(minimumDensity, mean corner density) times its mobility, so no cell stops conducting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/timer.hpp"
#include "numerics/array.hpp"
#include "numerics/tridiagonal_solve.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"
#include "physics/numbered_scope.hpp"

namespace semquill {

class BandEdges;
class ClassicalDensity;
class Contacts;
class CurrentsIn;
class Database;
class Global;
class Poisson;
class Structure;

// The corners of a cell: their offsets from the cell's indices (0 or 1 per direction, in the Global's
// cellCorners order) and the point counts of the periodic directions, beyond which a corner wraps to 1.
struct CornerTable {
    CornerTable(const Global& g, const Grid& grid);
    int count = 0;
    int offset[8][3] = {};
    int wrap[3] = {0, 0, 0};
    bool wraps = false;
};

// Whether the two continuity solves of one Currents::solve met their tolerance. A linear solve that stopped
// at its iteration limit has printed its warning and left the level it reached in place.
struct ContinuityStatus {
    bool electrons = true;
    bool holes = true;
    bool converged() const { return electrons && holes; }
};

class Currents {
  public:
    Currents(Global* global, Contacts* contacts, ClassicalDensity* classicalDensity);
    // Releases every array and prints the timers that ran.
    ~Currents() noexcept(false);
    Currents(const Currents&) = delete;
    Currents& operator=(const Currents&) = delete;

    // Settings and output options of the "currents" section; allocates both levels and the two Dirichlet
    // arrays, which the contacts fill at every bias step.
    void setup(const CurrentsIn& section);
    // Start levels of a bias step: -e V at the contacts and in between the solution of div(sigma grad F) = 0
    // with sigma = exp((Ev - Ec) / insulatorBandgap), so the voltage drops across wide-gap layers.
    void initFermiLevels(const BandEdges& bandEdges);

    // Mobilities, recombination (with withRecombination) and generation, then the electron and the hole
    // continuity equation.
    ContinuityStatus solve(const Database& database, const Structure& structure, const Grid& grid,
                           bool withRecombination, bool verbose);
    void calcMobility(const Database& database, const Structure& structure, const Grid& grid);
    // Under a generation of the last calcGeneration the rates take the excess of n p over the product of
    // the point's densities at equal levels, so calcGeneration comes first; without one, n p - n_i^2.
    void calcRecombination(const Database& database, const Structure& structure);
    void calcGeneration(const Database& database, const Structure& structure);
    // Assembles the continuity operator of carrier 0 (electrons) or 1 (holes).
    void discretize(int carrier, const Grid& grid);
    // Right-hand side and solve of the assembled operator for the carrier's level; false when the linear
    // solve stopped at its iteration limit.
    bool discretize(int carrier);
    // The levels of carrier 0 or 1 as contact c (its index) sees them, from the last continuity solve of
    // the present bias step: the solution with every fixed level raised by e times the contact's bias, so
    // that the contact's own level is 0. The equations hold for level differences only, and a level near 0
    // is held to finer steps than one near -e V: next to a biased contact a majority carrier carries its
    // current in differences far below the rounding unit of -e V, which the levels seen from the contact
    // resolve.
    const Array<double>& levelsSeenBy(int carrier, int contact) const;
    // For a step whose levels were not solved (resumed, or a loop without iterations): mobilities,
    // recombination, generation and the levels as each contact sees them, from the present densities. The
    // levels themselves stay as they are.
    ContinuityStatus solveLevelsSeenByContacts(const Database& database, const Structure& structure,
                                               const Grid& grid);
    // Where iterative linear solves gave the levels as the contacts see them (not along x in one dimension,
    // whose solves are direct): per carrier and distinct bias the residual r of those levels at the
    // densities, mobilities, rates and fixed levels of the last solve (0 at the fixed points), and the
    // correction d of A d = r that takes them to the solution of their continuity equations, solved to 1e-2
    // of r. The contact currents are linear in the levels, so the currents that the corrections carry are
    // how far the contact currents lie from those of the solved equations; none of them exceeds the sum of
    // the residuals' magnitudes, so a carrier whose largest such sum (of its biases) is at most within
    // keeps corrections of 0. Assembles each carrier's operator again; false, with nothing solved, for
    // direct solves or before any solve. A carrier whose correction solve stopped at its iteration limit
    // short of 1e-2 of its residual has not reached it: its corrections do not tell the distance.
    struct LevelResiduals {
        double sum[2] = {0, 0};
        bool solved[2] = {false, false};
        bool reached[2] = {true, true};
    };
    bool solveLevelCorrections(const Grid& grid, double within, LevelResiduals& residuals);
    // The correction of the levels that contact c sees, after solveLevelCorrections.
    const Array<double>& levelCorrectionSeenBy(int carrier, int contact) const;
    // Per point, the change of the carrier's level that the rounding of its continuity equations alone can
    // make: the solution d of A d = 16 eps (|A| |F| + |b|) over the free points (d = 0 at the fixed ones), A
    // the operator at the present densities and mobilities, F the present levels and b the right-hand side
    // of the last solve. Level changes of a loop below it are noise of the equations' rounding. Assembles
    // the carrier's operator again; empty before any solve.
    const Array<double>& levelRoundingFloor(int carrier, const Grid& grid);
    // Whether the recombination models, which hold no generation, give 0 where the present levels ask for
    // a generation that matters: at a point whose levels the continuity equations solve, the electron
    // level lies below the hole level by more than 1e-10 k T, so that n p is below its value at equal
    // levels by more than 1e-10 of it, as under reverse bias. The bound lies far above the rounding of the
    // densities (their product carries about 1e-13 of itself at the exponents of a wide-gap material) and
    // of the levels of an unbiased device (1e-22 eV). n p is not compared with n_i^2 itself: with
    // Fermi-Dirac statistics a doped region lies below it in equilibrium (silicon at 1e16 cm^-3 by 1.3e-4,
    // GaAs at 1e17 by up to 5e-3), which is no generation. False without a model.
    bool clipsGeneration() const;
    // The generation less the recombination of the last solve over the points whose levels the continuity
    // equations solve, as a current: e times the sum of their box rates, with the rounding of that sum and
    // whether any of those points generates. Summed over those equations, the box fluxes between the points
    // cancel and what is left are the fluxes from the contacts: the electron currents of the contacts add up
    // to this current and the hole currents to minus it, so that the total currents add up to zero.
    struct NetGeneration {
        double current = 0;
        double rounding = 0;
        bool generates = false;
    };
    NetGeneration netGeneration() const;
    // Current densities of both carriers, when mobilities have been computed.
    void computeCurrentDensities(const Grid& grid);
    // result(d, cell) = max(minimumDensity, mean density) mu grad_d F over the inner cells.
    void computeCurrent(Array<double>& result, int carrier, const Grid& grid);
    // How far currents taken from the carrier's levels can be off because the levels are held in double
    // precision: the sum over the cells and directions of the flux through the cell that one rounding unit
    // of its largest corner level makes. In a majority region next to a biased contact the level carries
    // the current in differences of a few rounding units, so a current far below this cannot be told apart
    // in the levels themselves; the contact currents, from the levels as each contact sees them, are
    // resolved more finely, so this bounds their rounding from above.
    double currentResolution(int carrier, const Grid& grid) const;
    // Mobility, recombination, current and quasi-Fermi-level files that are due, in the current folder.
    void output(const Grid& grid);

    // While a FixedInputs lives, the inputs of the mobilities, the recombination plan and the generation
    // other than the densities stay as they are: the cells' materials, alloy contents, volumes and contact
    // kinds, the intrinsic densities, the structure's generation rates, the database, the temperature and
    // the settings; and nothing but this object writes its mobilities and generation. calcMobility and
    // calcRecombination then compare these inputs with the copies they keep on their first call in the
    // scope only, and calcGeneration computes the generation once. The current-Poisson loop of a bias step,
    // which changes the potential, the levels and the densities only, opens one.
    class FixedInputs : NumberedScope {
      public:
        explicit FixedInputs(Currents& currents) : NumberedScope(currents.fixedScope_) {}
    };

    Global* global;
    Contacts* deviceContacts;
    ClassicalDensity* classicalDensity;
    OutputOptions currentOutput;
    OutputOptions fermiOutput;
    OutputOptions mobilityOutput;
    OutputOptions recombinationOutput;
    int debuglevel = 0;
    int mobilityModel = 1;
    int recombinationModels = 0;
    int solverIterations = 0;
    double absAccuracy = 0;
    double dkrValue = 0;
    bool useCscg = false;
    double insulatorBandgap = 1;
    std::unique_ptr<Poisson> fermiDiscretization;
    Array<double> fermiMatGrid;
    Array<double> rhs;
    double minimumDensity = 0;
    double generationRate = 1;
    Array<double> fermiElectrons;
    Array<double> fermiHoles;
    Array<double> currentElectrons;
    Array<double> currentHoles;
    Array<double> mobilityElectrons;
    Array<double> mobilityHoles;
    Array<double> recombination;
    Array<double> recombinationTotal;
    Array<double> generation;
    Array<int> fermiDirichletGrid;
    Array<double> fermiDirichletValues;
    Timer mobilityTimer;
    Timer solverTimer;
    Timer totalTimer;
    Timer discretizationTimer;

  private:
    // The discretization (made afresh when missing or made for another grid) and a zeroed material grid
    // for the conductances.
    void makeDiscretization();
    // Deletes the discretization and releases its material grid and right-hand side.
    void dropDiscretization();
    // Right-hand side of the assembled operator of the carrier with the fixed levels -e values and their
    // coupling into the free points.
    void fillRightHandSide(int carrier, const Array<double>& values, const Array<double>& coupling);
    // The same into out (a value per point), rhs left as it is.
    void fillRightHandSide(int carrier, const Array<double>& values, const Array<double>& coupling,
                           double* out) const;
    // That right-hand side and the solve for F (its values the start of an iterative solve).
    int solveAssembled(int carrier, Array<double>& F, const Array<double>& values,
                       const Array<double>& coupling);
    // The fixed levels as a contact at bias sees them, and their coupling into the free points.
    void shiftFixedLevels(double bias);
    // The contacts' distinct biases and, per contact, which of them it has; storage for the levels.
    void prepareSeenLevels();
    // The levels of the carrier as each distinct bias sees them, from its assembled operator; with
    // solved, a bias of 0 takes the levels just solved. False when a linear solve stopped at its limit.
    bool solveSeenLevels(int carrier, bool solved);
    struct SeenLevels {
        std::vector<double> biases;
        std::vector<int> ofContact;
        std::vector<std::unique_ptr<Array<double>>> levels[2];
        bool valid = false;
    };
    SeenLevels seen_;
    // The continuity equations of a device whose operator is solved directly (in one dimension without
    // periodic wrap): the levels of both carriers and their levels as every distinct bias sees them, as
    // discretize(carrier) and solveSeenLevels(carrier, true) give them one by one, solved together.
    void solveAlongLine(const Grid& grid, bool verbose);
    // The carrier whose operator along x is being formed or solved (-1: none) and the row whose pivot the
    // elimination found to be 0 (0: none yet), for the note of a stop there.
    struct LineFailure {
        int carrier = -1;
        int row = 0;
    };
    LineFailure lineFailure_;
    // That note: the carrier's equation, the pivot's point, the cells of the smallest and the largest
    // conductance with their mobilities and densities, and where the database and the input give the
    // mobilities and the dopings of those cells. Empty when no solve along x is under way.
    std::string lineFailureNote(const Database& database, const Structure& structure, const Grid& grid) const;
    // Its storage, kept for its capacity: a copy of the electrons' operator (the holes' replaces it in the
    // discretization before the solves), the right-hand sides per carrier and distinct bias, and the
    // eliminations.
    struct LineSolves {
        std::vector<double> diagonal, upper, lower;
        std::vector<std::vector<double>> rhs[2];
        TridiagonalWork work;
    };
    LineSolves line_;
    // The corrections of solveLevelCorrections per carrier and distinct bias, and the residuals they solve.
    std::vector<std::unique_ptr<Array<double>>> corrections_[2], residuals_[2];
    // The shifted fixed levels and their coupling, kept for their capacity.
    Array<double> shiftedValues_, shiftedCoupling_;
    // The right-hand sides of the last solve of each carrier, and the work arrays of levelRoundingFloor.
    Array<double> solvedRhs_[2];
    Array<double> floorValues_, floorTerms_, floorChange_;
    // True for a one-dimensional device without periodic wrap, whose per-cell and per-point loops walk the
    // line directly, with the values, operations and order of the general walks.
    bool alongX() const;
    // The conductance of inner cell x of such a device for carrier 0 or 1, as conductance() forms it.
    struct LineConductance;
    LineConductance lineConductance(int carrier, const Grid& grid) const;
    // True for a cell of a point that takes part in recombination and generation.
    bool counts(int x, int y, int z) const;
    // Whether the last calcGeneration generates at a point whose levels the continuity equations solve.
    bool solvedPointGenerates() const;
    // Mean of a per-point box-integrated array over the corners of cell (x, y, z), as a density; the corner
    // table is worked out once per walk.
    double cornerMean(const Array<double>& boxIntegrals, int x, int y, int z,
                      const CornerTable& corners) const;
    // The conductance of every inner cell for carrier 0 or 1 at its present density and mobility. The
    // discretization, the current densities and the current resolution of one iteration ask for it at the
    // same density and mobility: it is kept with copies of both and computed again only when either differs
    // bit for bit.
    const Array<double>& conductance(int carrier, const Grid& grid) const;
    struct KeptConductance {
        Array<double> value, density, mobility;
        double minimumDensity = 0;
        bool valid = false;
    };
    mutable KeptConductance keptConductance[2];
    // The cells' terms of the current resolution along x, kept for their capacity.
    mutable std::vector<double> resolutionTerms_;
    // The inputs and results of the last calcMobility of the constant model; database is null when
    // they are not valid.
    struct KeptMobility {
        std::vector<int> material;
        std::vector<double> alloy, electrons, holes;
        const Database* database = nullptr;
        double temperature = 0, minimumDensity = 0;
    };
    KeptMobility keptMobility_;
    // The number of the FixedInputs scope that lives (0: none), and of the scope in which the mobilities,
    // the rate plan and the generation were last found or made valid.
    std::uint64_t fixedScope_ = 0, mobilityScope_ = 0, planScope_ = 0, generationScope_ = 0;
    bool inFixedScope(std::uint64_t scope) const { return fixedScope_ != 0 && scope == fixedScope_; }
    // What the recombination takes from the cells and materials, kept with copies of its inputs.
    struct RatePlan;
    std::unique_ptr<RatePlan> ratePlan_;
    void planRecombination(const Database& database, const Structure& structure);
};

} // namespace semquill
