// Hand-made Monte Carlo tables for the ensemble tests and benchmark: an
// energy mask of one row per fine index (rows held at 250), empty rate and
// phonon tables, and a subband (band 7) whose whole rate g is acoustic
// scattering back into itself (mechanism 82).
#pragma once

#include "MonteCarlo/montecarlo.hpp"
#include "MonteCarlo/montecarlotablessilicon.hpp"

#include <algorithm>

namespace mc_test {

inline void allocate_ensemble_tables(sq3::mod_montecarlo::montecarlo_call& c) {
    c.ifullband = 0;
    c.numkx = 1;
    c.deltak = 5.785621829815457e9;
    c.energy_maskv.allocate({20000});
    for (int n = 1; n <= 20000; ++n)
        c.energy_maskv(n) = std::min(n, 250);
    c.total_probabilitym.allocate({1, 250, 46});
    c.supremum_probabilitym.allocate({1, 250, 46});
    c.relativ_probabilitym.allocate({1, 46, 250, 123});
    for (auto* a : {&c.lo_phonon_energy, &c.to_phonon_energy, &c.la_phonon_energy, &c.ta_phonon_energy})
        a->allocate({1, 46, 46});
}

inline void constant_subband_rate(sq3::mod_montecarlo::montecarlo_call& c,
                                  sq3::montecarlotablessilicon::silicon_tables& t, double g) {
    for (int r = 1; r <= 250; ++r) {
        c.total_probabilitym(1, r, 7) = g;
        c.supremum_probabilitym(1, r, 7) = g;
        for (int m = 82; m <= 123; ++m)
            c.relativ_probabilitym(1, 7, r, m) = g;
    }
    t.final_state_valley(7, 82) = 7;
}

} // namespace mc_test
