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
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"

namespace semquill {

void relax(Array<double>& a, const Array<double>& previous, double alpha) {
    for (int i = 0; i < a.size(); ++i)
        a[i] = (1 - alpha) * previous[i] + alpha * a[i];
}

bool currentsSettled(const ContactCurrents& previous, const ContactCurrents& now, double tolerance) {
    const std::vector<double>&e = now.electrons.currents, &h = now.holes.currents;
    if (e.size() != h.size() || previous.electrons.currents.size() != e.size() ||
        previous.holes.currents.size() != h.size())
        return false;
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
    if (e.size() != h.size() || e.size() < 2 || currents.equalBiases) return a;
    for (std::size_t c = 0; c < e.size(); ++c) {
        a.sum += e[c] + h[c];
        a.largest = std::max(a.largest, std::abs(e[c] + h[c]));
        if (c < currents.rounding.size()) a.rounding += currents.rounding[c];
    }
    // Written so that a sum that is not a number disagrees.
    a.agree = std::abs(a.sum) <= tolerance * a.largest + a.rounding;
    return a;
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

} // namespace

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
    // The level changes of the previous iteration (none before the first).
    double previousResElect = std::numeric_limits<double>::infinity(), previousResHole = previousResElect;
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
        ContactCurrents currents = steps.contactCurrents();
        const ContactAgreement agreement = contactCurrentsAgree(currents, contactAgreementTolerance);
        const bool settled = !first && currentsSettled(previousCurrents, currents, contactCurrentTolerance);
        previousCurrents = std::move(currents);
        first = false;
        result.failedSolves = failures(poisson, continuity);
        // Levels that settled with contact currents that do not add up have not converged, and further
        // iterations at the same controls leave them where they are.
        const auto ended = [&] {
            result.converged = agreement.agree;
            if (result.converged) return result;
            os << "WARNING: The contact currents do not add up to zero: their sum " << agreement.sum
               << " exceeds " << contactAgreementTolerance << " of the largest, " << agreement.largest
               << ", beyond their rounding, " << agreement.rounding
               << ". CURRENT-POISSON failed to converge!!\n"
               << "Lower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents', or lower "
                  "'residual' of 'solve_current_poisson' in 'run'.\n"
               << std::flush;
            return result;
        };
        if (resElect <= s.currentResidualElectrons && resHole <= s.currentResidualHoles && settled &&
            result.failedSolves.empty())
            return ended();
        // A carrier's changes above its limit count as met once they no longer shrink and every one is at
        // the rounding floor of its continuity equation; the floors are asked for only where nothing else
        // keeps the loop going. Changes that still shrink go on to the limit as before.
        const auto met = [&](int carrier, double res, double previousRes, double limit) {
            if (res <= limit) return true;
            if (!(res > stallFraction * previousRes)) return false;
            return carrier == 0 ? steps.levelChangesAtRoundingFloor(0, arrays.previousElectronFermi,
                                                                    arrays.electronFermi, limit)
                                : steps.levelChangesAtRoundingFloor(1, arrays.previousHoleFermi,
                                                                    arrays.holeFermi, limit);
        };
        const bool atFloor = settled && result.failedSolves.empty() &&
                             met(0, resElect, previousResElect, s.currentResidualElectrons) &&
                             met(1, resHole, previousResHole, s.currentResidualHoles);
        previousResElect = resElect;
        previousResHole = resHole;
        if (atFloor) {
            if (agreement.agree)
                out::line(
                    "*----  CURRENT-POISSON converged at the rounding floor of the continuity equations");
            return ended();
        }
        if (it == s.currentIterations) {
            out::line("WARNING: Maximum number of iterations exceeded! CURRENT-POISSON failed to converge!!");
            out::line("The limit is " + s.currentIterationsLocation + ".");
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
