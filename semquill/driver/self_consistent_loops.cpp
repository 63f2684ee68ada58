#include "driver/self_consistent_loops.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ios>
#include <limits>
#include <utility>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"

namespace semquill {

namespace {

// What the contact currents are judged against: the largest contact current (under a generation the
// largest of either carrier and the net generation) and the sum of the contacts' roundings.
struct CurrentScale {
    double largest = 0, rounding = 0;
};
CurrentScale currentScale(const ContactCurrents& now) {
    CurrentScale scale;
    const std::vector<double>&e = now.electrons.currents, &h = now.holes.currents;
    for (std::size_t c = 0; c < e.size() && c < h.size(); ++c) {
        scale.largest = std::max(scale.largest, std::abs(e[c] + h[c]));
        if (now.generates) scale.largest = std::max({scale.largest, std::abs(e[c]), std::abs(h[c])});
        if (c < now.rounding.size()) scale.rounding += now.rounding[c];
    }
    if (now.generates) scale.largest = std::max(scale.largest, std::abs(now.netGeneration));
    return scale;
}

// The allowance tolerance times largest plus rounding as a message names it, by the share that acts: "0.001
// of the largest, L, beyond their rounding, R", or "their rounding, R, which is more than 0.001 of the
// largest, L" where the rounding is the larger share. what names the largest current.
void streamAllowance(std::ostream& os, double tolerance, const char* what, double largest, double rounding) {
    if (rounding > tolerance * largest)
        os << "their rounding, " << rounding << ", which is more than " << tolerance << " of " << what << ", "
           << largest;
    else
        os << tolerance << " of " << what << ", " << largest << ", beyond their rounding, " << rounding;
}

} // namespace

void relax(Array<double>& a, const Array<double>& previous, double alpha) {
    for (int i = 0; i < a.size(); ++i)
        a[i] = (1 - alpha) * previous[i] + alpha * a[i];
}

bool currentsSettled(const ContactCurrents& previous, const ContactCurrents& now, double tolerance) {
    const std::vector<double>&e = now.electrons.currents, &h = now.holes.currents;
    if (e.size() != h.size() || previous.electrons.currents.size() != e.size() ||
        previous.holes.currents.size() != h.size())
        return false;
    // There the levels of the solution are flat, and what their solves leave of a slope is rounding: so are
    // the currents computed from it. Their changes from one iteration to the next can lie far above the
    // resolution, which bounds the rounding of levels held in double precision, not that of their solves
    // (a 2 um diode at 0 V: currents of 2e-33 that moved by 4e-38 against a resolution of 1e-42), and a
    // check against them would end the step after as many iterations as the rounding decides. The level
    // residuals decide there.
    if (now.equalBiases && !now.generates)
        return std::all_of(e.begin(), e.end(), [](double v) { return !std::isnan(v); }) &&
               std::all_of(h.begin(), h.end(), [](double v) { return !std::isnan(v); });
    double scale = 0;
    for (std::size_t c = 0; c < e.size(); ++c)
        scale = std::max(scale, std::abs(e[c] + h[c]));
    const auto carrierSettled = [&](const CarrierCurrents& was, const CarrierCurrents& is) {
        for (std::size_t c = 0; c < is.currents.size(); ++c)
            // Written so that a current that is not a number has not settled.
            if (!(std::abs(is.currents[c] - was.currents[c]) <= tolerance * scale + is.resolution))
                return false;
        return true;
    };
    return carrierSettled(previous.electrons, now.electrons) && carrierSettled(previous.holes, now.holes);
}

ContactAgreement contactCurrentsAgree(const ContactCurrents& currents, double tolerance) {
    ContactAgreement a;
    const std::vector<double>&e = currents.electrons.currents, &h = currents.holes.currents;
    if (e.size() != h.size() || e.empty()) return a;
    const auto rounding = [&](std::size_t c) {
        return c < currents.rounding.size() ? currents.rounding[c] : 0.0;
    };
    if (currents.generates) {
        // Each carrier on its own: the totals then add up to zero as well. The scale is the largest current
        // of either carrier, since the carriers flow against each other where the light is absorbed.
        double electrons = 0, holes = 0;
        a.largest = std::abs(currents.netGeneration);
        a.rounding = currents.netGenerationRounding;
        for (std::size_t c = 0; c < e.size(); ++c) {
            electrons += e[c];
            holes += h[c];
            a.largest = std::max({a.largest, std::abs(e[c]), std::abs(h[c]), std::abs(e[c] + h[c])});
            a.rounding += rounding(c);
        }
        const double allowed = tolerance * a.largest + a.rounding;
        const double offElectrons = electrons - currents.netGeneration,
                     offHoles = holes + currents.netGeneration;
        // Written so that a sum that is not a number disagrees.
        a.agree = std::abs(offElectrons) <= allowed && std::abs(offHoles) <= allowed;
        a.carrier = std::abs(offHoles) > std::abs(offElectrons) ? 1 : 0;
        a.sum = a.carrier == 0 ? electrons : holes;
        a.expected = a.carrier == 0 ? currents.netGeneration : -currents.netGeneration;
        return a;
    }
    if (e.size() < 2 || currents.equalBiases) return a;
    for (std::size_t c = 0; c < e.size(); ++c) {
        a.sum += e[c] + h[c];
        a.largest = std::max(a.largest, std::abs(e[c] + h[c]));
        a.rounding += rounding(c);
    }
    // Written so that a sum that is not a number disagrees.
    a.agree = std::abs(a.sum) <= tolerance * a.largest + a.rounding;
    return a;
}

double contactCurrentChange(const ContactCurrents& previous, const ContactCurrents& now) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double>&e = now.electrons.currents, &h = now.holes.currents;
    if (previous.electrons.currents.size() != e.size() || previous.holes.currents.size() != h.size())
        return nan;
    double change = 0;
    for (const auto& [was, is] :
         {std::pair(&previous.electrons.currents, &e), std::pair(&previous.holes.currents, &h)})
        for (std::size_t c = 0; c < is->size(); ++c) {
            const double d = std::abs((*is)[c] - (*was)[c]);
            if (std::isnan(d)) return nan;
            change = std::max(change, d);
        }
    return change;
}

double remainingChangeFactor(double rate) {
    return rate < 1 ? std::max(1.0, rate / (1 - rate)) : std::numeric_limits<double>::infinity();
}

double contactCurrentChangeLeft(const std::vector<double>& changes, double alpha) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (changes.empty()) return std::numeric_limits<double>::infinity();
    const std::size_t n = changes.size();
    // The changes shrink at the rate of the relaxation or more slowly. Where several slow shares of the
    // solution's error add up, the currents can pass a turning point on their way, and one change or the
    // ratio of two understates what is left: a 2 um diode at alpha 0.15 ended with a change of 4e-8 of
    // its currents, 3e-3 from its solution. So the estimate looks at the iterations in which the
    // relaxation alone halves a change, and at least the last two: it takes their largest change and their
    // rate as a whole, so that changes that shrink by turns faster and slower count at their mean. Changes
    // that do not shrink count at 1 - alpha, being noise at their floor or a divergence that the level
    // residuals catch.
    const double relaxed = 1 - alpha;
    const double halving = relaxed <= 0   ? 1.0
                           : relaxed >= 1 ? double(n)
                                          : std::ceil(std::log(0.5) / std::log(relaxed));
    const std::size_t window = std::size_t(std::min(double(n), std::max(2.0, halving)));
    const double oldest = changes[n - window], last = changes[n - 1];
    const double rate = window >= 2 && last < oldest
                            ? std::max(relaxed, std::pow(last / oldest, 1.0 / double(window - 1)))
                            : relaxed;
    double largest = 0;
    for (std::size_t k = n - window; k < n; ++k) {
        if (std::isnan(changes[k])) return nan;
        largest = std::max(largest, changes[k]);
    }
    return largest * remainingChangeFactor(rate);
}

bool contactCurrentsNearSolution(const ContactCurrents& now, const std::vector<double>& changes, double alpha,
                                 double tolerance) {
    if (now.equalBiases && !now.generates) return true;
    const CurrentScale scale = currentScale(now);
    // Written so that a change that is not a number is not near.
    return contactCurrentChangeLeft(changes, alpha) <= tolerance * scale.largest + scale.rounding;
}

namespace {

// Level changes that fell below this fraction of the previous iteration's still shrink.
constexpr double stallFraction = 0.9;

// The solves of one iteration that did not converge.
std::vector<StepSolve> failures(bool poisson, const ContinuityStatus& continuity) {
    std::vector<StepSolve> failed;
    if (!poisson) failed.push_back(StepSolve::Poisson);
    if (!continuity.electrons) failed.push_back(StepSolve::ElectronContinuity);
    if (!continuity.holes) failed.push_back(StepSolve::HoleContinuity);
    return failed;
}

// What is not finite of a carrier's relaxed levels now, whose largest change from previous is res: "" where
// the levels and the change are finite numbers.
std::string notFinite(const char* carrier, const Array<double>& now, double res) {
    if (std::isfinite(res)) return "";
    bool nan = false, infinite = false;
    for (int i = 0; i < now.size(); ++i) {
        nan = nan || std::isnan(now[i]);
        infinite = infinite || std::isinf(now[i]);
    }
    const std::string levels = std::string("the ") + carrier + " quasi-Fermi levels ";
    if (nan) return levels + "are not a number";
    if (infinite) return levels + "are infinite";
    // Finite levels of opposite signs near the largest double.
    return levels + "changed by more than the largest number the program computes with";
}

// The warning of contact currents that do not add up: their sum, or under a generation that of the carrier
// farther off, and the allowance that acted.
void warnCurrentsDisagree(std::ostream& os, const ContactAgreement& agreement) {
    if (agreement.carrier < 0) {
        os << "WARNING: The contact currents do not add up to zero: their sum " << agreement.sum
           << " exceeds ";
        streamAllowance(os, contactAgreementTolerance, "the largest", agreement.largest, agreement.rounding);
    } else {
        os << "WARNING: The " << (agreement.carrier == 0 ? "electron" : "hole")
           << " currents of the contacts do not add up to the "
           << (agreement.carrier == 0 ? "generation less the recombination"
                                      : "recombination less the generation")
           << " of the device, " << agreement.expected << ": their sum " << agreement.sum
           << " differs from it by more than ";
        streamAllowance(os, contactAgreementTolerance, "the largest current", agreement.largest,
                        agreement.rounding);
    }
    os << ". CURRENT-POISSON failed to converge!!\n"
       << "Lower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents', or lower "
          "'residual' of 'solve_current_poisson' in 'run'.\n"
       << std::flush;
}

} // namespace

// Iterative linear solves that stopped at their accuracy leave the contacts' currents off by as much as their
// own disagreement or more, and further iterations at the same controls start from where they stopped: how
// far off is measured on the step's own equations.
bool linearSolvesReachTheirSolution(LoopSteps& steps, const ContactCurrents& now) {
    if (now.equalBiases && !now.generates) return true;
    const CurrentScale scale = currentScale(now);
    const double allowed = linearSolveTolerance * scale.largest + scale.rounding;
    const LinearSolveDistance linear = steps.linearSolveDistance(allowed);
    // Written so that a distance that is not a number is not within; a correction solve that stopped short
    // leaves its carrier's distance unknown, which is not within either.
    const bool electronsBeyond = linear.electronsShort || !(linear.electrons <= allowed),
               holesBeyond = linear.holesShort || !(linear.holes <= allowed);
    if (!electronsBeyond && !holesBeyond) return true;
    std::ostream& os = out::stream();
    os << "WARNING: The linear solves of the continuity equations stopped short of their solution: the ";
    if (linear.electronsShort || linear.holesShort) {
        os << (linear.electronsShort ? "electron" : "hole")
           << " level corrections that measure how far the contact currents lie from those of the solution "
              "stopped at their iteration limit, so that distance is not known";
    } else {
        // The carrier beyond the allowance, the farther one where both are (not a number the farthest).
        const bool electrons = electronsBeyond && (!holesBeyond || std::isnan(linear.electrons) ||
                                                   linear.electrons >= linear.holes);
        os << (electrons ? "electron" : "hole") << " current of a contact lies "
           << (electrons ? linear.electrons : linear.holes) << " from that of the solution, more than ";
        streamAllowance(os, linearSolveTolerance, "the largest current", scale.largest, scale.rounding);
    }
    os << ". CURRENT-POISSON failed to converge!!\n"
       << "Lower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents'.\n"
       << std::flush;
    return false;
}

// The loop judges the currents of its last solve at the densities that solve started from; the step writes
// those of the densities recomputed from the relaxed levels, which lie as far from them as the relaxation
// left the levels from that solve.
bool writtenCurrentsNearChecked(LoopSteps& steps, const ContactCurrents& checked, bool quantum,
                                bool valleys) {
    if (checked.equalBiases && !checked.generates) return true;
    const ContactCurrents written = steps.writtenCurrents(quantum, valleys);
    const CurrentScale scale = currentScale(checked);
    const double allowed = writtenCurrentTolerance * scale.largest + scale.rounding;
    const double change = contactCurrentChange(checked, written);
    // Written so that a change that is not a number is not near.
    if (change <= allowed && contactCurrentsAgree(written, contactAgreementTolerance).agree) return true;
    std::ostream& os = out::stream();
    os << "*----  CURRENT-POISSON:  the contact currents that the step writes, at the densities of the "
          "relaxed levels, lie "
       << change << " from those of the last solve";
    if (change <= allowed) {
        os << " and do not add up";
    } else {
        os << ", more than ";
        streamAllowance(os, writtenCurrentTolerance, "the largest", scale.largest, scale.rounding);
    }
    os << ": the iteration goes on\n" << std::flush;
    return false;
}

LoopResult solveCurrentPoisson(LoopSteps& steps, LoopArrays& arrays, bool quantum, bool valleys,
                               double alpha) {
    const SolverSwitches& s = arrays.switches;
    std::ostream& os = out::stream();
    out::line("");
    out::line("*----  SOLVING CURRENT-POISSON EQUATIONS *----");
    os << "*----  Termination at:   max_iter = " << s.currentIterations
       << "    electron_residual = " << s.currentResidualElectrons / Units::eV
       << "    hole_residual = " << s.currentResidualHoles / Units::eV << '\n'
       << std::flush;
    // Without an iteration nothing was solved: the step keeps its starting levels and is not converged.
    LoopResult result;
    bool first = true;
    ContactCurrents previousCurrents;
    // The largest change of a contact current in every iteration after the first, and the level changes of
    // the previous iteration (none before the first).
    std::vector<double> changes;
    const double none = std::numeric_limits<double>::infinity();
    double previousResElect = none, previousResHole = none;
    double firstResElect = none, firstResHole = none;
    // A relaxed iteration moves the levels by alpha of the way to the next solve: where that solve alone
    // would land on the solution, what is left after a change of res is res (1 - alpha) / alpha. The
    // limits bound that, and never less than the change itself.
    const double levelFactor = remainingChangeFactor(1 - alpha);
    for (int it = 1; it <= s.currentIterations; ++it) {
        arrays.previousElectronFermi = arrays.electronFermi;
        arrays.previousHoleFermi = arrays.holeFermi;
        const bool poisson = steps.solvePoissonThenDensities(quantum, valleys);
        if (quantum) steps.updateQuantumDensities();
        const ContinuityStatus continuity = steps.solveCurrents();
        relax(arrays.electronFermi, arrays.previousElectronFermi, alpha);
        relax(arrays.holeFermi, arrays.previousHoleFermi, alpha);
        const double resElect = Array<double>::deltaMax(arrays.previousElectronFermi, arrays.electronFermi);
        const double resHole = Array<double>::deltaMax(arrays.previousHoleFermi, arrays.holeFermi);
        out::line("");
        os << "*----  CURRENT-POISSON:  its = " << it << "    resElect. = " << resElect / Units::eV
           << "    resHole = " << resHole / Units::eV << '\n'
           << std::flush;
        result.failedSolves = failures(poisson, continuity);
        // Levels that are not finite numbers stay so in every further iteration, and everything computed
        // from them with them: the step ends here.
        std::string lost = notFinite("electron", arrays.electronFermi, resElect);
        if (lost.empty()) lost = notFinite("hole", arrays.holeFermi, resHole);
        if (!lost.empty()) {
            result.notFinite = lost + " after iteration " + std::to_string(it);
            os << "WARNING: The current-Poisson iteration diverged: " << result.notFinite
               << ". CURRENT-POISSON failed to converge!!\n"
               << "The relaxation is " << s.currentAlphaLocation
               << "; a smaller one may keep the levels finite.\n"
               << std::flush;
            return result;
        }
        ContactCurrents currents = steps.contactCurrents();
        const ContactAgreement agreement = contactCurrentsAgree(currents, contactAgreementTolerance);
        if (!first) changes.push_back(contactCurrentChange(previousCurrents, currents));
        const bool settled = !first && currentsSettled(previousCurrents, currents, contactCurrentTolerance) &&
                             contactCurrentsNearSolution(currents, changes, alpha, contactCurrentDistance);
        previousCurrents = std::move(currents);
        first = false;
        // Levels that settled with contact currents that do not add up have not converged, and further
        // iterations at the same controls leave them where they are; nor have those whose iterative linear
        // solves stopped short of their solution. Currents that the densities of the relaxed levels move
        // away from those checked go on iterating. True where the loop ends here, converged or not.
        const auto ended = [&](bool atFloor) {
            if (!agreement.agree) {
                warnCurrentsDisagree(os, agreement);
                return true;
            }
            if (atFloor)
                out::line(
                    "*----  CURRENT-POISSON converged at the rounding floor of the continuity equations");
            if (!linearSolvesReachTheirSolution(steps, previousCurrents)) return true;
            result.converged = writtenCurrentsNearChecked(steps, previousCurrents, quantum, valleys);
            return result.converged;
        };
        const bool levelsMet = resElect * levelFactor <= s.currentResidualElectrons &&
                               resHole * levelFactor <= s.currentResidualHoles;
        if (levelsMet && settled && result.failedSolves.empty() && ended(false)) return result;
        // A carrier's changes above its limit count as met once they no longer shrink and every one is at
        // the rounding floor of its continuity equation; the floors are asked for only where nothing else
        // keeps the loop going. Changes that still shrink go on to the limit as before. Changes at a floor
        // are noise, larger or smaller from one iteration to the next, but they lie far below where the
        // loop started: changes that grew past the first iteration's are a divergence, whose levels have
        // run off so far that their floor no longer tells noise.
        const auto met = [&](int carrier, double res, double previousRes, double firstRes, double limit) {
            if (res * levelFactor <= limit) return true;
            if (!(res > stallFraction * previousRes) || !(res <= firstRes)) return false;
            return carrier == 0 ? steps.levelChangesAtRoundingFloor(0, arrays.previousElectronFermi,
                                                                    arrays.electronFermi, limit / levelFactor)
                                : steps.levelChangesAtRoundingFloor(1, arrays.previousHoleFermi,
                                                                    arrays.holeFermi, limit / levelFactor);
        };
        const bool atFloor = !levelsMet && settled && result.failedSolves.empty() &&
                             met(0, resElect, previousResElect, firstResElect, s.currentResidualElectrons) &&
                             met(1, resHole, previousResHole, firstResHole, s.currentResidualHoles);
        previousResElect = resElect;
        previousResHole = resHole;
        if (it == 1) {
            firstResElect = resElect;
            firstResHole = resHole;
        }
        if (atFloor && ended(true)) return result;
        if (it == s.currentIterations) {
            out::line("WARNING: Maximum number of iterations exceeded! CURRENT-POISSON failed to converge!!");
            out::line("The limit is " + s.currentIterationsLocation + ".");
            // A small relaxation is often what keeps the loop from cycling, so it is named, not blamed.
            if (levelFactor > 1)
                out::line("With " + s.currentAlphaLocation + " each iteration moves the levels " +
                          formatG(alpha) + " of the way to the next solve, so a step converges once " +
                          formatG(levelFactor) +
                          " times its level changes lie within the residual: raise 'iterations', or "
                          "'alpha_classical' where the loop stays stable.");
            result.atLimit = true;
        }
    }
    return result;
}

namespace {

// "outer_iteration.dat" of the step: created on construction, every line checked.
class OuterLog {
  public:
    OuterLog(bool active, LoopSteps& steps) {
        if (!active) return;
        name_ = QualifiedName(steps.stepFolder(), formatString("outer_iteration.dat")).toString();
        if (!namesNothingHere(name_)) file_.open(nativeFileName(name_), std::ios::out | std::ios::trunc);
        if (!file_.is_open()) fatalStop("\nERROR: Could not open file '" + name_ + "'!\n");
        file_ << std::scientific;
        file_ << "its exactIts resElectDen. resHoleDen. resElectFermi resHoleFermi" << '\n';
        check();
    }
    void line(int it, int exactIts, double resN, double resP, double resEF, double resHF) {
        if (!file_.is_open()) return;
        file_ << it << ' ' << exactIts << ' ' << resN << ' ' << resP << ' ' << resEF << ' ' << resHF << '\n';
        check();
    }
    void close() {
        if (!file_.is_open()) return;
        file_.close();
        if (file_.fail()) fatalStop("\nERROR: Could not write file '" + name_ + "'!\n");
    }

  private:
    void check() {
        file_.flush();
        if (!file_) fatalStop("\nERROR: Could not write file '" + name_ + "'!\n");
    }
    std::string name_;
    std::ofstream file_;
};

} // namespace

LoopResult outerIteration(LoopSteps& steps, LoopArrays& arrays, double alpha) {
    const SolverSwitches& s = arrays.switches;
    std::ostream& os = out::stream();
    const double unit = std::pow(Units::cm, arrays.nDim - 3);
    const std::string name = s.currentPoisson ? "QUANTUM-CURRENT-POISSON" : "QUANTUM-POISSON";
    out::line("");
    out::line("******  SOLVING " + name + " EQUATIONS ******");
    os << "****  Termination at:   max_iter = " << s.outerIterations
       << "    residual = " << s.outerResidual / unit << '\n'
       << std::flush;
    int exactIts = 1;
    OuterLog log(s.outerOutputLog, steps);
    LoopResult result;
    bool subspace = s.outerSubspace;
    double resEF = 0, resHF = 0;
    for (int it = 1; it <= s.outerIterations; ++it) {
        arrays.previousElectronDensity = arrays.electronDensity;
        arrays.previousHoleDensity = arrays.holeDensity;
        ContinuityStatus continuity;
        bool poisson = true;
        if (s.currentPoisson) {
            arrays.previousElectronFermi = arrays.electronFermi;
            arrays.previousHoleFermi = arrays.holeFermi;
            continuity = steps.solveCurrents();
            relax(arrays.electronFermi, arrays.previousElectronFermi, alpha);
            relax(arrays.holeFermi, arrays.previousHoleFermi, alpha);
            resEF = Array<double>::deltaMax(arrays.previousElectronFermi, arrays.electronFermi);
            resHF = Array<double>::deltaMax(arrays.previousHoleFermi, arrays.holeFermi);
        }
        if (s.poisson) poisson = steps.solvePoisson(true, s.strain);
        result.failedSolves = failures(poisson, continuity);
        if (arrays.writeResume) steps.writeResumeFiles();
        steps.computeExchangeCorrelation();
        steps.solveQuantum(subspace);
        steps.computeDensities(true, s.strain);
        steps.updateQuantumDensities();
        const double resN = Array<double>::delta1(arrays.electronDensity, arrays.previousElectronDensity);
        const double resP = Array<double>::delta1(arrays.holeDensity, arrays.previousHoleDensity);
        out::line("");
        os << std::scientific << "******  " << name << ":  its = " << it
           << "   resElectDen. = " << resN / unit << "   resHoleDen. = " << resP / unit
           << "   resElectFermi = " << resEF / Units::eV << "   resHoleFermi = " << resHF / Units::eV
           << std::defaultfloat << '\n'
           << std::flush;
        log.line(it, exactIts, resN / unit, resP / unit, resEF / Units::eV, resHF / Units::eV);
        const double m = std::max(resN, resP);
        if (subspace && s.outerResidualFactor * s.outerResidual >= m) {
            // Close enough for an exact solve; no convergence test on a subspace iterate.
            ++exactIts;
            subspace = false;
        } else {
            result.converged = s.outerResidual >= m && result.failedSolves.empty() &&
                               (!s.currentPoisson ||
                                (resEF <= s.currentResidualElectrons && resHF <= s.currentResidualHoles));
            if (result.converged) break;
            subspace = s.outerSubspace;
            if (!subspace) ++exactIts;
        }
        if (it == s.outerIterations) {
            out::line("WARNING: Maximum number of iterations exceeded! OUTER-ITERATION failed to converge!!");
            out::line("The limit is " + s.outerIterationsLocation + ".");
            result.atLimit = true;
        }
    }
    log.close();
    return result;
}

} // namespace semquill
