#include "MonteCarlo/rate_columns.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/text_util.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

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

// The mechanisms of the two-dimensional gas as the totals of a subband
// slot take them: the columns before and after each in the cumulative
// table (after 0: switched off), the switch that turns it on, the
// items of $Monte-Carlo its rate grows with, and whether the lines after a
// stop on it end with the background doping the tables hold.
struct mechanism_columns {
    const char* name;
    int before = 0, after = 0;
    const char* switch_name;
    std::vector<const char*> items;
    bool doping_range = false;
};

// Where an item of $Monte-Carlo stands, or that the run takes its own value
// (a switch: that it is on) where no entry gives it.
void place_item(std::string_view specifier, bool is_switch) {
    namespace be = block_entries;
    std::string text;
    double value = 0.0;
    int line = -1;
    const int given = is_switch
                          ? be::count_given("$Monte-Carlo", be::source::input_file, specifier, text, line)
                          : be::count_given("$Monte-Carlo", be::source::input_file, specifier, value, line);
    if (given == 0) {
        out::write("(3A)", {" ", std::string(specifier),
                            is_switch ? " is on: no entry of $Monte-Carlo gives it."
                                      : " is not given in $Monte-Carlo: the run takes its own value."});
        return;
    }
    if (is_switch)
        out::write("(4A)", {" ", std::string(specifier), " = ", std::string(input_parser::rtrim(text))});
    else
        out::write("(3A,ES12.5)", {" ", std::string(specifier), " = ", value});
    be::place_lines(line, "$Monte-Carlo", specifier, be::labels::compact);
}

// The surface roughness rate grows with the square of its depletion field,
// which is proportional to the background doping plus half the sheet
// density: the doping at which every bin keeps its total within the limit
// follows from the columns of the mechanism, where the other mechanisms
// leave room in every bin.
void place_doping_range(const subband_rate_data& d, const silicon_tables& t, const mechanism_columns& m,
                        int last) {
    double factor = std::numeric_limits<double>::infinity();
    for (int slot = first_subband; slot <= num_bands_max; ++slot)
        for (int bin = 1; bin <= num_energy_steps; ++bin) {
            const double r =
                t.relativ_probability(slot, bin, m.after) - t.relativ_probability(slot, bin, m.before);
            const double other = t.relativ_probability(slot, bin, last) - r;
            // An infinite rate or one that leaves no room gives no range.
            if (!std::isfinite(r) || !(other <= total_limit)) return;
            if (r > 0.0) factor = std::min(factor, std::sqrt((total_limit - other) / r));
        }
    const double highest = factor * (d.depletion_density + d.sheet_density / 2.0) - d.sheet_density / 2.0;
    if (highest > 0.0)
        out::write("(A,ES12.5,A)", {" With this sheet density the tables hold an "
                                    "impurity-background-doping-concentration up to ",
                                    highest, " [1/cm^3]."});
    else
        out::line(
            " With this sheet density the surface roughness scattering takes the total above 100 [1/fs] "
            "at any background doping.");
}

// After the stop on a total above the limit at bin k of slot i (column
// last holds the totals): the share of each mechanism in it and the items
// of the one whose share takes the total above the limit, or of every
// mechanism that gives more than 1 [1/fs] where none does alone.
void place_total(const subband_rate_data& d, const silicon_tables& t, int k, int i, int last,
                 const std::vector<mechanism_columns>& mechanisms) {
    const double total = t.relativ_probability(i, k, last);
    const auto share = [&](const mechanism_columns& m) {
        return m.after == 0 ? 0.0
                            : t.relativ_probability(i, k, m.after) - t.relativ_probability(i, k, m.before);
    };
    std::string text = " Of the total of slot " + std::to_string(i) + " at bin " + std::to_string(k) + ",";
    bool infinite = false; // an earlier share is infinite, and the later ones no numbers
    for (const mechanism_columns& m : mechanisms) {
        text += std::string(&m == &mechanisms.front() ? " " : "; ") + m.name + " gives ";
        if (m.after == 0)
            text += "nothing (switched off)";
        else if (infinite)
            text += "a share that the infinite one before it hides";
        else
            text += out::sformat("(ES12.5)", {share(m)}) + " [1/fs]";
        infinite = infinite || (m.after != 0 && !std::isfinite(share(m)));
    }
    out::line(text + ".");
    // The mechanisms without any one of which the total would stay within
    // the limit. A share that is infinite makes the later ones no numbers:
    // its mechanism is one of them.
    std::vector<const mechanism_columns*> named;
    std::string names;
    for (const mechanism_columns& m : mechanisms)
        if (const double r = share(m); r > 0.0 && (!std::isfinite(r) || total - r <= total_limit)) {
            names += std::string(names.empty() ? "" : " or ") + m.name;
            named.push_back(&m);
            if (!std::isfinite(r)) break;
        }
    if (named.empty()) {
        out::line(
            " No one of them takes the total above 100 [1/fs] alone; those that give more than 1 [1/fs] of "
            "it grow with:");
        for (const mechanism_columns& m : mechanisms)
            if (share(m) > 1.0) named.push_back(&m);
    } else if (!std::isfinite(share(*named.back()))) {
        out::write("(3A)", {" ", named.back()->name, " makes the total infinite; its rate grows with:"});
        named = {named.back()};
    } else {
        out::write("(4A)", {" Without ", names, " the total would stay within 100 [1/fs]; ",
                            named.size() == 1 ? "its rate grows with:" : "their rates grow with:"});
    }
    // An item that two of them grow with is placed once.
    std::vector<std::string_view> placed;
    for (const mechanism_columns* m : named) {
        for (const char* item : m->items)
            if (std::find(placed.begin(), placed.end(), item) == placed.end()) {
                placed.push_back(item);
                place_item(item, false);
            }
        place_item(m->switch_name, true);
        if (m->doping_range) place_doping_range(d, t, *m, last);
    }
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

    // The columns of the subband slots' mechanisms, for the lines after a
    // stop on their totals; the items are those of $Monte-Carlo each rate
    // grows with (the LO phonons' deformation potentials and energies are
    // the materials').
    std::vector<mechanism_columns> mechanisms = {
        {"LO phonon scattering among the subbands", 1, 0, "LO-phonon-scattering", {"mass-density"}},
        {"acoustic phonon scattering among the subbands",
         0,
         0,
         "acoustic-phonon-scattering",
         {"acoustic-deformation-potential", "sound-velocity", "mass-density"}},
        {"surface roughness scattering",
         0,
         0,
         "surface-roughness-scattering",
         {"impurity-background-doping-concentration"},
         true},
        {"ionized impurity scattering among the subbands", 0, 0, "ionized-impurity-scattering", {}}};
    mechanism_columns &lo = at1(mechanisms, 1), &acoustic = at1(mechanisms, 2), &rough = at1(mechanisms, 3),
                      &impurity = at1(mechanisms, 4);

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
    if (cm::lophononscatteringl) lo.after = inum_scattering_mechanism;

    totscattprobacousticscatt("cb", inum_scattering_mechanism, d, t);
    totscattprobacousticscatt("vb", inum_scattering_mechanism, d, t);
    imechanism_first = inum_scattering_mechanism;
    acoustic.before = inum_scattering_mechanism;
    subband_acoustic(d, t, imechanism_first);
    inum_scattering_mechanism = imechanism_first + num_subbands;
    if (cm::acousticphononscatteringl) acoustic.after = inum_scattering_mechanism;

    // Both subband mechanisms read the same overlap sums of the quantum region.
    std::optional<overlap_table> overlaps;
    if (cm::surfaceroughnessscatteringl || cm::ionizedimpurityscatteringl) overlaps.emplace(d, t);
    rough.before = inum_scattering_mechanism;
    if (cm::surfaceroughnessscatteringl) {
        totscattprobsurfroughvb2d(inum_scattering_mechanism, d, *overlaps, t);
        rough.after = inum_scattering_mechanism;
    } else {
        out::print({"Surface roughness scattering is switched off."});
    }
    impurity.before = inum_scattering_mechanism;
    if (cm::ionizedimpurityscatteringl) {
        totscattprobionizedimpvb2d(inum_scattering_mechanism, d, *overlaps, t);
        impurity.after = inum_scattering_mechanism;
    } else {
        out::print({"Ionized impurity scattering among 2D hole subbands is switched off."});
    }

    for (int i = 1; i <= num_bands_max; ++i)
        for (int k = 1; k <= num_energy_steps; ++k) {
            const double total = t.relativ_probability(i, k, inum_scattering_mechanism);
            t.total_probability(k, i) = total;
            if (total > total_limit) {
                out::print({"i,j,total_probabilityM(i,j) > 100!! in tables_silicon.", k, i, total});
                place_total(d, t, k, i, inum_scattering_mechanism, mechanisms);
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
