#include "MonteCarlo/free_flight.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "MonteCarlo/mod_random.hpp"
#include "MonteCarlo/momen_energy.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/repeated_message.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sq3::mod_free_flight {

namespace {

// The notes of the flights: a long time step folds or throws out a large
// share of every step's flights, so each note is printed a few times and
// then counted, and flight_notes_summary() tells the rest.
out::repeated_message folded_note, far_x_note, far_y_note;

void reset() {
    folded_note.reset();
    far_x_note.reset();
    far_y_note.reset();
}
const run_state::registrar registered{reset};

using mod_carrier_ensemble::state_set;

bool kp_subband(const band_data& b, int v) {
    return v > 6 && b.c.ifullband == 1;
}

// The zone limit of band v in 1e8 1/m: numkx deltak (given in 1/m) for
// subbands, the zone radius for bulk bands.
double zone_limit(const band_data& b, int v) {
    return v > 6 ? b.c.numkx * b.c.deltak / 1e8 : b.t.reciprocal_lattice(v);
}

// The upper bound of the rate at the carrier's state; a zero bound stops.
double gamma_max(const band_data& b, const state_set& from, int i) {
    const int v = at1(from.valley, i);
    const double e = at1(from.energy, i);
    int row = b.c.energy_maskv(mod_carrier_ensemble::fine_index(b, v, e));
    if (row > mod_montecarlo::num_energy_rows) {
        out::print({"particle_energyV > DOS_EnergyMaximum !!!!"});
        out::print({"increase DOS_EnergyMaximum !!!"});
        out::print({"i, ival, particle_energyV(i)", i, v, e});
        row = mod_montecarlo::num_energy_rows;
    }
    row = std::max(row, 1);
    const double g = b.c.supremum_probabilitym(1, row, v);
    if (g == 0.0) {
        out::print({"gamma_max = 0!", e, row, v, g});
        control_montecarlo::place_scattering_switches();
        stop();
    }
    return g;
}

double drawn_flight(double gamma) {
    return flight_length(mod_random::drandom(), gamma);
}

// Carrier i flies for time t from set `from` into set `to`.
void fly(const band_data& b, const state_set& from, state_set& to, int i, double t,
         const std::array<double, 2>& field, bool rest) {
    const int v = at1(from.valley, i);
    const double kx = at1(from.kx, i), ky = at1(from.ky, i), kz = at1(from.kz, i);
    const double dkx = b.t.field_to_momentum * field[0] * t, dky = b.t.field_to_momentum * field[1] * t;
    // Stages 2 and 3 share their wave vector, hence their velocity: the
    // position moves by (v1 + 4 v2 + v4) t p / 6.
    double sx = 0.0, sy = 0.0;
    double ke[3] = {kx - dkx, ky - dky, kz};
    double energy = 0.0;
    const bool kp = kp_subband(b, v);
    if (kp) {
        const auto v1 = band_velocity(b, v, kx, ky, kz);
        const auto v2 = band_velocity(b, v, kx - 0.5 * dkx, ky - 0.5 * dky, kz);
        const auto v4 = band_velocity(b, v, ke[0], ke[1], kz);
        sx = v1[0] + 4.0 * v2[0] + v4[0];
        sy = v1[1] + 4.0 * v2[1] + v4[1];
    } else {
        // The analytic band, its coefficients read once; the root of the
        // last stage also gives the energy at the end of the flight.
        const double alpha = b.t.alpha(v), c = b.t.momentum_to_energy(v), s = b.t.momentum_to_velocity(v);
        const double q = 4.0 * alpha * c, kz2 = kz * kz;
        const double x2 = kx - 0.5 * dkx, y2 = ky - 0.5 * dky;
        const double k2_end = ke[0] * ke[0] + ke[1] * ke[1] + kz2;
        if (q == 0.0) {
            sx = s * (kx + 4.0 * x2 + ke[0]);
            sy = s * (ky + 4.0 * y2 + ke[1]);
            energy = c * k2_end;
        } else {
            const double d4 = std::sqrt(1.0 + q * k2_end);
            const double w1 = s / std::sqrt(1.0 + q * (kx * kx + ky * ky + kz2));
            const double w2 = 4.0 * s / std::sqrt(1.0 + q * (x2 * x2 + y2 * y2 + kz2));
            const double w4 = s / d4;
            sx = w1 * kx + w2 * x2 + w4 * ke[0];
            sy = w1 * ky + w2 * y2 + w4 * ke[1];
            energy = alpha == 0.0 ? c * k2_end : (d4 - 1.0) / (2.0 * alpha);
        }
    }
    const double p = t * b.t.velocity_to_position / 6.0;
    double xe = at1(from.x, i) + sx * p;
    double ye = at1(from.y, i) + sy * p;
    // The fold's own test, made here first so that most flights skip the call.
    const double kmax = zone_limit(b, v);
    const bool outside = ke[0] * ke[0] + ke[1] * ke[1] + ke[2] * ke[2] > kmax * kmax;
    if ((outside && fold(b, v, ke[0], ke[1], ke[2])) || kp) energy = band_energy(b, v, ke[0], ke[1], ke[2]);
    if (xe >= 1e50) {
        if (far_x_note.next()) out::print({"xfin > 1d50 in free_flight. FreeFlightRestL = ", rest});
        xe = 0.0;
    }
    if (ye >= 1e50) {
        if (far_y_note.next()) out::print({"yfin > 1d50 in free_flight. FreeFlightRestL = ", rest});
        ye = 0.0;
    }
    at1(to.kx, i) = ke[0];
    at1(to.ky, i) = ke[1];
    at1(to.kz, i) = ke[2];
    at1(to.x, i) = xe;
    at1(to.y, i) = ye;
    at1(to.valley, i) = v;
    at1(to.energy, i) = energy;
}

} // namespace

double flight_length(double u, double gamma) {
    return -std::log(std::max(u, 1e-20)) / std::max(gamma, 1e-50);
}

std::array<double, 2> band_velocity(const band_data& b, int v, double kx, double ky, double kz) {
    if (kp_subband(b, v)) {
        const auto u =
            mod_momen_to_energy::momen_to_velocity(v - 6, kx * 1e8, ky * 1e8, b.c.deltak, b.c.velocity_km);
        return {u.vx / 1e4, u.vy / 1e4};
    }
    const double k2 = kx * kx + ky * ky + kz * kz;
    const double d = std::sqrt(1.0 + 4.0 * b.t.alpha(v) * b.t.momentum_to_energy(v) * k2);
    const double s = b.t.momentum_to_velocity(v);
    return {s * kx / d, s * ky / d};
}

double band_energy(const band_data& b, int v, double kx, double ky, double kz) {
    if (kp_subband(b, v))
        return mod_momen_to_energy::momen_to_energy(v - 6, b.c.numkx, kx * 1e8, ky * 1e8, b.c.deltak,
                                                    b.c.energy_km, b.c.velocity_km) -
               b.c.energy_km(v - 6, 1, 1);
    const double k2 = kx * kx + ky * ky + kz * kz;
    const double a = b.t.alpha(v), c = b.t.momentum_to_energy(v);
    if (a == 0.0) return c * k2;
    return (std::sqrt(1.0 + 4.0 * a * c * k2) - 1.0) / (2.0 * a);
}

bool fold(const band_data& b, int v, double& kx, double& ky, double& kz) {
    const double kmax = zone_limit(b, v);
    const double k2 = kx * kx + ky * ky + kz * kz;
    if (!(k2 > kmax * kmax)) return false;
    if (folded_note.next()) out::print({"reciprocal lattice !"});
    const double k = std::sqrt(k2);
    const double f = -std::abs(k - 2.0 * kmax) / k;
    kx *= f;
    ky *= f;
    kz *= f;
    return true;
}

void flight_notes_summary() {
    const std::pair<out::repeated_message*, const char*> notes[] = {
        {&folded_note, "reciprocal lattice !"},
        {&far_x_note, "xfin > 1d50 in free_flight."},
        {&far_y_note, "yfin > 1d50 in free_flight."}};
    for (const auto& [note, text] : notes) {
        if (note->not_shown() > 0)
            out::print({std::string(text) +
                        " (more flights, not shown: " + std::to_string(note->not_shown()) + ")"});
        note->reset();
    }
}

void free_flight(ensemble& s, const band_data& b, int n, bool rest, double dt,
                 const std::array<double, 2>& field) {
    if (!rest) {
        // Look-up, draw, scatter decision and flight in one pass over the
        // carriers: the draws keep their carrier order, and neither the
        // decision nor the flight draws.
        s.numne = 0;
        for (int i = 1; i <= n; ++i) {
            const double g = gamma_max(b, s.main, i);
            at1(s.variable_gammav, i) = g;
            const double t = std::min(drawn_flight(g), dt);
            at1(s.actual_timev, i) = t;
            if (t < dt) {
                at1(s.time_leftv, i) = dt - t;
                at1(s.particle_numberv, ++s.numne) = i;
            }
            fly(b, s.main, s.trial, i, t, field, rest);
        }
        return;
    }
    for (int j = 1; j <= n; ++j) {
        const int i = at1(s.numscatterv, j);
        at1(s.variable_gammav, i) = gamma_max(b, s.trial, i);
    }
    for (int j = 1; j <= s.numne; ++j) {
        const int i = at1(s.particle_numberv, j);
        const double g = at1(s.variable_gammav, i);
        if (g == 0.0) {
            out::print({"gamma_max = 0!", at1(s.trial.energy, i), 0, at1(s.trial.valley, i), g});
            control_montecarlo::place_scattering_switches();
            stop();
        }
        at1(s.flight_timev, i) = std::min(drawn_flight(g), at1(s.time_leftv, i));
    }
    s.num_moving_particles = 0;
    for (int j = 1; j <= s.numne; ++j) {
        const int i = at1(s.particle_numberv, j);
        at1(s.actual_timev, i) = dt - at1(s.time_leftv, i) + at1(s.flight_timev, i);
        if (at1(s.actual_timev, i) < dt) {
            at1(s.time_leftv, i) = std::max(dt - at1(s.actual_timev, i), 0.0);
            at1(s.moving_particlesv, ++s.num_moving_particles) = i;
        }
    }
    for (int j = 1; j <= s.numne; ++j) {
        const int i = at1(s.particle_numberv, j);
        fly(b, s.trial, s.main, i, at1(s.flight_timev, i), field, rest);
    }
}

} // namespace sq3::mod_free_flight
