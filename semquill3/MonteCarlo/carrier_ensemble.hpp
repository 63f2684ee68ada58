// The carrier ensemble of the Monte Carlo mobility calculation: two state
// sets per carrier (the current one and the trial one a flight or an event
// writes), the per-carrier flight times and the carrier lists of one time
// step, and the band data the flights and events read from the tables.
//
// Units: wave vectors in 1e8 1/m, energies in eV (kinetic, from the bottom
// of the carrier's band), times in fs, positions in units of l0, velocities
// in 1e4 m/s. Carrier numbers and list positions count from 1 (at1).
// Band index: 1-3 bulk electron valleys, 4-6 bulk hole bands, 7-46 the
// subbands 1-40 of the two-dimensional gas.
#pragma once

#include "MonteCarlo/montecarlo.hpp"
#include "MonteCarlo/montecarlotablessilicon.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace sq3::mod_carrier_ensemble {

// One state set: wave vector, in-plane position, band, energy, weight.
struct state_set {
    std::vector<double> kx, ky, kz, x, y, energy, weight;
    std::vector<int> valley;
    void resize(int n);
    // Carrier i takes wave vector, band and energy of carrier i of `from`,
    // and with `position` also its place.
    void take(const state_set& from, int i, bool position);
};

struct ensemble {
    int melectron = 0;
    state_set main, trial; // the trial set carries the suffix _dummyv in the tables' vocabulary
    std::vector<double> actual_timev, time_leftv, flight_timev, variable_gammav;
    std::vector<int> particle_numberv, numscatterv, moving_particlesv;
    std::vector<double> xrand1v, xrand2v, xrand3v;
    std::vector<double> thresholdv; // scratch of the self-scattering selection
    int numne = 0, num_moving_particles = 0, num_scatter_events = 0;
    // Impact ionisation: carriers created by the last scattering call, the
    // weight of the events that created them, and per band of the ionising
    // carrier the weight of its events from the first averaged step on.
    int created = 0;
    // The current time step and the first averaged one (the ionisation
    // counters count from there).
    int iter = 0, first_averaged_step = 1;
    double impact_weight_sum = 0.0;
    std::array<double, mod_montecarlo::num_bands> ionization_counters{};

    explicit ensemble(int n);
    // Room for n carriers (arrays and lists), keeping the first ones.
    void grow(int n);
    // n carriers, every one in subband 1 (band 7), at rest at the origin,
    // weight 1; the ionisation counters back to zero.
    void reset(int n);
};

// What the flights and the events read of the driver's call and of the
// table generator's band data.
struct band_data {
    const mod_montecarlo::montecarlo_call& c;
    const montecarlotablessilicon::silicon_tables& t;
};

// The fine energy index of energy e in band v (truncated e / step + 1, held
// within 1 .. numminstep) and the table row it maps to (held at 250 at most
// and 1 at least).
// Inline: every flight and every selection looks them up.
inline int fine_index(const band_data& b, int v, double e) {
    const int n = static_cast<int>(e / b.t.energy_minstep(v)) + 1;
    return std::max(std::min(n, b.t.numminstep), 1);
}
inline int table_row(const band_data& b, int fine) {
    return std::max(std::min(b.c.energy_maskv(fine), mod_montecarlo::num_energy_rows), 1);
}

// Decides, for the first count carriers of list, real scattering against
// self-scattering: one draw per listed carrier first, in list order; a
// carrier is kept when its total rate exceeds the draw times the upper
// bound of its trial state's row. The kept carriers go to numscatterv in
// list order (their number to num_scatter_events), and their trial wave
// vector, band and energy become their current ones.
void select_scatter(ensemble& s, const band_data& b, const std::vector<int>& list, int count);

// The end of a time step: the trial set becomes the current set, and the
// trial weights take the current weights. The trial set is left undefined
// (apart from the weights): the next step's first flight writes it whole.
void densitymc(ensemble& s);

} // namespace sq3::mod_carrier_ensemble
