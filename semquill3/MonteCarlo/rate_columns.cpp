#include "MonteCarlo/rate_columns.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace sq3::montecarlotablessilicon {

namespace {

namespace cm = control_montecarlo;
namespace pc = mod_physical_constants;
namespace sc = mod_input_scaling;

constexpr int first_subband = num_bulk_bands + 1;
constexpr double bulk_energy_floor = 1e-6;    // [eV]
constexpr double subband_energy_floor = 1e-9; // [eV]
constexpr double total_limit = 100.0;         // [1/fs]
// The k.p density of states of the subband tables times this is the
// two-spin density of states per J and m^2.
constexpr double dos_unit = 2.11679e37;

// LO phonon emission (sign -1) or absorption (+1) among the conduction
// valleys and among the hole bands: intervalley optical deformation
// potential scattering into a nonparabolic band, columns first + j.
void bulk_lo_phonons(double sign, const subband_rate_data& d, silicon_tables& t, int first) {
    const double hbar = pc::reduced_planck_constant, m0 = pc::electron_mass;
    const double c_b = std::sqrt(m0) * 1e-15 / hbar * std::pow(sc::e0, 1.5) * (m0 / hbar) /
                       (std::numbers::pi * std::numbers::sqrt2 * d.mass_density);
    const bool on = cm::lophononscatteringl;
    const bool emission = sign < 0.0;
    for (int group = 0; group <= 1; ++group) {
        const int lowest = group == 0 ? 1 : num_cb_bands + 1;
        if (group == 0)
            out::print({emission ? "... LO phonon emission in 1st conduction band."
                                 : "... LO phonon absorption in 1st conduction band."});
        else
            out::print({emission ? "... LO phonon emission among hole bands."
                                 : "... LO phonon absorption among hole bands."});
        for (int i = lowest; i <= lowest + 2; ++i)
            for (int j = lowest; j <= lowest + 2; ++j) {
                const int col = first + j - lowest + 1;
                t.final_state_valley(i, col) = j;
                const double hw = t.lo_phonon_energy(i, j), alpha = t.alpha(j);
                const double n = phonon_occupation(hw, d.temperature) + (emission ? 1.0 : 0.0);
                const double dlo = d.lo_deformation_potentialm(i, j);
                const double weight =
                    c_b * std::pow(t.massesv(j), 1.5) * dlo * dlo * d.final_valley_numberm(i, j) * n / hw;
                for (int k = 1; k <= num_energy_steps; ++k) {
                    const double ef = bin_energy(t, i, k) - t.valley_separation(i, j) + sign * hw;
                    const bool reached = ef > bulk_energy_floor && (group == 0 || within_ten_zones(t, j, ef));
                    double rate = 0.0;
                    if (reached && on)
                        rate = weight * (1.0 + 2.0 * alpha * ef) * std::sqrt(ef * (1.0 + alpha * ef));
                    t.relativ_probability(i, k, col) = t.relativ_probability(i, k, col - 1) + rate;
                }
            }
    }
}

// Calls body(i, j, column, e_sub) for every subband pair (i, j) after
// recording j as the final slot of its column first + j - 6; e_sub is the
// edge of subband i.
template <class Body> void for_subband_pairs(silicon_tables& t, int first, Body body) {
    for (int i = first_subband; i <= num_bands_max; ++i) {
        const double e_sub = t.band_edge_energyv(first_subband) + t.valley_separation(first_subband, i);
        for (int j = first_subband; j <= num_bands_max; ++j) {
            const int col = first + j - num_bulk_bands;
            t.final_state_valley(i, col) = j;
            body(i, j, col, e_sub);
        }
    }
}

// LO phonon emission (sign -1) or absorption (+1) among the subbands:
// deformation potential scattering weighted by the form factor, into the
// k.p density of states or the band mass; columns first + 1 .. first + 40.
void subband_lo_phonons(double sign, const subband_rate_data& d, silicon_tables& t, int first) {
    const bool emission = sign < 0.0;
    out::print({emission ? "... LO phonon emission among 2D hole subbands."
                         : "... LO phonon absorption among 2D hole subbands."});
    const double hbar = pc::reduced_planck_constant;
    const double p1 = sc::e0 * 1e-15 * dos_unit * std::numbers::pi / d.mass_density * 0.5;
    const double p0 = sc::e0 * 1e-15 * pc::electron_mass / d.mass_density * 0.5;
    const bool on = cm::lophononscatteringl, kp = d.ifullband == 1;
    const double step = kp ? dos_step(d) : 0.0;
    for_subband_pairs(t, first, [&](int i, int j, int col, double e_sub) {
        const int q = j - num_bulk_bands;
        const double hw = t.lo_phonon_energy(i, j), dlo = d.lo_deformation_potentialm(i, j);
        const double n = phonon_occupation(hw, d.temperature) + (emission ? 1.0 : 0.0);
        const double ff = d.form_factorm(i - num_bulk_bands, q);
        for (int k = 1; k <= num_energy_steps; ++k) {
            const double energy = bin_energy(t, i, k);
            double rate = 0.0;
            if (energy - t.valley_separation(i, j) + sign * hw > subband_energy_floor && on) {
                if (kp) {
                    const int l = dos_index(energy + e_sub + sign * hw, step, d.dos_points);
                    rate = hbar * dlo * dlo * d.dos_m(q, l) * ff * p1 * n / hw;
                } else {
                    rate = t.massesv(j) * ff * p0 * n * dlo * dlo / (hbar * hw);
                }
            }
            t.relativ_probability(i, k, col) = t.relativ_probability(i, k, col - 1) + rate;
        }
    });
}

// Elastic acoustic phonon scattering among the subbands in the
// equipartition limit; one line per subband pair in the table file: the
// pair and the mean of its column over the bins.
void subband_acoustic(const subband_rate_data& d, silicon_tables& t, int first) {
    out::print({"... acoustic scattering among 2D hole subbands."});
    field_text::text_file file(std::string(field_text::trim(cm::mcdirectoryc)) +
                                   "table_scattering_acoustic_2DHG.dat",
                               "TotScattProbAcousticScattVB2D");
    const double hbar = pc::reduced_planck_constant, kt = d.temperature * pc::boltzmann_constant;
    const double v2rho = d.sound_velocity * d.sound_velocity * d.mass_density;
    double p = 0.0;
    if (d.ifullband == 1) {
        p = sc::e0 * (sc::e0 * dos_unit) * (kt / hbar * std::numbers::pi * 1e-15) / v2rho;
    } else if (d.ifullband == 0) {
        p = sc::e0 * (sc::e0 / hbar) / hbar * (kt / hbar * 0.5 * pc::electron_mass * 1e-15) / v2rho;
    } else {
        out::print({"Error TotScattProbAcousticScattVB2D: ifullband ill-defined."});
        stop();
    }
    const bool on = cm::acousticphononscatteringl, kp = d.ifullband == 1;
    const double step = kp ? dos_step(d) : 0.0;
    for_subband_pairs(t, first, [&](int i, int j, int col, double e_sub) {
        const int q = j - num_bulk_bands;
        const double xi = d.acoustic_deformation_potentialm(i, j);
        const double weight = d.form_factorm(i - num_bulk_bands, q) * p * xi * xi;
        double sum = 0.0;
        for (int k = 1; k <= num_energy_steps; ++k) {
            const double energy = bin_energy(t, i, k);
            double rate = 0.0;
            if (energy - t.valley_separation(i, j) > subband_energy_floor && on) {
                const double g =
                    kp ? d.dos_m(q, dos_index(energy + e_sub, step, d.dos_points)) : t.massesv(j);
                rate = g * weight;
            }
            const double value = t.relativ_probability(i, k, col - 1) + rate;
            t.relativ_probability(i, k, col) = value;
            sum += value;
        }
        file.line(fortran_format::free_format({i, j, sum / num_energy_steps}));
    });
    file.close();
}

} // namespace

void rate_columns(const subband_rate_data& d, silicon_tables& t) {
    out::print({"Create scattering table for all scattering mechanism."});
    t.final_state_valley.fill(1);
    t.impact_final_state.fill(4);
    t.relativ_probability.fill(0.0);
    t.total_probability.fill(0.0);
    out::print({"Get total scattering probability due to ..."});
    totscattprobpolaropticphonon("PhEmission", d, t);
    totscattprobionizedimp(d, t);
    totscattprobpolaropticphonon("Absorption", d, t);

    int inum_scattering_mechanism = 1;
    int imechanism_first = 1;
    bulk_lo_phonons(-1.0, d, t, imechanism_first);
    imechanism_first = inum_scattering_mechanism;
    subband_lo_phonons(-1.0, d, t, imechanism_first);
    inum_scattering_mechanism = imechanism_first + num_subbands;

    imechanism_first = inum_scattering_mechanism;
    bulk_lo_phonons(1.0, d, t, imechanism_first);
    subband_lo_phonons(1.0, d, t, imechanism_first);
    inum_scattering_mechanism = imechanism_first + num_subbands;

    totscattprobacousticscatt("cb", inum_scattering_mechanism, d, t);
    totscattprobacousticscatt("vb", inum_scattering_mechanism, d, t);
    imechanism_first = inum_scattering_mechanism;
    subband_acoustic(d, t, imechanism_first);
    inum_scattering_mechanism = imechanism_first + num_subbands;

    // Both subband mechanisms read the same overlap sums of the quantum region.
    std::optional<overlap_table> overlaps;
    if (cm::surfaceroughnessscatteringl || cm::ionizedimpurityscatteringl) overlaps.emplace(d, t);
    if (cm::surfaceroughnessscatteringl)
        totscattprobsurfroughvb2d(inum_scattering_mechanism, d, *overlaps, t);
    else
        out::print({"Surface roughness scattering is switched off."});
    if (cm::ionizedimpurityscatteringl)
        totscattprobionizedimpvb2d(inum_scattering_mechanism, d, *overlaps, t);
    else
        out::print({"Ionized impurity scattering among 2D hole subbands is switched off."});

    for (int i = 1; i <= num_bands_max; ++i)
        for (int k = 1; k <= num_energy_steps; ++k) {
            const double total = t.relativ_probability(i, k, inum_scattering_mechanism);
            t.total_probability(k, i) = total;
            if (total > total_limit) {
                out::print({"i,j,total_probabilityM(i,j) > 100!! in tables_silicon.", k, i, total});
                stop();
            }
        }
    if (inum_scattering_mechanism > num_scattering_mechanism) {
        out::print({"Error tables_silicon: num_scattering_mechanism > NUM_SCATTERING_MECHANISM"});
        out::print({"inum_scattering_mechanism = ", inum_scattering_mechanism,
                    " NUM_SCATTERING_MECHANISM = ", num_scattering_mechanism});
        stop();
    }
}

} // namespace sq3::montecarlotablessilicon
