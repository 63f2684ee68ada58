/*
 * Sizes and resets the two state sets of the carriers and moves trial results into the current set
 * at two points of a time step. After a flight has written the trial set, select_scatter copies
 * the wave vector, band and energy of the carriers that really scatter. densitymc ends the step by
 * exchanging the sets, which also brings in the new positions.
 */
#include "MonteCarlo/carrier_ensemble.hpp"

#include "MonteCarlo/mod_random.hpp"
#include "common/one_based.hpp"

#include <algorithm>

namespace sq3::mod_carrier_ensemble {

void state_set::resize(int n) {
    const auto m = static_cast<std::size_t>(n);
    for (auto* v : {&kx, &ky, &kz, &x, &y, &energy, &weight})
        v->resize(m, 0.0);
    valley.resize(m, 0);
}

// The weight is not copied, with or without position.
void state_set::take(const state_set& from, int i, bool position) {
    at1(kx, i) = at1(from.kx, i);
    at1(ky, i) = at1(from.ky, i);
    at1(kz, i) = at1(from.kz, i);
    at1(valley, i) = at1(from.valley, i);
    at1(energy, i) = at1(from.energy, i);
    if (!position) return;
    at1(x, i) = at1(from.x, i);
    at1(y, i) = at1(from.y, i);
}

ensemble::ensemble(int n) : melectron(n) {
    grow(n);
}

// New elements start at 0, also in valley, where 0 is no band, so the caller must fill them.
// melectron stays as it was.
void ensemble::grow(int n) {
    const auto m = static_cast<std::size_t>(n);
    main.resize(n);
    trial.resize(n);
    for (auto* v : {&actual_timev, &time_leftv, &flight_timev, &variable_gammav, &xrand1v, &xrand2v, &xrand3v,
                    &thresholdv})
        v->resize(m, 0.0);
    for (auto* v : {&particle_numberv, &numscatterv, &moving_particlesv})
        v->resize(m, 0);
}

void ensemble::reset(int n) {
    melectron = n;
    grow(n);
    for (auto* set : {&main, &trial}) {
        for (auto* v : {&set->kx, &set->ky, &set->kz, &set->x, &set->y})
            std::fill(v->begin(), v->end(), 0.0);
    }
    // Only the current set gets band, energy and weight; the trial set keeps its old ones.
    std::fill(main.valley.begin(), main.valley.end(), 7);
    std::fill(main.energy.begin(), main.energy.end(), 0.0);
    std::fill(main.weight.begin(), main.weight.end(), 1.0);
    impact_weight_sum = 0.0;
    ionization_counters.fill(0.0);
}

void select_scatter(ensemble& s, const band_data& b, const std::vector<int>& list, int count) {
    // Cleared before the early return, so an empty list leaves no count from an earlier call.
    s.num_scatter_events = 0;
    if (count < 1) return;
    const auto row_of = [&](int i) {
        const int v = at1(s.trial.valley, i);
        return table_row(b, fine_index(b, v, at1(s.trial.energy, i)));
    };
    for (int j = 1; j <= count; ++j) {
        const int i = at1(list, j);
        // Drawing in a separate loop uses exactly count random numbers, whatever the outcomes. A
        // draw of 0.4 under a bound of 2.0 gives the threshold 0.8: a total rate of 1.0 scatters,
        // 0.5 does not.
        at1(s.thresholdv, j) =
            mod_random::drandom() * b.c.supremum_probabilitym(1, row_of(i), at1(s.trial.valley, i));
    }
    for (int j = 1; j <= count; ++j) {
        const int i = at1(list, j);
        // The strict comparison keeps a carrier with total rate 0 from scattering even on a draw
        // of 0.
        if (b.c.total_probabilitym(1, row_of(i), at1(s.trial.valley, i)) > at1(s.thresholdv, j))
            at1(s.numscatterv, ++s.num_scatter_events) = i;
    }
    for (int j = 1; j <= s.num_scatter_events; ++j) {
        s.main.take(s.trial, at1(s.numscatterv, j), false);
    }
}

void densitymc(ensemble& s) {
    // Copied rather than swapped, since the current weights stay valid.
    s.trial.weight = s.main.weight;
    // The next step's first flight rewrites the whole trial state of every
    // carrier before anything reads it, so exchanging the sets makes the
    // trial state current without copying it.
    s.main.kx.swap(s.trial.kx);
    s.main.ky.swap(s.trial.ky);
    s.main.kz.swap(s.trial.kz);
    s.main.x.swap(s.trial.x);
    s.main.y.swap(s.trial.y);
    s.main.valley.swap(s.trial.valley);
    s.main.energy.swap(s.trial.energy);
}

} // namespace sq3::mod_carrier_ensemble
