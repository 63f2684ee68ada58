/*
 * Keeps the optics results of a bias step and clears them for the next. addTransition gathers
 * strengths into one map per state pair, and clearResults drops these maps and both spectra while
 * the vector, name and refractive index stay. The destructors undefine their arrays except while
 * the program unwinds after a stop. Two helpers turn Im epsilon into absorption and find the
 * largest state count.
 */
#include "physics/optics/optics_records.hpp"

#include <algorithm>

#include "driver/fatal.hpp"
#include "numerics/units.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

OpticsTransitionMap::~OpticsTransitionMap() noexcept(false) {
    if (!unwindingAfterStop()) values.undefine();
}

OpticsPolarization::~OpticsPolarization() noexcept(false) {
    if (unwindingAfterStop()) return;
    clearResults();
}

void OpticsPolarization::addTransition(int p, const Array<int>& K, const OpticsTransition& transition) {
    OpticsTransitionMap* map = nullptr;
    // The pair is ordered: 1 -> 2 and 2 -> 1 get separate maps.
    for (const auto& m : transitions)
        if (m->from == transition.from && m->to == transition.to) {
            map = m.get();
            break;
        }
    if (!map) {
        auto created = std::make_unique<OpticsTransitionMap>();
        created->values.allocate(K.lower(1), K.upper(1), K.lower(2), K.upper(2));
        // The marker tells points without a transition from points whose strength is 0.
        std::fill(created->values.data(), created->values.data() + created->values.size(),
                  OpticsTransitionMap::NO_STRENGTH);
        created->from = transition.from;
        created->to = transition.to;
        map = created.get();
        transitions.push_back(std::move(created));
    }
    for (int j = K.lower(2); j <= K.upper(2); ++j)
        for (int i = K.lower(1); i <= K.upper(1); ++i)
            if (K(i, j) == p) map->values(i, j) = transition.strength;
}

void OpticsPolarization::clearTransitions() {
    for (const auto& m : transitions)
        if (m->interpolator) m->interpolator->clear();
    transitions.clear();
}

void OpticsPolarization::clearResults() {
    clearTransitions();
    imEpsilon.undefine();
    absorption.undefine();
}

OpticsStateSet::~OpticsStateSet() noexcept(false) {
    if (unwindingAfterStop()) return;
    eigenvalues.undefine();
    waveFunctions.undefine();
    occupations.undefine();
}

void absorptionFromImEpsilon(double dE, double n, const Array<double>& imEpsilon, Array<double>& absorption) {
    // absorption must not be the same array as imEpsilon, which is still read after this.
    absorption.undefine();
    absorption.allocate(imEpsilon.lower(1), imEpsilon.upper(1));
    // i dE / hbar is the angular frequency, so index 0 gives 0 for finite input; n must not be 0.
    for (int i = imEpsilon.lower(1); i <= imEpsilon.upper(1); ++i)
        absorption(i) = (i * dE / Units::hbar) * imEpsilon(i) / n / Units::c;
}

int maxStateCount(const QuantumSolver& solver) {
    // For an empty range max_element returns the end iterator, which must not be dereferenced.
    if (solver.nConverged.empty()) return 0;
    return *std::max_element(solver.nConverged.begin(), solver.nConverged.end());
}

} // namespace semquill
