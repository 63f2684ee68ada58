// The bulk-band scattering rates of the table generator against their
// closed forms: polar optical phonon emission and absorption of a parabolic
// band, Brooks-Herring impurity scattering, acoustic phonon scattering
// proportional to the density of states of a nonparabolic band and
// intervalley TA phonon absorption among the hole bands; thresholds,
// switches, table files and the selector errors.
#include "MonteCarlo/bulk_scattering_rates.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include "mc_table_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ts = sq3::montecarlotablessilicon;
namespace pc = sq3::mod_physical_constants;
namespace sc = sq3::mod_input_scaling;
namespace cm = sq3::control_montecarlo;
namespace fs = std::filesystem;

namespace {

using mc_test::eps0;
using mc_test::hbar;
using mc_test::kb;
using mc_test::m0;
using mc_test::q;
constexpr double pi = std::numbers::pi;

class BulkRates : public mc_test::mc_table_fixture {
  protected:
    BulkRates() : mc_table_fixture("sq3_bulk_rates_") {}

    void SetUp() override {
        mc_table_fixture::SetUp();
        cm::polaropticalphononscatteringl = true;
        cm::ionizedimpurityscatteringl = true;
        cm::acousticphononscatteringl = true;
        cm::taphononscatteringl = true;

        // Every slot 0..0.5 eV, parabolic, mass 0.067, no separations.
        for (int i = 1; i <= ts::num_bands_max; ++i) {
            t.energy_min(i) = 0.0;
            t.energy_max(i) = 0.5;
            t.massesv(i) = 0.067;
            t.alpha(i) = 0.0;
            t.reciprocal_lattice(i) = 1e3;
            t.momentum_to_energy(i) = hbar * hbar * 1e16 / (2.0 * m0 * 0.067) / q;
        }
        ts::energy_grid(t);
        t.en_po = 0.03536;
        t.epsilon_static = 12.9;
        d.polar_couplingm.fill(1.0);
        d.acoustic_deformation_potentialm.fill(7.0);
        d.mass_density = 5317.0;
        d.sound_velocity = 5240.0;
        d.epsilon_po = 1.0 / (1.0 / 10.89 - 1.0 / 12.9);
        d.temperature = 300.0;
        d.n_po = 1.0 / (std::exp(t.en_po * q / (kb * d.temperature)) - 1.0);
        d.rhoimp = -0.1;
    }

    ts::bulk_rate_data d;
};

double rel(double a, double b) {
    return std::abs(a - b) / std::abs(b);
}

// The polar optical rate of a parabolic band of mass m (SI):
// e^2 w sqrt(m) / (4 pi eps0 eps_p hbar sqrt(2E)) (N + delta) ln|(sqrt E + sqrt E') / (sqrt E - sqrt E')|.
double polar_closed_form(double e_ev, double ef_ev, double m, double hw_ev, double eps_p, double occupation) {
    const double e = e_ev * q, ef = ef_ev * q, w = hw_ev * q / hbar, mm = m * m0;
    const double l = std::log(std::abs((std::sqrt(e) + std::sqrt(ef)) / (std::sqrt(e) - std::sqrt(ef))));
    return q * q * w * std::sqrt(mm) / (4.0 * pi * eps0 * eps_p * hbar * std::sqrt(2.0 * e)) * occupation *
           l * 1e-15;
}

} // namespace

// Emission (column 1 of slot 1, final valley 1) and absorption (column 5,
// whose base 4 is empty here) within one parabolic valley, bin by bin; emission is
// zero below the phonon energy, and its later columns copy their base there.
TEST_F(BulkRates, PolarOpticalRatesOfAParabolicBand) {
    {
        sq3::out::capture quiet;
        ts::totscattprobpolaropticphonon("PhEmission", d, t);
        ts::totscattprobpolaropticphonon("Absorption", d, t);
    }
    int emitting = 0;
    for (int k = 1; k <= ts::num_energy_steps; ++k) {
        const double e = ts::bin_energy(t, 1, k);
        const double absorbed = t.relativ_probability(1, k, 5) - t.relativ_probability(1, k, 4);
        EXPECT_LT(rel(absorbed, polar_closed_form(e, e + t.en_po, 0.067, t.en_po, d.epsilon_po, d.n_po)),
                  1e-9)
            << k;
        if (e - t.en_po > 1e-6) {
            ++emitting;
            EXPECT_LT(rel(t.relativ_probability(1, k, 1),
                          polar_closed_form(e, e - t.en_po, 0.067, t.en_po, d.epsilon_po, d.n_po + 1.0)),
                      1e-9)
                << k;
        } else {
            EXPECT_EQ(t.relativ_probability(1, k, 1), 0.0) << k;
            EXPECT_EQ(t.relativ_probability(1, k, 3), t.relativ_probability(1, k, 2)) << k;
        }
    }
    EXPECT_GT(emitting, 0);
    EXPECT_LT(emitting, ts::num_energy_steps);
    for (int i = 1; i <= 6; ++i) {
        const int first = i <= 3 ? 0 : 3;
        for (int jj = 1; jj <= 3; ++jj) {
            EXPECT_EQ(t.final_state_valley(i, jj), first + jj);
            EXPECT_EQ(t.final_state_valley(i, 4 + jj), first + jj);
        }
    }
    // The hole bands follow the same closed form while k' stays below ten
    // reciprocal lattice lengths.
    const int k = 120;
    const double e = ts::bin_energy(t, 4, k);
    EXPECT_LT(rel(t.relativ_probability(4, k, 5) - t.relativ_probability(4, k, 4),
                  polar_closed_form(e, e + t.en_po, 0.067, t.en_po, d.epsilon_po, d.n_po)),
              1e-9);

    // Files: 250 lines of the bin energy and the nine pairs, "(1,1)" first.
    for (const char* name :
         {"table_scattering_phonon_emission_cb.dat", "table_scattering_phonon_emission_vb.dat",
          "table_scattering_phonon_absorption_cb.dat", "table_scattering_phonon_absorption_vb.dat"}) {
        const auto lines = file_lines(name);
        ASSERT_EQ(lines.size(), 250u) << name;
        EXPECT_EQ(lines[0].size(), 10u * 15u) << name;
    }
    std::istringstream line(file_lines("table_scattering_phonon_absorption_cb.dat")[k - 1]);
    double energy = 0, first_pair = 0;
    line >> energy >> first_pair;
    EXPECT_LT(rel(energy, ts::bin_energy(t, 3, k)), 5e-6);
    EXPECT_LT(rel(first_pair, t.relativ_probability(1, k, 5)), 5e-6);
}

// A final wave vector above ten reciprocal lattice lengths gives a hole
// band no polar rate; the conduction valleys have no such limit.
TEST_F(BulkRates, HoleFinalWaveVectorAboveTheLimitCopiesTheBase) {
    for (int i = 4; i <= 6; ++i)
        t.reciprocal_lattice(i) = 0.01;
    sq3::out::capture quiet;
    ts::totscattprobpolaropticphonon("Absorption", d, t);
    for (int k = 1; k <= ts::num_energy_steps; ++k) {
        EXPECT_EQ(t.relativ_probability(4, k, 5), 0.0) << k;
        EXPECT_GT(t.relativ_probability(1, k, 5), 0.0) << k;
    }
}

// Brooks-Herring scattering in a parabolic band,
// 2 pi N e^4 D(E) / (hbar (eps0 eps)^2 qs^2 (qs^2 + 4 k^2)), D = m sqrt(2 m E) / (2 pi^2 hbar^3),
// for screening ratios above the floor and at it (a = 1e-5), for every
// slot with the final slot the initial one.
TEST_F(BulkRates, IonizedImpurityRateIsTheScreenedCoulombRate) {
    const double es_ev = 0.01;
    for (int i = 1; i <= ts::num_bands_max; ++i)
        t.esc(i) = i == 2 ? 1e-12 : es_ev;
    {
        sq3::out::capture quiet;
        ts::totscattprobionizedimp(d, t);
    }
    const double mm = 0.067 * m0, n = 0.1 * 1e24, eps = eps0 * 12.9;
    auto closed = [&](double e_ev, double qs2) {
        const double e = e_ev * q, k2 = 2.0 * mm * e / (hbar * hbar);
        const double dos = mm * std::sqrt(2.0 * mm * e) / (2.0 * pi * pi * hbar * hbar * hbar);
        return 2.0 * pi * n * q * q * q * q * dos / (hbar * eps * eps * qs2 * (qs2 + 4.0 * k2)) * 1e-15;
    };
    for (int k : {1, 50, 150, 250}) {
        const double e = ts::bin_energy(t, 1, k);
        const double qs2 = 2.0 * mm * es_ev * q / (hbar * hbar);
        EXPECT_LT(rel(t.relativ_probability(1, k, 4), closed(e, qs2)), 1e-9) << k;
        EXPECT_EQ(t.relativ_probability(46, k, 4), t.relativ_probability(1, k, 4)) << k;
        // Slot 2 is screened far below the floor: the rate of a = 1e-5.
        const double k2 = 2.0 * mm * ts::bin_energy(t, 2, k) * q / (hbar * hbar);
        EXPECT_LT(rel(t.relativ_probability(2, k, 4), closed(ts::bin_energy(t, 2, k), 4e-5 * k2)), 1e-9) << k;
    }
    for (int i = 1; i <= ts::num_bands_max; ++i)
        EXPECT_EQ(t.final_state_valley(i, 4), i);
    const auto lines = file_lines("table_scattering_ionized_impurity.dat");
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines[0].size(), 47u * 15u);
}

// In a nonparabolic band the floored screening ratio keeps its logarithm:
// the rate at the floor equals the formula evaluated at a = 1e-5.
TEST_F(BulkRates, IonizedImpurityFloorOfANonparabolicBand) {
    t.alpha(1) = 0.6;
    t.esc(1) = 0.0;
    {
        sq3::out::capture quiet;
        ts::totscattprobionizedimp(d, t);
    }
    const int k = 200;
    const double e = ts::bin_energy(t, 1, k), alpha = 0.6, a = 1e-5;
    const double g = e * (1 + alpha * e), c = alpha * e / (1 + 2 * alpha * e), v = 1 + 2 * a * c;
    const double form = c * v * std::log(a / (a + 1)) + c * c + v * v / (4 * a * (a + 1));
    const double p = std::sqrt(2.0) * pi * q * q * q * q * 1e24 * 1e-15 /
                     (eps0 * eps0 * std::pow(q, 1.5) * std::sqrt(m0) * std::pow(4 * pi * 12.9, 2));
    const double expected = p * 0.1 / std::sqrt(0.067) * (1 + 2 * alpha * e) / std::pow(g, 1.5) * form;
    EXPECT_LT(rel(t.relativ_probability(1, k, 4), expected), 1e-9);
}

// Acoustic scattering in the equipartition limit, (2 pi / hbar) kB T Xi^2 /
// (rho u^2) D(E'), with the nonparabolic density of states
// D = (2m)^(3/2) sqrt(gamma) (1 + 2 alpha E') / (4 pi^2 hbar^3) of the final
// band; no rate where the final energy lies below its edge.
TEST_F(BulkRates, AcousticRateIsProportionalToTheDensityOfStates) {
    t.alpha(2) = 0.5;
    t.valley_separation(1, 2) = 0.1;
    t.massesv(5) = 0.5;
    const int c = 81;
    {
        sq3::out::capture quiet;
        ts::totscattprobacousticscatt("cb", c, d, t);
        ts::totscattprobacousticscatt("vb", c, d, t);
    }
    auto closed = [&](double ef_ev, double m, double alpha) {
        const double gamma = ef_ev * (1 + alpha * ef_ev) * q, mm = m * m0, xi = 7.0 * q;
        const double dos = std::pow(2 * mm, 1.5) * std::sqrt(gamma) * (1 + 2 * alpha * ef_ev) /
                           (4 * pi * pi * std::pow(hbar, 3));
        return 2 * pi / hbar * kb * 300.0 * xi * xi / (5317.0 * 5240.0 * 5240.0) * dos * 1e-15;
    };
    int below = 0;
    for (int k = 1; k <= ts::num_energy_steps; ++k) {
        const double e = ts::bin_energy(t, 1, k);
        EXPECT_LT(
            rel(t.relativ_probability(1, k, c + 1) - t.relativ_probability(1, k, c), closed(e, 0.067, 0)),
            1e-9);
        const double into2 = t.relativ_probability(1, k, c + 2) - t.relativ_probability(1, k, c + 1);
        if (e - 0.1 > 1e-6) {
            EXPECT_LT(rel(into2, closed(e - 0.1, 0.067, 0.5)), 1e-9) << k;
        } else {
            ++below;
            EXPECT_EQ(into2, 0.0) << k;
        }
        EXPECT_LT(rel(t.relativ_probability(4, k, c + 2) - t.relativ_probability(4, k, c + 1),
                      closed(ts::bin_energy(t, 4, k), 0.5, 0)),
                  1e-9);
    }
    EXPECT_GT(below, 0);
    for (int jj = 1; jj <= 3; ++jj) {
        EXPECT_EQ(t.final_state_valley(2, c + jj), jj);
        EXPECT_EQ(t.final_state_valley(5, c + jj), 3 + jj);
    }
    EXPECT_EQ(file_lines("table_scattering_acoustic_1st_cb.dat").size(), 250u);
    EXPECT_EQ(file_lines("table_scattering_acoustic_vb.dat").size(), 250u);
}

// With the switches off every column is still written, equals its base
// (all zero here) and records its final band.
TEST_F(BulkRates, SwitchesOffWriteColumnsEqualToTheirBase) {
    cm::polaropticalphononscatteringl = false;
    cm::ionizedimpurityscatteringl = false;
    cm::acousticphononscatteringl = false;
    t.relativ_probability.fill(0.0);
    t.final_state_valley.fill(0);
    {
        sq3::out::capture quiet;
        ts::totscattprobpolaropticphonon("PhEmission", d, t);
        ts::totscattprobionizedimp(d, t);
        ts::totscattprobpolaropticphonon("Absorption", d, t);
        ts::totscattprobacousticscatt("cb", 81, d, t);
        ts::totscattprobacousticscatt("vb", 81, d, t);
    }
    for (int i = 1; i <= 6; ++i)
        for (int m : {1, 2, 3, 4, 5, 6, 7, 82, 83, 84}) {
            EXPECT_NE(t.final_state_valley(i, m), 0) << i << " " << m;
            for (int k = 1; k <= ts::num_energy_steps; ++k)
                ASSERT_EQ(t.relativ_probability(i, k, m), 0.0) << i << " " << m << " " << k;
        }
}

// Selectors other than the listed ones stop the run with their message.
TEST_F(BulkRates, UnknownSelectorsStop) {
    const std::string polar = stopped([&] { ts::totscattprobpolaropticphonon("Emission", d, t); });
    EXPECT_NE(polar.find("Error TotScattProbPolarOpticPhonon: processC ill-defined."), std::string::npos)
        << polar;
    const std::string acoustic = stopped([&] { ts::totscattprobacousticscatt("CB", 81, d, t); });
    EXPECT_NE(acoustic.find("Error TotScattProbAcousticScatt: bandC ill-defined."), std::string::npos)
        << acoustic;
    EXPECT_TRUE(fs::is_empty(dir));
}

// Intervalley TA phonon absorption among the hole bands against the golden
// rule of a deformation potential D with Z final valleys,
// pi D^2 Z N / (rho w) g(E'), g = (2m)^(3/2) sqrt(gamma) (1 + 2 alpha E') /
// (4 pi^2 hbar^3) the one-spin density of states of the nonparabolic final
// band at E' = E - separation + hbar w. Columns 29-31 chain from column 28,
// which holds a base here; a final energy at or below 1e-6 eV or a final
// wave vector beyond ten reciprocal lattice lengths copies the base. No
// table file is written.
TEST_F(BulkRates, TaPhononAbsorptionAmongHoleBandsIsTheIntervalleyGoldenRule) {
    t.massesv(5) = 0.5;
    t.alpha(6) = 0.5;
    t.valley_separation(4, 6) = 0.1; // above the phonon energy: low bins reach no state
    for (int i = 4; i <= 6; ++i)
        for (int j = 4; j <= 6; ++j) {
            t.ta_phonon_energy(i, j) = i == j ? 0.012 : 0.018;
            d.ta_deformation_potentialm(i, j) = (1.0 + 0.1 * (i + j)) * 1e10; // eV/m
            d.final_valley_numberm(i, j) = i == j ? 1.0 : 2.0;
        }
    for (int i = 1; i <= ts::num_bands_max; ++i)
        for (int k = 1; k <= ts::num_energy_steps; ++k)
            t.relativ_probability(i, k, 28) = 0.25 + 1e-3 * k;
    t.reciprocal_lattice(5) = 1e-3; // no final state of band 5 lies within its limit
    std::string out;
    {
        sq3::out::capture c;
        ts::totscattprobtaphabsorpvb(d, t);
        out = c.str();
    }
    EXPECT_EQ(out, " ... TA phonon absorption among hole bands.\n");
    EXPECT_TRUE(fs::is_empty(dir));

    auto golden = [&](int i, int j, double e_ev) {
        const double hw = t.ta_phonon_energy(i, j), ef = e_ev - t.valley_separation(i, j) + hw;
        const double alpha = t.alpha(j), mm = t.massesv(j) * m0, dta = d.ta_deformation_potentialm(i, j) * q;
        const double n = 1.0 / (std::exp(hw * q / (kb * 300.0)) - 1.0), w = hw * q / hbar;
        const double dos = std::pow(2.0 * mm, 1.5) * std::sqrt(ef * (1.0 + alpha * ef) * q) *
                           (1.0 + 2.0 * alpha * ef) / (4.0 * pi * pi * hbar * hbar * hbar);
        return pi * dta * dta * d.final_valley_numberm(i, j) * n / (d.mass_density * w) * dos * 1e-15;
    };
    int below = 0;
    for (int i = 4; i <= 6; ++i)
        for (int jj = 1; jj <= 3; ++jj) {
            const int j = 3 + jj, m = 28 + jj;
            EXPECT_EQ(t.final_state_valley(i, m), j) << i << " " << j;
            for (int k = 1; k <= ts::num_energy_steps; ++k) {
                const double e = ts::bin_energy(t, i, k);
                const double rate = t.relativ_probability(i, k, m) - t.relativ_probability(i, k, m - 1);
                const bool reached = e - t.valley_separation(i, j) + t.ta_phonon_energy(i, j) > 1e-6;
                if (j == 5 || !reached) {
                    below += reached ? 0 : 1;
                    EXPECT_EQ(t.relativ_probability(i, k, m), t.relativ_probability(i, k, m - 1))
                        << i << " " << j << " " << k;
                } else {
                    EXPECT_LT(rel(rate, golden(i, j, e)), 1e-9) << i << " " << j << " " << k;
                }
            }
        }
    EXPECT_GT(below, 0);
    // The conduction valleys and the columns outside 29-31 are left alone.
    EXPECT_EQ(t.relativ_probability(1, 10, 29), 0.0);
    EXPECT_EQ(t.relativ_probability(4, 10, 32), 0.0);
}

// With the switch off, or with the deformation potential 0 that the
// generator sets for the hole bands, every TA column equals its base and
// still records its final band.
TEST_F(BulkRates, TaPhononAbsorptionWithoutCouplingCopiesTheBase) {
    const struct {
        bool on;
        double deformation_potential;
    } cases[] = {{false, 1e10}, {true, 0.0}};
    for (const auto& c : cases) {
        cm::taphononscatteringl = c.on;
        d.ta_deformation_potentialm.fill(c.deformation_potential);
        d.final_valley_numberm.fill(1.0);
        t.ta_phonon_energy.fill(0.012);
        t.relativ_probability.fill(0.0);
        t.final_state_valley.fill(0);
        for (int i = 4; i <= 6; ++i)
            for (int k = 1; k <= ts::num_energy_steps; ++k)
                t.relativ_probability(i, k, 28) = 0.5;
        {
            sq3::out::capture quiet;
            ts::totscattprobtaphabsorpvb(d, t);
        }
        for (int i = 4; i <= 6; ++i)
            for (int m = 29; m <= 31; ++m) {
                EXPECT_EQ(t.final_state_valley(i, m), m - 25) << c.on << " " << i << " " << m;
                for (int k = 1; k <= ts::num_energy_steps; ++k)
                    ASSERT_EQ(t.relativ_probability(i, k, m), 0.5)
                        << c.on << " " << i << " " << m << " " << k;
            }
    }
}
