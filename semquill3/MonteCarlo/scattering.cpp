#include "MonteCarlo/scattering.hpp"

#include "MonteCarlo/mod_random.hpp"
#include "MonteCarlo/momen_energy.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace sq3::mod_scattering {

namespace {

namespace pc = mod_physical_constants;

// The band of the second carrier an ionisation creates: the first hole band.
constexpr int second_created_band = 4;

// The event of subband carrier i, list position j: writes its trial state.
void subband_event(ensemble& s, const band_data& b, int i, int j, int row) {
    const auto& t = b.t;
    const int v = at1(s.main.valley, i);
    const double e = at1(s.main.energy, i), kx = at1(s.main.kx, i), ky = at1(s.main.ky, i),
                 kz = at1(s.main.kz, i);
    const int m = subband_mechanism(b, v, row, at1(s.xrand1v, j));
    if (m == 0) return;
    const int f = t.final_state_valley(v, m);
    double ef = e - t.valley_separation(v, f);
    if (m <= 41)
        ef -= b.c.lo_phonon_energy(1, v, f);
    else if (m <= 81)
        ef += b.c.lo_phonon_energy(1, v, f);
    ef = std::max(ef, 1e-9);
    const double phi = 2.0 * std::numbers::pi * at1(s.xrand3v, j);
    double kxf = 0.0, kyf = 0.0;
    if (b.c.ifullband == 0) {
        const double k = m <= 81 ? std::sqrt(ef * (1.0 + t.alpha(f) * ef) / t.momentum_to_energy(f))
                                 : std::sqrt(ef / t.momentum_to_energy(f));
        kxf = k * std::cos(phi);
        kyf = k * std::sin(phi);
        if (m == 122) {
            const double q2 = (kxf - kx) * (kxf - kx) + (kyf - ky) * (kyf - ky);
            const double q = q2 <= 1e-30 ? 0.0 : 1e8 * std::sqrt(q2);
            if (!(mod_random::drandom() <= screening_weight(b, v, f, q))) return;
        }
    } else {
        double eabs = b.c.energy_km(1, 1, 1) + t.valley_separation(7, f) + ef;
        const auto k = mod_energy_to_momen::energy_to_momen(f - 6, b.c.numkx, b.c.numkx, eabs, b.c.deltak,
                                                            control_output::dos_points, b.c.dos_m,
                                                            b.c.sgdos_m, b.c.energy_km, b.c.velocity_km);
        // On an axis (cos or sin exactly 0) the positive quadrant is taken.
        kxf = k.kx / 1e8 * (std::cos(phi) < 0.0 ? -1.0 : 1.0);
        kyf = k.ky / 1e8 * (std::sin(phi) < 0.0 ? -1.0 : 1.0);
    }
    at1(s.trial.valley, i) = f;
    at1(s.trial.energy, i) = ef;
    at1(s.trial.kx, i) = kxf;
    at1(s.trial.ky, i) = kyf;
    at1(s.trial.kz, i) = kz;
}

// The single-precision constants of the angle rules and the ionisation split.
constexpr double iso_factor = 1.9999990463256836;     // 1.999999
constexpr double bh_hole_factor = 1.9999899864196777; // 1.99999
constexpr double split_factor = 1.9989999532699585;   // 1.999
constexpr double third = 0.3330000042915344;          // 0.333
constexpr double twentieth = 0.05000000074505806;     // 0.05
constexpr double small_cos = 0.9999989867210388;      // 0.999999

struct vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

double root_or_zero(double x) {
    return x > 0.0 ? std::sqrt(x) : 0.0;
}

// |k'| of energy e in band f; a zero nonparabolicity is the parabolic band.
double magnitude(const band_data& b, int f, double e) {
    return std::sqrt(e * (1.0 + b.t.alpha(f) * e) / b.t.momentum_to_energy(f));
}

// The energy of band f at |k|^2 = k2 (the parabolic limit for a zero
// nonparabolicity).
double energy_at(const band_data& b, int f, double k2) {
    const double a = b.t.alpha(f), c = b.t.momentum_to_energy(f);
    if (a == 0.0) return c * k2;
    return (std::sqrt(1.0 + 4.0 * a * c * k2) - 1.0) / (2.0 * a);
}

// k' at polar angle theta (cos, sin) and azimuth phi about the direction of
// k, in the crystal axes. The emission rules (tight) hold sin alpha at
// 1e-15 where it would vanish; kmin bounds |k| in cos alpha.
vec3 rotated(const vec3& k, double kp, double cos_t, double sin_t, double phi, bool tight, double kmin) {
    const double kmag = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
    const double cos_a = k.z / std::max(kmag, kmin);
    const double rad = 1.0 - cos_a * cos_a;
    const double sin_a = tight && rad <= 1e-30 ? 1e-15 : root_or_zero(rad);
    const double kpar2 = k.x * k.x + k.y * k.y;
    const double cos_b = k.x / (kpar2 <= 1e-30 ? 1e-15 : std::sqrt(kpar2));
    double sin_b = root_or_zero(1.0 - cos_b * cos_b);
    if (k.y < 0.0) sin_b = -sin_b;
    const double cp = std::cos(phi), sp = std::sin(phi);
    return {kp * (cos_b * sin_a * cos_t + cos_a * cos_b * sin_t * cp - sin_b * sin_t * sp),
            kp * (sin_b * sin_a * cos_t + cos_b * sin_t * sp + sin_b * cos_a * sin_t * cp),
            kp * (cos_a * cos_t - sin_a * sin_t * cp)};
}

vec3 isotropic(double kp, double r2, double phi) {
    const double cos_t = 1.0 - iso_factor * r2;
    const double sin_t = root_or_zero(1.0 - cos_t * cos_t);
    return {kp * sin_t * std::cos(phi), kp * sin_t * std::sin(phi), kp * cos_t};
}

// The overlap factor of the angle: electrons (bands 1-3) from the
// nonparabolicity of band v, holes (1 + 3 cos^2) / 4.
double overlap_factor(const band_data& b, int v, double e, double ef, double cos_t) {
    if (v >= 4) return (1.0 + 3.0 * cos_t * cos_t) / 4.0;
    const double a = b.t.alpha(v), see = std::sqrt(e * ef), s = std::sqrt((1.0 + a * e) * (1.0 + a * ef));
    const double g = (a * cos_t * see + s) / (a * see + s);
    return g * g;
}

struct bulk_result {
    int band = 0;
    double energy = 0.0;
    vec3 k;
    bool changed = false;
};

// The mechanism of the bulk branch: the first of 1..35, 38..43 with r Gamma
// below its cumulative rate; 0 at or above the total of 43.
int bulk_mechanism(const band_data& b, int v, int row, double r_gamma) {
    for (int m = 1; m <= 43; ++m) {
        if (m == 36 || m == 37) continue;
        if (r_gamma < b.c.relativ_probabilitym(1, v, row, m)) return m;
    }
    return 0;
}

// The phonon energy of the inelastic mechanisms 8-31 (emission lowers,
// absorption raises the energy).
double phonon_shift(const band_data& b, int m, int v, int f) {
    const int group = (m - 8) / 3; // 0 LO em, 1 LO abs, 2 TO em, 3 TO abs, ...
    const auto& table = group < 2 ? b.c.lo_phonon_energy
                                  : (group < 4 ? b.c.to_phonon_energy
                                               : (group < 6 ? b.c.la_phonon_energy : b.c.ta_phonon_energy));
    const double hw = table(1, v, f);
    return group % 2 == 0 ? -hw : hw;
}

vec3 isotropic_at(double kp, double cos_t, double phi) {
    const double sin_t = root_or_zero(1.0 - cos_t * cos_t);
    return {kp * sin_t * std::cos(phi), kp * sin_t * std::sin(phi), kp * cos_t};
}

void store(ensemble& s, int i, const bulk_result& r) {
    at1(s.trial.valley, i) = r.band;
    at1(s.trial.energy, i) = r.energy;
    at1(s.trial.kx, i) = r.k.x;
    at1(s.trial.ky, i) = r.k.y;
    at1(s.trial.kz, i) = r.k.z;
}

// The two carriers of an ionisation of carrier i (band v): the first in the
// secondary band with energy e2, the second in the first hole band with e3,
// both in random directions, at the scatterer's place, weight and times.
// They take the next carrier numbers and the next places of the moving list;
// their rate bound is looked up at once, since the rest flight reads it.
void create_pair(ensemble& s, const band_data& b, int i, int v, int secondary, double e2, double e3) {
    out::print({"impact"});
    const double w = at1(s.main.weight, i);
    s.impact_weight_sum += w;
    const int first = s.melectron + s.created + 1;
    if (static_cast<int>(s.main.kx.size()) < first + 1) s.grow(std::max(first + 1, 2 * s.melectron));
    const std::array<int, 2> bands{secondary, second_created_band};
    const std::array<double, 2> energies{e2, e3};
    const std::array<double, 2> spread{2.0, iso_factor};
    for (int n = 0; n < 2; ++n) {
        const int c = first + n;
        const int band = bands[static_cast<std::size_t>(n)];
        const double e = energies[static_cast<std::size_t>(n)];
        const double cos_t = 1.0 - spread[static_cast<std::size_t>(n)] * mod_random::drandom();
        const double phi = 2.0 * std::numbers::pi * mod_random::drandom();
        const vec3 k = isotropic_at(magnitude(b, band, e), cos_t, phi);
        for (auto* set : {&s.main, &s.trial}) {
            at1(set->valley, c) = band;
            at1(set->energy, c) = e;
            at1(set->kx, c) = k.x;
            at1(set->ky, c) = k.y;
            at1(set->kz, c) = k.z;
            at1(set->x, c) = at1(s.trial.x, i);
            at1(set->y, c) = at1(s.trial.y, i);
            at1(set->weight, c) = w;
        }
        at1(s.actual_timev, c) = at1(s.actual_timev, i);
        at1(s.time_leftv, c) = at1(s.time_leftv, i);
        at1(s.variable_gammav, c) = b.c.supremum_probabilitym(
            1, mod_carrier_ensemble::table_row(b, mod_carrier_ensemble::fine_index(b, band, e)), band);
        at1(s.moving_particlesv, s.num_moving_particles + s.created + n + 1) = c;
    }
    s.created += 2;
    if (s.first_averaged_step <= s.iter) at1(s.ionization_counters, v) += w;
}

// The bulk event of carrier i at list position j (when it is no subband
// carrier of the analytic or k.p subbands).
void bulk_event(ensemble& s, const band_data& b, int i, int j, int row) {
    const auto& t = b.t;
    const int v = at1(s.main.valley, i);
    const double e = at1(s.main.energy, i);
    const vec3 k{at1(s.main.kx, i), at1(s.main.ky, i), at1(s.main.kz, i)};
    const double kmag = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
    const double r2 = at1(s.xrand2v, j), phi = 2.0 * std::numbers::pi * at1(s.xrand3v, j);
    const int m = bulk_mechanism(b, v, row, at1(s.xrand1v, j));
    if (m == 0) return;
    bulk_result r;
    r.changed = true;
    // A rejected angle keeps the event as a turn by a very small angle.
    const auto small_turn = [&](double cos_t, double sin_t, bool tight, double kmin) {
        r.energy = e;
        r.k = rotated(k, kmag, cos_t, sin_t, phi, tight, kmin);
    };
    if (m <= 3 || (m >= 5 && m <= 7)) {
        // Polar optical phonons: emission 1-3, absorption 5-7.
        r.band = t.final_state_valley(v, m);
        r.energy = std::max(e - t.valley_separation(v, r.band) + (m <= 3 ? -t.en_po : t.en_po), 1e-5);
        const double kp = magnitude(b, r.band, r.energy);
        const double xi = 2.0 * kmag * kp / std::max((kmag - kp) * (kmag - kp), 1e-12);
        const double cos_t = ((1.0 + xi) - std::pow(1.0 + 2.0 * xi, r2)) / xi;
        const double sin_t = root_or_zero(1.0 - cos_t * cos_t);
        if (mod_random::drandom() <= overlap_factor(b, v, e, r.energy, cos_t)) {
            r.k = rotated(k, kp, cos_t, sin_t, phi, m <= 3, 1e-20);
        } else if (m <= 3) {
            small_turn(0.999999, std::sqrt(1.999999000079633e-06), true, 1e-20);
        } else {
            small_turn(small_cos, std::sqrt(2.026556895629028e-06), false, 1e-20);
        }
    } else if (m == 4) {
        // Ionised impurities (Brooks-Herring), elastic within the band.
        r.band = v;
        r.energy = e;
        const double beta2 = t.qsc(v) * t.qsc(v);
        double cos_t = 0.0;
        if (v <= 3) {
            for (;;) {
                const double x = mod_random::drandom();
                cos_t = 1.0 - 2.0 * (1.0 - x) / (1.0 + 4.0 * kmag * kmag * x / beta2);
                if (mod_random::drandom() <= overlap_factor(b, v, e, e, cos_t)) break;
            }
            r.k = rotated(k, kmag, cos_t, root_or_zero(1.0 - cos_t * cos_t), phi, false, 1e-20);
        } else {
            const double x = mod_random::drandom();
            cos_t = 1.0 - bh_hole_factor * (1.0 - x) / (1.0 + 4.0 * kmag * kmag * x / beta2);
            if (mod_random::drandom() <= overlap_factor(b, v, e, e, cos_t))
                r.k = rotated(k, kmag, cos_t, root_or_zero(1.0 - cos_t * cos_t), phi, false, 1e-20);
            else
                small_turn(small_cos, std::sqrt(2.026556895629028e-06), false, 1e-20);
        }
    } else if (m <= 34 || (m >= 38 && m <= 40)) {
        // Phonons 8-31 and acoustic phonons 32-34 (floor 1e-5 eV), alloy
        // disorder 38-40 (floor 1e-6 eV): isotropic.
        r.band = t.final_state_valley(v, m);
        const double shift = m <= 31 ? phonon_shift(b, m, v, r.band) : 0.0;
        r.energy = std::max(e - t.valley_separation(v, r.band) + shift, m <= 34 ? 1e-5 : 1e-6);
        const double cos_t = 1.0 - iso_factor * r2;
        if (m <= 13 && v > 7 && !(mod_random::drandom() <= overlap_factor(b, v, e, r.energy, cos_t))) return;
        r.k = isotropic(magnitude(b, r.band, r.energy), r2, phi);
    } else if (m == 35) {
        // Impact ionisation: the scatterer keeps a share of the energy above
        // the threshold; a positive secondary band creates two carriers.
        r.band = t.final_state_valley(v, 35);
        const double rem = std::max(e - t.valley_separation(v, r.band) - t.egap, 1e-5);
        double e1 = 0.0, e2 = 0.0, e3 = 0.0;
        const double ra = mod_random::drandom(), rb = mod_random::drandom(), rc = mod_random::drandom();
        if (v < 11) {
            const double rd = mod_random::drandom();
            e1 = (1.0 + split_factor * (0.5 - ra) * rb * rb) * third * rem;
            e2 = std::max((1.0 + split_factor * (0.5 - rc) * rd * rd) * 0.5 * (rem - e1), 1e-5);
            e3 = std::max(rem - e1 - e2, 1e-5);
        } else {
            e3 = (1.0 + split_factor * (0.5 - ra) * rb * rb) * twentieth * rem;
            e2 = std::max(rc * (rem - e3), 0.001);
            e1 = std::max(rem - e3 - e2, 0.001);
        }
        r.energy = e1;
        r.k = isotropic(magnitude(b, r.band, e1), r2, phi);
        store(s, i, r);
        const int secondary = t.impact_final_state(v, 35);
        if (secondary > 0) create_pair(s, b, i, v, secondary, e2, e3);
        return;
    } else if (m == 41) {
        // Electron-hole scattering: the wave vector stays, the band changes;
        // the occupation of the final state is not tabulated (P = 0).
        mod_random::drandom();
        r.band = t.final_state_valley(v, 41);
        r.energy = energy_at(b, r.band, kmag * kmag);
        r.k = k;
        mod_random::drandom();
    } else {
        // Plasmons: absorption 42, emission 43, within the band.
        r.band = v;
        const double ep = t.plasmon_energyv(v);
        if (m == 42 && !(e >= 1e-6)) return;
        r.energy = m == 42 ? e + ep : e - ep;
        if (m == 43 && !(r.energy >= 1e-6)) return;
        const double a = t.alpha(v), ec = t.esc(v);
        const double g = e * (1.0 + a * e), gp = r.energy * (1.0 + a * r.energy), q = ec * (1.0 + a * ec);
        const double sg = std::sqrt(g), sgp = std::sqrt(gp), d = sgp - sg;
        if (q - d * d < 1e-6 || d * d < 1e-9) return;
        const double x = q >= (sg + sgp) * (sg + sgp) ? ((sg + sgp) / d) * ((sg + sgp) / d) : q / (d * d);
        double cos_t = (g + gp - d * d * std::pow(x, r2)) / (2.0 * std::sqrt(g * gp));
        if (cos_t >= 1.0) cos_t = small_cos;
        if (cos_t <= -1.0) cos_t = -small_cos;
        const double kmin = m == 43 ? 1e-10 : 1e-20;
        if (mod_random::drandom() <= overlap_factor(b, v, e, r.energy, cos_t))
            r.k = rotated(k, magnitude(b, v, r.energy), cos_t, root_or_zero(1.0 - cos_t * cos_t), phi,
                          m == 43, kmin);
        else
            small_turn(small_cos, 0.0014235718793334702, m == 43, kmin);
    }
    store(s, i, r);
}

} // namespace

int subband_mechanism(const band_data& b, int v, int row, double r_gamma) {
    for (int m = 2; m <= mod_montecarlo::num_mechanisms; ++m)
        if (r_gamma < b.c.relativ_probabilitym(1, v, row, m)) return m;
    return 0;
}

double screening_weight(const band_data& b, int v, int f, double q) {
    if (q == 0.0) return 0.0;
    const int nz = mod_montecarlovariables::nzpointmax;
    const auto& psi = b.c.psi_h_spinorm;
    // Profiles count their points from 0: point k is vector element k + 1.
    const auto z = [&](int k) { return at1(b.c.deltaz_sumv, k + 1); };
    const auto w = [&](int k) { return at1(b.c.deltazv, k + 1); };
    const auto overlap = [&](int k) {
        std::complex<double> a = 0.0;
        for (int comp = 1; comp <= 6; ++comp)
            a += std::conj(psi((v - 7) * nz + k, comp)) * psi((f - 7) * nz + k, comp);
        return a;
    };
    double form = 0.0;
    for (int i = 1; i <= nz; ++i) {
        const std::complex<double> ai = overlap(i);
        for (int jz = 1; jz <= nz; ++jz) {
            const double x = q * std::abs(z(i) - z(jz));
            const double eij = x < 1e-30 ? 1.0 : (x <= 300.0 ? std::exp(-x) : 5.148200222412013e-131);
            form += w(i) * w(jz) * eij * (ai * overlap(jz)).real();
        }
    }
    const double e0 = pc::electron_charge;
    const double eps =
        1.0 + e0 * e0 / (2.0 * b.t.epsilon_static * pc::vacuum_permeability * q) *
                  (pc::electron_mass * b.t.massesv(f) /
                   (std::numbers::pi * pc::reduced_planck_constant * pc::reduced_planck_constant)) *
                  form;
    return 1.0 / (eps * eps);
}

void scattering(ensemble& s, const band_data& b) {
    const int n = s.num_scatter_events;
    for (int j = 1; j <= n; ++j) {
        at1(s.xrand1v, j) = mod_random::drandom();
        at1(s.xrand2v, j) = mod_random::drandom();
        at1(s.xrand3v, j) = mod_random::drandom();
    }
    s.impact_weight_sum = 0.0;
    s.created = 0;
    for (int j = 1; j <= n; ++j) {
        const int i = at1(s.numscatterv, j);
        const int v = at1(s.main.valley, i);
        // The unchanged state, which an event then overwrites.
        s.trial.take(s.main, i, false);
        const int row = mod_carrier_ensemble::table_row(
            b, mod_carrier_ensemble::fine_index(b, v, at1(s.main.energy, i) - 1e-6));
        at1(s.xrand1v, j) *= b.c.total_probabilitym(1, row, v);
        if (v > 6 && (b.c.ifullband == 0 || b.c.ifullband == 1))
            subband_event(s, b, i, j, row);
        else
            bulk_event(s, b, i, j, row);
    }
    // The created carriers join the ensemble and the moving list.
    s.melectron += s.created;
    s.num_moving_particles += s.created;
}

} // namespace sq3::mod_scattering
