#include "MonteCarlo/scattering.hpp"

#include "MonteCarlo/mod_random.hpp"
#include "MonteCarlo/momen_energy.hpp"
#include "common/one_based.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include <cmath>
#include <complex>
#include <numbers>

namespace sq3::mod_scattering {

namespace {

namespace pc = mod_physical_constants;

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
    for (int j = 1; j <= n; ++j) {
        const int i = at1(s.numscatterv, j);
        const int v = at1(s.main.valley, i);
        // The unchanged state, which an event then overwrites.
        at1(s.trial.valley, i) = v;
        at1(s.trial.energy, i) = at1(s.main.energy, i);
        at1(s.trial.kx, i) = at1(s.main.kx, i);
        at1(s.trial.ky, i) = at1(s.main.ky, i);
        at1(s.trial.kz, i) = at1(s.main.kz, i);
        const int row = mod_carrier_ensemble::table_row(
            b, mod_carrier_ensemble::fine_index(b, v, at1(s.main.energy, i) - 1e-6));
        at1(s.xrand1v, j) *= b.c.total_probabilitym(1, row, v);
        if (v > 6 && (b.c.ifullband == 0 || b.c.ifullband == 1))
            subband_event(s, b, i, j, row);
        else
            not_available("scattering");
    }
}

} // namespace sq3::mod_scattering
