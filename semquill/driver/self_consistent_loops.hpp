// The two fixed-point loops of a bias step. The current-Poisson loop alternates the nonlinear Poisson
// equation with the drift-diffusion equations until the quasi-Fermi levels stop changing; the outer loop
// alternates the Schroedinger equations of the quantum regions with the Poisson (and current) equations until
// the carrier densities stop changing, with cheap subspace solves far from convergence. Both under-relax the
// quasi-Fermi levels, new = (1 - alpha) previous + alpha computed, and measure the residuals against the
// previous iterate.
//
// The solver calls go through LoopSteps, which the simulation implements on its solvers (and tests with
// doubles); the arrays are the simulation's own. Energies are internal (printed in eV), density residuals
// are printed per cm^(d-3), d the simulation dimension.
#pragma once

#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "physics/currents.hpp"

namespace semquill {

struct SolverSwitches;

// The solves of a bias step that can end unconverged, in the order of the run's closing report.
enum class StepSolve {
    Poisson,
    CurrentPoisson,
    ElectronContinuity,
    HoleContinuity,
    OuterIteration,
    EigenSolution,
    StrainMinimization,
    CbrDyson
};

// One carrier's current of every contact, and how far they can be off from the rounding of its levels
// (Currents::currentResolution).
struct CarrierCurrents {
    std::vector<double> currents;
    double resolution = 0;
};

// With per contact the rounding of its total current (Contact::currentRounding) and whether every contact
// that owns a cell is at the same bias.
struct ContactCurrents {
    CarrierCurrents electrons;
    CarrierCurrents holes;
    std::vector<double> rounding;
    bool equalBiases = false;
    // Whether a point whose levels the continuity equations solve generates, and the generation less the
    // recombination over those points as a current, with its rounding (Currents::netGeneration): the
    // electron currents of the contacts add up to it, the hole currents to minus it.
    bool generates = false;
    double netGeneration = 0;
    double netGenerationRounding = 0;
};

// How far each carrier's contact currents lie from those of the solution of their continuity equations at
// the present densities, where iterative linear solves stopped short of it.
struct LinearSolveDistance {
    double electrons = 0;
    double holes = 0;
    // A carrier whose correction solve stopped at its iteration limit short of its target: its distance
    // is not known.
    bool electronsShort = false;
    bool holesShort = false;
};

class LoopSteps {
  public:
    virtual ~LoopSteps() noexcept(false) = default;
    // False when the Newton iteration did not converge.
    virtual bool solvePoisson(bool quantum, bool valleys) = 0;
    // Classical densities from the potential and the two levels.
    virtual void computeDensities(bool quantum, bool valleys) = 0;
    // solvePoisson, then computeDensities with nothing in between. Only the current-Poisson loop asks for
    // it, and nothing else in that loop changes the band edges, dopants or fixed charges.
    virtual bool solvePoissonThenDensities(bool quantum, bool valleys) {
        const bool converged = solvePoisson(quantum, valleys);
        computeDensities(quantum, valleys);
        return converged;
    }
    virtual void updateQuantumDensities() = 0;
    // Both continuity equations: new quasi-Fermi levels.
    virtual ContinuityStatus solveCurrents() = 0;
    // The electron and the hole current of every contact at the present levels.
    virtual ContactCurrents contactCurrents() = 0;
    // Whether every level of carrier 0 (electrons) or 1 (holes) changed from previous to now by at most
    // the larger of tolerance and the change that the rounding of its continuity equations alone makes
    // there (Currents::levelRoundingFloor); false when that is not known.
    virtual bool levelChangesAtRoundingFloor(int carrier, const Array<double>& previous,
                                             const Array<double>& now, double tolerance) {
        (void)carrier, (void)previous, (void)now, (void)tolerance;
        return false;
    }
    // For the contact currents of the last contactCurrents, per carrier: the largest current of a contact
    // that the corrections of its levels carry (Currents::solveLevelCorrections), or where that cannot
    // exceed within, the bound that shows it; 0 where the linear solves are direct.
    virtual LinearSolveDistance linearSolveDistance(double within) {
        (void)within;
        return {};
    }
    // The contact currents that the step writes when its loop ends after this iteration: the densities
    // from the relaxed levels, then the currents from them. Only the current-Poisson loop asks for it,
    // after every check that reads the densities of the last solve.
    virtual ContactCurrents writtenCurrents(bool quantum, bool valleys) {
        computeDensities(quantum, valleys);
        if (quantum) updateQuantumDensities();
        return contactCurrents();
    }
    virtual void writeResumeFiles() = 0;
    virtual void computeExchangeCorrelation() = 0;
    // Every quantum region, by subspace or exact solve, with the densities.
    virtual void solveQuantum(bool subspace) = 0;
    // The output folder of the current bias step, made when it does not exist yet.
    virtual std::string stepFolder() = 0;
};

// What the loops read and write: the run switches, the simulation dimension, the two quasi-Fermi levels
// and densities, and the four previous-value arrays.
struct LoopArrays {
    const SolverSwitches& switches;
    int nDim;
    bool writeResume;
    Array<double>& electronFermi;
    Array<double>& holeFermi;
    Array<double>& electronDensity;
    Array<double>& holeDensity;
    Array<double>& previousElectronFermi;
    Array<double>& previousHoleFermi;
    Array<double>& previousElectronDensity;
    Array<double>& previousHoleDensity;
};

// How a loop ended: converged, or not with the solves of its last iteration that did not converge (none
// when only the loop's own residuals were not met).
struct LoopResult {
    bool converged = false;
    std::vector<StepSolve> failedSolves;
    // The loop ran to its iteration limit.
    bool atLimit = false;
    // Where the loop stopped on levels that are not finite numbers: which and after which iteration, as
    // "the hole quasi-Fermi levels are not a number after iteration 4"; empty otherwise.
    std::string notFinite;
};

// The contact currents have settled when, for each carrier, no contact's current changed since the previous
// iteration by more than this fraction of the largest contact current plus the carrier's resolution.
inline constexpr double contactCurrentTolerance = 1e-5;

// Converged when both level residuals fell to their limits, the contact currents settled and every solve of
// the iteration converged: a majority current is a large density times a small level gradient, so levels that
// barely move can still leave the contact currents unconverged, and a linear solve that stopped at its limit
// barely moves them either. The limits bound what the relaxation leaves of the way to the solution, the
// residual times (1 - alpha) / alpha, and never less than the residual (alpha 0.5 and above: the residual
// itself); settled currents also lie within contactCurrentDistance of where the iteration takes them
// (contactCurrentsNearSolution). A level residual above its limit that no longer shrinks, has not grown past
// the first iteration's, and is at most the level change that the rounding of the continuity equations alone
// makes counts as met: the changes are then noise that no iteration removes, and the loop says that it
// converged at that rounding floor. A residual that grew past the first is a divergence, whatever the floor
// of levels that ran off says. Either way the loop ends unconverged, with a warning that names the controls,
// when the contact currents do not add up (contactCurrentsAgree): levels that settled short of the solution,
// for example after linear solves that stopped at a loose accuracy, carry different currents out of different
// contacts; and where iterative linear solves gave the levels, when the contact currents lie farther than
// linearSolveTolerance from those of the solution of their continuity equations
// (linearSolvesReachTheirSolution), with a warning that names the linear solver's controls. Where the
// currents that the step writes, at the densities of the relaxed levels, lie farther from those checked
// (writtenCurrentsNearChecked), the loop goes on. The first iteration has no previous currents and so never
// converges. Relaxed levels that are not finite numbers end the loop unconverged in their iteration, with a
// warning that names them and the relaxation (LoopResult::notFinite). At the iteration limit the warning is
// printed and the last relaxed iterate stays in place. A limit below 1 solves nothing and leaves the step
// unconverged.
LoopResult solveCurrentPoisson(LoopSteps& steps, LoopArrays& arrays, bool quantum, bool valleys,
                               double alpha);

// Converged when the density residual (and with currents the level residuals) fell to the limits and every
// solve of the iteration converged. With the output log the iterations go to "outer_iteration.dat" in the
// step's folder; a log that cannot be created or written stops the program naming it. A limit below 1
// solves nothing and leaves the step unconverged.
LoopResult outerIteration(LoopSteps& steps, LoopArrays& arrays, double alpha);

// Whether, for each carrier, every contact current of now differs from previous (same contacts) by at most
// tolerance times the largest contact current of now (both carriers together) plus the carrier's resolution.
// With every contact at one bias and nothing generated, the currents of the solution are zero and what is
// computed of them is rounding: they have settled once every one is a number.
bool currentsSettled(const ContactCurrents& previous, const ContactCurrents& now, double tolerance);

// The total currents of two or more contacts at different biases add up to zero (the total current has no
// source). How far they do not: their sum, the largest of them and the sum of their roundings. agree is false
// when the sum exceeds tolerance times the largest plus the roundings (or is not a number); true where the
// test does not apply: fewer than two contacts, or every contact at the same bias, where the currents are
// noise. Under a generation the test applies at any biases and to each carrier: the electron currents add
// up to the net generation (ContactCurrents::netGeneration), the hole currents to minus it, within
// tolerance of the largest current of either carrier or the net generation plus the roundings of the
// contacts and of the net generation.
struct ContactAgreement {
    bool agree = true;
    double sum = 0, largest = 0, rounding = 0;
    // Under a generation: the carrier whose sum is the farther off (0 electrons, 1 holes) and what that sum
    // must be; -1 for the totals, whose sum must be zero.
    int carrier = -1;
    double expected = 0;
};
ContactAgreement contactCurrentsAgree(const ContactCurrents& currents, double tolerance);

// The largest change of a contact current of either carrier from previous to now (the same contacts); not a
// number for another set of contacts or a change that is not a number.
double contactCurrentChange(const ContactCurrents& previous, const ContactCurrents& now);

// What is left of an iteration's change for the iterations after it, as a multiple of that change, when the
// changes shrink by rate per iteration: rate / (1 - rate), but at least 1; infinite for a rate of 1 or more.
double remainingChangeFactor(double rate);

// How far the contact currents may still be from where the iteration takes them, from changes, the largest
// change of a contact current in each iteration of the step after the first, oldest first: over the
// iterations in which the relaxation alone halves a change, 1 - alpha per iteration, and at least the last
// two (all where there are fewer), the largest change times remainingChangeFactor of the rate at which the
// changes shrink. That rate is their mean ratio of successive changes over those iterations, where they
// shrink, and at least 1 - alpha. Infinite without a change; not a number when a change taken is not a
// number.
double contactCurrentChangeLeft(const std::vector<double>& changes, double alpha);

// Whether the contact currents of now lie within tolerance of the largest current (under a generation the
// largest of either carrier and the net generation) plus the contacts' roundings from where the iteration
// takes them (contactCurrentChangeLeft). True where the currents are noise: every contact at one bias and no
// generation.
bool contactCurrentsNearSolution(const ContactCurrents& now, const std::vector<double>& changes, double alpha,
                                 double tolerance);

// A converged step has contact currents within this fraction of the largest from where the iteration takes
// them: a tenth of contactAgreementTolerance, so that a rate of shrinking a little faster than the true one
// still keeps them within that.
inline constexpr double contactCurrentDistance = 1e-4;

// A step whose contact currents disagree by more than this fraction of the largest beyond their rounding has
// not converged, whatever its level changes say.
inline constexpr double contactAgreementTolerance = 1e-3;

// Nor has one whose contact currents lie farther than this fraction of the largest beyond their rounding
// from those of the solution of their continuity equations (LoopSteps::linearSolveDistance): half of
// contactAgreementTolerance, the other half being left to the iteration's own distance
// (contactCurrentDistance).
inline constexpr double linearSolveTolerance = 5e-4;

// The currents that the step writes lie within this fraction of the largest current, beyond the contacts'
// rounding, of those the loop checked (writtenCurrentsNearChecked): what contactAgreementTolerance leaves
// beside linearSolveTolerance and contactCurrentDistance, so that the written currents lie within that of
// the solution too.
inline constexpr double writtenCurrentTolerance = 4e-4;

// For contact currents now that add up: where iterative linear solves gave the levels, whether those
// currents lie within linearSolveTolerance of the largest current (under a generation of either carrier and
// the net generation) plus the contacts' roundings from the currents of the solution of their continuity
// equations (LoopSteps::linearSolveDistance); where they do not, or where a carrier's distance is not known,
// the warning that names the carrier, the allowance that acted and the linear solver's controls. True for
// contacts at one bias without a generation, whose currents are noise.
bool linearSolvesReachTheirSolution(LoopSteps& steps, const ContactCurrents& now);

// Whether the contact currents that the step writes (LoopSteps::writtenCurrents) add up
// (contactCurrentsAgree) and lie within writtenCurrentTolerance of the largest of the checked currents plus
// the contacts' roundings from them; where not, a line that says so and that the iteration goes on. True
// for contacts at one bias without a generation, without asking.
bool writtenCurrentsNearChecked(LoopSteps& steps, const ContactCurrents& checked, bool quantum, bool valleys);

// Per entry: a := (1 - alpha) previous + alpha a.
void relax(Array<double>& a, const Array<double>& previous, double alpha);

} // namespace semquill
