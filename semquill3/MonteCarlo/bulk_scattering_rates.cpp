/*
 * Fills a cumulative table of scattering rates: for each band slot and energy bin, a process adds
 * its rate to the value of an earlier column and stores the sum in its own. The order of calls is
 * therefore fixed by the columns: polar emission writes 1 to 3, ionized impurities 4, polar
 * absorption 5 to 7, acoustic scattering the three after first_column, and TA absorption 29 to 31.
 * A process that is switched off still copies its base column, so the chain stays unbroken. Apart
 * from TA absorption, each process also writes its columns to text tables.
 */
#include "MonteCarlo/bulk_scattering_rates.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace sq3::montecarlotablessilicon {

namespace {

namespace cm = control_montecarlo;
namespace pc = mod_physical_constants;
namespace sc = mod_input_scaling;

// Final energies at or below this count as unreachable. It keeps zero and negative energies out of
// the square roots and out of the division by u in the polar rate.
constexpr double final_energy_floor = 1e-6; // [eV]

// gamma(E) = E (1 + alpha E) and the density-of-states factor
// (1 + 2 alpha E) sqrt(gamma(E)) of a nonparabolic band.
double gamma_of(double alpha, double e) {
    // For alpha = 0.5 per eV and e = 0.2 eV this is 0.2 * 1.1 = 0.22 eV; alpha = 0 gives back the
    // parabolic band.
    return e * (1.0 + alpha * e);
}
double dos_factor(double alpha, double e) {
    // The first factor is the derivative of gamma. With alpha = 0.5 and e = 0.2 the result is 1.2
    // * sqrt(0.22), about 0.563. A negative gamma gives NaN, so callers test the final energy
    // first.
    return (1.0 + 2.0 * alpha * e) * std::sqrt(gamma_of(alpha, e));
}

std::string path_of(std::string_view file) {
    // No separator is inserted between the two parts, so the configured directory has to end with
    // its own.
    return std::string(field_text::trim(cm::mcdirectoryc)) + std::string(file);
}

// One line per bin: a blank and E14.6 for each number.
void put_e14(field_text::text_file& f, double v) {
    f.put(' ');
    f.put(fortran_format::format_e(v, 14, 6));
}

// The pairs of three bands in the order of the table files, counted from 1.
constexpr int pair_order[9][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}, {2, 1}, {3, 1}, {3, 2}};

// Writes the nine-pair table of the bands first + 1 .. first + 3, whose
// final band jj (1..3) fills column column_of(jj); E is the bin energy of
// the last band.
template <class Column>
void write_nine_pairs(field_text::text_file& f, const silicon_tables& t, int first, Column column_of) {
    for (int k = 1; k <= num_energy_steps; ++k) {
        put_e14(f, bin_energy(t, first + 3, k));
        // The values written are the cumulative sums of the table, not single rates, so the
        // columns have to be complete before this runs. For the pair {1, 3} and polar absorption
        // the number comes from slot first + 1, column 7.
        for (const auto& p : pair_order)
            put_e14(f, t.relativ_probability(first + p[0], k, column_of(p[1])));
        f.end_line();
    }
    f.close();
}

// Column m of slot i in bin k: its base plus rate, or a copy of its base.
void add_rate(silicon_tables& t, int i, int k, int m, int base, double rate) {
    // The rate of one process is recovered as the difference between its column and its base. If
    // the base holds 2.0 and the rate is 0.5, column m becomes 2.5.
    t.relativ_probability(i, k, m) = t.relativ_probability(i, k, base) + rate;
}

} // namespace

double bin_energy(const silicon_tables& t, int i, int k) {
    // energystep holds upper bin edges measured from energy_min, and the result is the middle of
    // the bin. With energy_min = 0.1 and edges 0.01 and 0.03, bins 1 and 2 give 0.105 and 0.12.
    // The first bin starts at 0, which also avoids reading an edge with index 0.
    const double lower = k == 1 ? 0.0 : t.energystep(i, k - 1);
    return t.energy_min(i) + 0.5 * (lower + t.energystep(i, k));
}

double phonon_occupation(double hw, double temperature) {
    // Bose-Einstein occupation; hw is in eV and is converted to joules by e0. For 0.036 eV at 300
    // K it is about 0.33. hw and temperature have to be positive, since the expression diverges at
    // hw = 0.
    return 1.0 / (std::exp(hw * sc::e0 / (pc::boltzmann_constant * temperature)) - 1.0);
}

bool within_ten_zones(const silicon_tables& t, int j, double ef) {
    // Inverts gamma(E) = momentum_to_energy * k^2 to get the final wave number and compares it
    // with ten reciprocal lattice lengths. A negative gamma over a positive momentum_to_energy
    // gives NaN, and the comparison is then false, so such a state counts as out of range.
    return std::sqrt(gamma_of(t.alpha(j), ef) / t.momentum_to_energy(j)) <= 10.0 * t.reciprocal_lattice(j);
}

void totscattprobpolaropticphonon(std::string_view process, const bulk_rate_data& d, silicon_tables& t) {
    constexpr std::string_view routine = "TotScattProbPolarOpticPhonon";
    double s = 0.0, delta = 0.0;
    // s is the sign of the phonon energy in the final energy, and delta is the extra quantum of
    // spontaneous emission. With an occupation of 0.33, absorption is weighted with 0.33 and
    // emission with 1.33. The text must match exactly; anything else stops before a file is
    // opened.
    if (process == "Absorption") {
        s = 1.0;
        out::print({"... polar optical phonon absorption."});
    } else if (process == "PhEmission") {
        s = -1.0;
        delta = 1.0;
        out::print({"... polar optical phonon emission."});
    } else {
        out::print({"Error TotScattProbPolarOpticPhonon: processC ill-defined."});
        stop();
    }
    const bool emission = delta == 1.0;
    field_text::text_file cb(path_of(emission ? "table_scattering_phonon_emission_cb.dat"
                                              : "table_scattering_phonon_absorption_cb.dat"),
                             routine);
    field_text::text_file vb(path_of(emission ? "table_scattering_phonon_emission_vb.dat"
                                              : "table_scattering_phonon_absorption_vb.dat"),
                             routine);

    const double hbar = pc::reduced_planck_constant, e = pc::electron_charge, en_po = t.en_po;
    const double prefactor = std::sqrt(2.0 * pc::electron_mass * sc::e0) / hbar * (e * e) / hbar * en_po /
                             (8.0 * std::numbers::pi * pc::vacuum_permeability * d.epsilon_po) * 1e-15;
    const double occupation = d.n_po + delta;
    const bool on = cm::polaropticalphononscatteringl;
    // Emission: column jj from max(jj - 1, 1); absorption: column 4 + jj from 3 + jj.
    auto column_of = [emission](int jj) { return emission ? jj : 4 + jj; };
    // Emission opens the chain: column 1 is its own base, so it has to hold its starting value
    // beforehand, and a second run on the same table would add the rate to it again. Columns 2 and
    // 3 build on 1 and 2. Absorption starts from column 4, which the impurity routine fills.
    auto base_of = [emission](int jj) { return emission ? std::max(jj - 1, 1) : 3 + jj; };

    // Conduction and hole bands use the same column numbers; they do not collide because their
    // slots i differ.
    for (int first : {0, num_cb_bands}) {
        const bool holes = first == num_cb_bands;
        for (int i = first + 1; i <= first + 3; ++i) {
            const double alpha_i = t.alpha(i), m_i = t.massesv(i);
            // jj has to run upwards, because the column of one final band is the base of the next.
            for (int jj = 1; jj <= 3; ++jj) {
                const int j = first + jj, m = column_of(jj), b = base_of(jj);
                const double alpha_j = t.alpha(j), m_j = t.massesv(j);
                t.final_state_valley(i, m) = j;
                for (int k = 1; k <= num_energy_steps; ++k) {
                    const double energy = bin_energy(t, i, k);
                    // A carrier at 0.05 eV that emits 0.036 eV ends at 0.014 eV; with a valley
                    // separation of 0.02 eV it would end at -0.006 eV, and the transition is
                    // closed.
                    const double ef = energy - t.valley_separation(i, j) + s * en_po;
                    const bool reached = ef > final_energy_floor && (!holes || within_ten_zones(t, j, ef));
                    if (!reached) {
                        // A closed transition still has to copy its base, or the next column would
                        // build on an old value.
                        add_rate(t, i, k, m, b, 0.0);
                        continue;
                    }
                    const double g = gamma_of(alpha_i, energy), gf = gamma_of(alpha_j, ef), r = m_i / m_j;
                    if (!holes && gf * g * r < 0.0) {
                        out::print({"energy     = ", energy});
                        out::print({"xi1        = ", 1.0 + alpha_i * energy});
                        out::print({"efinal     = ", ef});
                        out::print({"xf1        = ", 1.0 + alpha_j * ef});
                        out::print({"massesV(j) = ", m_i});
                        out::print({"massesV(k) = ", m_j});
                        out::print(
                            {"Error TotScattProbPolarOpticPhonon: Square root (SQRT) of a negative value!!"});
                        stop();
                    }
                    double rate = 0.0;
                    if (on) {
                        const double a = gf + g * r, u = 2.0 * std::sqrt(g * gf * r);
                        // l equals ((sqrt(gf) + sqrt(g r)) / (sqrt(gf) - sqrt(g r)))^2, the range
                        // of possible momentum transfers. For gf = 0.01 and g r = 0.04, a = 0.05
                        // and u = 0.04, so l = 0.09 / 0.01 = 9. The floor of 1e-6 keeps the
                        // logarithm finite when initial and final wave numbers coincide.
                        const double l = std::abs((u + a) / std::max(std::abs(a - u), 1e-6));
                        rate = std::sqrt(m_j) * d.polar_couplingm(i, j) * std::log(l) *
                               dos_factor(alpha_j, ef) * occupation * prefactor / u;
                    }
                    add_rate(t, i, k, m, b, rate);
                }
            }
        }
    }
    // Written after both band groups are done, so the files show the sums as they stand at this
    // point of the chain.
    write_nine_pairs(cb, t, 0, column_of);
    write_nine_pairs(vb, t, num_cb_bands, column_of);
}

void totscattprobionizedimp(const bulk_rate_data& d, silicon_tables& t) {
    out::print({"... ionized impurities."});
    field_text::text_file f(path_of("table_scattering_ionized_impurity.dat"), "TotScattProbIonizedImp");
    const double e2 = pc::electron_charge * pc::electron_charge, eps0 = pc::vacuum_permeability;
    const double four_pi_eps = 4.0 * std::numbers::pi * t.epsilon_static;
    // The golden-rule rate of the screened Coulomb potential with the
    // density of states of one spin, sqrt(2) m^(3/2) sqrt(E) / (2 pi^2 hbar^3),
    // gives sqrt(2) pi in front (a factor 2 pi would overstate it by sqrt(2)).
    const double prefactor =
        std::numbers::sqrt2 * std::numbers::pi * e2 * e2 * sc::n3d0 * 1e-15 /
        (eps0 * eps0 * std::pow(sc::e0, 1.5) * std::sqrt(pc::electron_mass) * (four_pi_eps * four_pi_eps));
    // The magnitude is taken because the rate depends on how many impurities there are, not on the
    // sign of their charge.
    const double density = std::abs(d.rhoimp);
    const bool on = cm::ionizedimpurityscatteringl;
    constexpr int m = 4, b = 3;
    for (int i = 1; i <= num_bands_max; ++i) {
        // The scattering is elastic and stays in its band, so the final slot is the initial one
        // and a single column is enough.
        t.final_state_valley(i, m) = i;
        const double alpha = t.alpha(i), es = t.esc(i);
        const double gs = gamma_of(alpha, es), root_m = std::sqrt(t.massesv(i));
        for (int k = 1; k <= num_energy_steps; ++k) {
            double rate = 0.0;
            if (on) {
                const double energy = bin_energy(t, i, k), g = gamma_of(alpha, energy);
                // The ratio of screening to carrier energy falls as the carrier gets faster. g
                // stands in denominators here and in the rate, so bin energies have to be
                // positive.
                double a = gs / (4.0 * g), lg = 0.0, sq = 0.0;
                if (a < 1e-5) {
                    // The floor of the screening ratio, with its logarithm ln(a / (a + 1)).
                    a = 1e-5;
                    // These two numbers belong to the floor a = 1e-5: ln(1e-5 / 1.00001) and 4 *
                    // 1e-5 * 1.00001. A different floor needs both recomputed.
                    lg = -11.51293546492023;
                    sq = 4.00004e-5;
                } else {
                    lg = std::log(a / (a + 1.0));
                    sq = 4.0 * a * (a + 1.0);
                }
                const double c = alpha * energy / (1.0 + 2.0 * alpha * energy), v = 1.0 + 2.0 * a * c;
                // For a parabolic band alpha = 0, so c = 0 and v = 1, and the form reduces to 1 /
                // (4 a (a + 1)); a = 0.5 then gives 1/3. The other terms are the nonparabolic
                // correction.
                const double form = c * v * lg + c * c + v * v / sq;
                rate = prefactor * density / root_m * (1.0 + 2.0 * alpha * energy) / std::pow(g, 1.5) * form;
            }
            add_rate(t, i, k, m, b, rate);
        }
    }
    for (int k = 1; k <= num_energy_steps; ++k) {
        // One energy column serves the whole line: it is that of the last slot, while each rate
        // belongs to bin k of its own slot.
        put_e14(f, bin_energy(t, num_bands_max, k));
        for (int i = 1; i <= num_bands_max; ++i)
            put_e14(f, t.relativ_probability(i, k, m));
        f.end_line();
    }
    f.close();
}

void totscattprobacousticscatt(std::string_view band, int first_column, const bulk_rate_data& d,
                               silicon_tables& t) {
    // first is the offset of the band group and also selects the file name below, so it has to be
    // settled before the file is opened.
    int first = 0;
    if (band == "cb") {
        out::print({"... acoustic scattering in 1st conduction band."});
    } else if (band == "vb") {
        first = num_cb_bands;
        out::print({"... acoustic scattering among hole bands."});
    } else {
        out::print({"Error TotScattProbAcousticScatt: bandC ill-defined."});
        stop();
    }
    field_text::text_file f(
        path_of(first == 0 ? "table_scattering_acoustic_1st_cb.dat" : "table_scattering_acoustic_vb.dat"),
        "TotScattProbAcousticScatt");
    const double hbar = pc::reduced_planck_constant, hbar2 = hbar * hbar;
    const double prefactor =
        std::numbers::sqrt2 * std::pow(sc::e0, 2.5) * std::pow(pc::electron_mass, 1.5) *
        pc::boltzmann_constant * d.temperature * 1e-15 /
        (std::numbers::pi * hbar2 * hbar2 * d.mass_density * d.sound_velocity * d.sound_velocity);
    const bool on = cm::acousticphononscatteringl;
    // Column first_column is the base of the first final band and has to be complete before the
    // call. first_column = 7, for example, would fill columns 8 to 10.
    auto column_of = [first_column](int jj) { return first_column + jj; };
    for (int i = first + 1; i <= first + 3; ++i)
        for (int jj = 1; jj <= 3; ++jj) {
            const int j = first + jj, m = column_of(jj);
            const double alpha_j = t.alpha(j), xi = d.acoustic_deformation_potentialm(i, j);
            // The parts that do not depend on the bin are gathered here: the rate grows with the
            // square of the deformation potential and with the final mass to the power 1.5.
            const double weight = prefactor * std::pow(t.massesv(j), 1.5) * xi * xi;
            t.final_state_valley(i, m) = j;
            for (int k = 1; k <= num_energy_steps; ++k) {
                // No phonon energy appears: the scattering is treated as elastic, and only the
                // valley separation shifts the final energy.
                const double ef = bin_energy(t, i, k) - t.valley_separation(i, j);
                // The energy test comes before dos_factor, so no square root is taken of a
                // negative value; a closed transition gets rate 0 and its column repeats the base.
                const double rate = on && ef > final_energy_floor ? weight * dos_factor(alpha_j, ef) : 0.0;
                add_rate(t, i, k, m, m - 1, rate);
            }
        }
    write_nine_pairs(f, t, first, column_of);
}

void totscattprobtaphabsorpvb(const bulk_rate_data& d, silicon_tables& t) {
    out::print({"... TA phonon absorption among hole bands."});
    const double hbar = pc::reduced_planck_constant;
    // The golden rule of an intervalley deformation potential D with Z final
    // valleys, Z D^2 N m^(3/2) G(E') / (sqrt(2) pi rho hbar^2 E_TA), in eV units.
    const double prefactor = std::pow(sc::e0 * pc::electron_mass, 1.5) * 1e-15 /
                             (std::numbers::sqrt2 * std::numbers::pi * hbar * hbar * d.mass_density);
    const bool on = cm::taphononscatteringl;
    for (int i = num_cb_bands + 1; i <= num_bulk_bands; ++i)
        for (int jj = 1; jj <= 3; ++jj) {
            // Columns 29 to 31; the first builds on column 28, which has to be filled before this
            // call.
            const int j = num_cb_bands + jj, m = 28 + jj;
            const double hw = t.ta_phonon_energy(i, j), dta = d.ta_deformation_potentialm(i, j);
            // hw has to be positive for each pair of hole bands, since both the occupation and the
            // division by hw diverge at 0. The weight does not depend on the bin and is computed
            // once per pair.
            const double weight = prefactor * std::pow(t.massesv(j), 1.5) * d.final_valley_numberm(i, j) *
                                  phonon_occupation(hw, d.temperature) * dta * dta / hw;
            t.final_state_valley(i, m) = j;
            for (int k = 1; k <= num_energy_steps; ++k) {
                // Absorption raises the final energy by hw, so a transition to a higher band can
                // open before the carrier itself has the full separation energy.
                const double ef = bin_energy(t, i, k) - t.valley_separation(i, j) + hw;
                const bool reached = ef > final_energy_floor && within_ten_zones(t, j, ef);
                // The switch and the range test are applied inside the call, so the base is copied
                // in any case and column 31 closes the chain for each hole band.
                add_rate(t, i, k, m, m - 1, on && reached ? weight * dos_factor(t.alpha(j), ef) : 0.0);
            }
        }
}

} // namespace sq3::montecarlotablessilicon
