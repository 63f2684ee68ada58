// The rate columns of the scattering table: LO phonon rates of the bulk
// bands and of the subbands, acoustic rates of the subbands, interface
// roughness and impurity rates of the subbands, each against a closed form
// or a pair sum written here apart from the program; the O(n_z) overlap
// sums against their pair sums; the column layout, the totals and the
// stops on a zero density-of-states step and on a total above 100 1/fs.
#include "MonteCarlo/rate_columns.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "mc_table_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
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
constexpr double temperature = 300.0, hw_lo = 0.03536, rho = 5317.0, u = 5240.0, eps = 12.9;
// The k.p density of states of the tables times this is the two-spin
// density of states per J and m^2: m m0 / (pi hbar^2) for a mass m.
constexpr double dos_unit = 2.11679e37;

double rel(double a, double b) {
    return std::abs(a - b) / std::abs(b);
}

// Bose occupation of a phonon of energy hw [eV].
double bose(double hw) {
    return 1.0 / (std::exp(hw * q / (kb * temperature)) - 1.0);
}

// The overlap sums as pair sums: S_a = sum_b f_b e(q |z_a - z_b|), e(x) =
// exp(-x) below 300 and exp(-300) above.
std::vector<double> pair_sums(double qq, const std::vector<double>& z, const std::vector<double>& f) {
    std::vector<double> s(z.size(), 0.0);
    for (std::size_t a = 0; a < z.size(); ++a)
        for (std::size_t b = 0; b < z.size(); ++b) {
            const double x = qq * std::abs(z[a] - z[b]);
            s[a] += f[b] * (x > 300.0 || std::isnan(x) ? std::exp(-300.0) : std::exp(-x));
        }
    return s;
}
double pair_form_factor(double qq, const std::vector<double>& z, const std::vector<double>& f) {
    const auto s = pair_sums(qq, z, f);
    double sum = 0.0;
    for (std::size_t a = 0; a < z.size(); ++a)
        sum += f[a] * s[a];
    return sum;
}
double pair_impurity(double qq, const std::vector<double>& z, const std::vector<double>& f,
                     const std::vector<double>& g) {
    const auto s = pair_sums(qq, z, f);
    double sum = 0.0;
    for (std::size_t a = 0; a < z.size(); ++a)
        sum += g[a] * s[a] * s[a];
    return sum;
}

class RateColumns : public mc_test::mc_table_fixture {
  protected:
    RateColumns() : mc_table_fixture("sq3_rate_columns_") {}

    void SetUp() override {
        mc_table_fixture::SetUp();
        for (bool* s :
             {&cm::polaropticalphononscatteringl, &cm::ionizedimpurityscatteringl,
              &cm::acousticphononscatteringl, &cm::lophononscatteringl, &cm::surfaceroughnessscatteringl})
            *s = false;

        // Every slot 0..0.5 eV; bulk valleys 1.0, 1.1, 1.2 eV, hole bands
        // 0, -0.05, -0.3 eV; subbands 10 meV apart from 0.
        for (int i = 1; i <= ts::num_bands_max; ++i) {
            t.energy_min(i) = 0.0;
            t.energy_max(i) = 0.5;
            t.massesv(i) = i <= 6 ? 0.067 + 0.05 * i : 1.15;
            t.alpha(i) = i <= 6 ? 0.1 * i : 0.001;
            t.reciprocal_lattice(i) = 1e3;
            t.momentum_to_energy(i) = hbar * hbar * 1e16 / (2.0 * m0 * t.massesv(i)) / q;
        }
        ts::energy_grid(t);
        const double edges[6] = {1.0, 1.1, 1.2, 0.0, -0.05, -0.3};
        for (int i = 1; i <= 6; ++i)
            t.band_edge_energyv(i) = edges[i - 1];
        for (int i = 7; i <= ts::num_bands_max; ++i)
            t.band_edge_energyv(i) = 0.01 * (i - 7);
        for (int i = 1; i <= ts::num_bands_max; ++i)
            for (int j = 1; j <= ts::num_bands_max; ++j)
                t.valley_separation(i, j) = (i >= 4 && i <= 6 && j >= 4 && j <= 6 ? -1.0 : 1.0) *
                                            (t.band_edge_energyv(j) - t.band_edge_energyv(i));
        t.lo_phonon_energy.fill(hw_lo);
        t.en_po = hw_lo;
        t.epsilon_static = eps;

        d.temperature = temperature;
        d.mass_density = rho;
        d.sound_velocity = u;
        d.epsilon_po = 1.0 / (1.0 / 10.89 - 1.0 / 12.9);
        d.n_po = bose(hw_lo);
        d.rhoimp = 0.1;
        d.polar_couplingm.fill(1.0);
        d.acoustic_deformation_potentialm.fill(7.0);
        d.lo_deformation_potentialm.fill(9.5e10);
        d.lo_deformation_potentialm(1, 2) = 1.1e11;
        d.final_valley_numberm.fill(2.0);
        d.final_valley_numberm(1, 2) = 4.0;
        for (int p = 1; p <= 200; ++p)
            for (int s = 1; s <= 200; ++s)
                d.form_factorm(p, s) = 1e8 * (1.0 + 0.01 * p + 0.001 * s);
        // A density-of-states grid from 0 in 10 meV steps.
        d.dos_points = 101;
        d.sgdos_m.allocate({2, d.dos_points});
        d.dos_m.allocate({200, d.dos_points});
        for (int n = 1; n <= d.dos_points; ++n)
            d.sgdos_m(1, n) = 0.01 * (n - 1);
        d.sheet_density = 1e16;
        d.depletion_density = 1e10;
        d.region.n_z = 0;
        d.region.weighted_density.allocate({0, ts::num_subbands});
    }

    // Sets every subband's tabulated density of states to that of mass m.
    void dos_of_mass(double m) { d.dos_m.fill(m * m0 / (pi * hbar * hbar * dos_unit)); }
    // A quantum region of n points 0.2 .. 0.4 nm apart, subbands 7 and 8 with
    // a sine and a sine-squared envelope, the others without, impurities in
    // the upper half.
    void region(int n) {
        auto& r = d.region;
        r.n_z = n;
        r.z.assign(static_cast<std::size_t>(n), 0.0);
        r.weighted_impurity.assign(static_cast<std::size_t>(n), 0.0);
        r.weighted_density.allocate({n, ts::num_subbands});
        std::vector<double> w(static_cast<std::size_t>(n));
        double z = 0.0;
        for (int a = 0; a < n; ++a) {
            w[a] = (0.2 + 0.2 * ((a * 7) % 5) / 4.0) * 1e-9;
            r.z[a] = z;
            z += w[a];
        }
        for (int s : {1, 2}) {
            double norm = 0.0;
            for (int a = 1; a <= n; ++a) {
                const double x = std::sin(pi * a / (n + 1));
                r.weighted_density(a, s) = w[a - 1] * (s == 1 ? x * x : x * x * x * x);
                norm += r.weighted_density(a, s);
            }
            for (int a = 1; a <= n; ++a)
                r.weighted_density(a, s) /= norm;
        }
        for (int a = n / 2; a < n; ++a)
            r.weighted_impurity[a] = w[a] * 1e23;
    }
    std::vector<double> weighted(int s) const {
        std::vector<double> f(static_cast<std::size_t>(d.region.n_z));
        for (int a = 1; a <= d.region.n_z; ++a)
            f[a - 1] = d.region.weighted_density(a, s);
        return f;
    }
    double increment(int i, int k, int col) const {
        return t.relativ_probability(i, k, col) - t.relativ_probability(i, k, col - 1);
    }
    void run_columns() {
        sq3::out::capture quiet;
        ts::rate_columns(d, t);
    }

    ts::subband_rate_data d;
};

} // namespace

// The recursion gives the pair sums within 1e-12 on an uneven grid, from
// q = 0 to wave vectors where most pairs sit at the exp(-300) floor, and
// for impurities far from the density, whose sums are the floor alone.
TEST(OverlapSums, EqualThePairSums) {
    const int n = 120;
    std::vector<double> z(n), f(n), near_g(n, 0.0), far_g(n, 0.0);
    double pos = 0.0;
    for (int a = 0; a < n; ++a) {
        z[a] = pos;
        pos += (a % 3 == 0 ? 0.5 : 0.25 + 0.01 * (a % 7)) * 1e-9; // repeated and uneven spacings
        f[a] = a < n / 3 ? std::exp(-std::pow((a - 20) / 6.0, 2)) : 0.0;
        near_g[a] = 1.0 + 0.1 * (a % 4);
        if (a > 2 * n / 3) far_g[a] = 2.0;
    }
    ts::overlap_sums sums(z);
    for (double qq : {0.0, 1e6, 1e8, 1e9, 1e10, 3e10, 1e11, 1e12}) {
        SCOPED_TRACE(qq);
        const auto near = sums.evaluate(qq, f, near_g), far = sums.evaluate(qq, f, far_g);
        EXPECT_LE(rel(near.form_factor, pair_form_factor(qq, z, f)), 1e-12);
        EXPECT_EQ(near.form_factor, far.form_factor);
        EXPECT_LE(rel(near.impurity, pair_impurity(qq, z, f, near_g)), 1e-12);
        EXPECT_LE(rel(far.impurity, pair_impurity(qq, z, f, far_g)), 1e-12);
    }
}

// LO emission and absorption of a nonparabolic valley into another:
// pi (D e0)^2 Z g(E') (N + 1/2 -+ 1/2) / (rho w) with the one-spin density of
// states g = (2 m m0)^(3/2) sqrt(gamma' e0) (1 + 2 alpha E') / (4 pi^2 hbar^3);
// no rate below the threshold, nor for holes beyond ten reciprocal lattice
// lengths.
TEST_F(RateColumns, BulkLoPhononRatesAreTheGoldenRuleRates) {
    cm::lophononscatteringl = true;
    t.reciprocal_lattice(5) = 0.1; // hole band 5 ends at k' = 1 k0, inside the grid
    run_columns();
    const double w = hw_lo * q / hbar;
    struct pair_case {
        int i, j, col;
        double sign; // -1 emission, +1 absorption
    };
    int counted[2] = {0, 0};
    for (const pair_case c : {pair_case{1, 2, 3, -1.0}, {1, 2, 43, 1.0}, {2, 1, 42, 1.0}, {4, 5, 3, -1.0}}) {
        SCOPED_TRACE(testing::Message() << c.i << "->" << c.j << " column " << c.col);
        EXPECT_EQ(t.final_state_valley(c.i, c.col), c.j);
        const double m = t.massesv(c.j) * m0, alpha = t.alpha(c.j);
        const double dlo = d.lo_deformation_potentialm(c.i, c.j) * q, z = d.final_valley_numberm(c.i, c.j);
        for (int k = 1; k <= ts::num_energy_steps; ++k) {
            const double ef = ts::bin_energy(t, c.i, k) - t.valley_separation(c.i, c.j) + c.sign * hw_lo;
            double expected = 0.0;
            const double gamma = ef * (1.0 + alpha * ef);
            const bool beyond =
                c.i >= 4 && std::sqrt(gamma / t.momentum_to_energy(c.j)) > 10.0 * t.reciprocal_lattice(c.j);
            if (ef > 1e-6 && !beyond) {
                const double g = std::pow(2.0 * m, 1.5) * std::sqrt(gamma * q) * (1.0 + 2.0 * alpha * ef) /
                                 (4.0 * pi * pi * hbar * hbar * hbar);
                expected =
                    pi * dlo * dlo * z * g * (bose(hw_lo) + (c.sign < 0 ? 1.0 : 0.0)) / (rho * w) * 1e-15;
            }
            const double got = increment(c.i, k, c.col);
            if (expected == 0.0) {
                ASSERT_EQ(got, 0.0) << k;
            } else {
                ASSERT_LE(rel(got, expected), 1e-9) << k;
                ++counted[c.sign < 0 ? 0 : 1];
            }
        }
    }
    EXPECT_GT(counted[0], 30);
    EXPECT_GT(counted[1], 30);
}

// LO emission and absorption between parabolic subbands: pi (D e0)^2 F
// g2 (N + 1/2 -+ 1/2) / (rho w) with the one-spin 2D density of states g2 =
// m m0 / (2 pi hbar^2), above the threshold E - (E_j - E_i) -+ hw; the k.p
// branch with the density of states of the same mass gives the same rates.
TEST_F(RateColumns, SubbandLoPhononRatesAreTheGoldenRuleRates) {
    cm::lophononscatteringl = true;
    struct pair_case {
        int i, j;
    };
    const pair_case pairs[] = {{7, 7}, {9, 8}, {8, 12}, {46, 7}, {7, 46}};
    std::vector<double> parabolic;
    for (int ifullband : {0, 1}) {
        SCOPED_TRACE(ifullband);
        d.ifullband = ifullband;
        dos_of_mass(1.15);
        run_columns();
        std::size_t n = 0;
        for (const auto& c : pairs)
            for (double sign : {-1.0, 1.0}) {
                const int col = (sign < 0 ? 1 : 41) + c.j - 6;
                EXPECT_EQ(t.final_state_valley(c.i, col), c.j);
                const double dlo = 9.5e10 * q, w = hw_lo * q / hbar, ff = d.form_factorm(c.i - 6, c.j - 6);
                const double g2 = 1.15 * m0 / (2.0 * pi * hbar * hbar);
                const double rate =
                    pi * dlo * dlo * ff * g2 * (bose(hw_lo) + (sign < 0 ? 1.0 : 0.0)) / (rho * w) * 1e-15;
                for (int k = 1; k <= ts::num_energy_steps; ++k) {
                    const double threshold =
                        ts::bin_energy(t, c.i, k) - t.valley_separation(c.i, c.j) + sign * hw_lo;
                    const double got = increment(c.i, k, col);
                    if (threshold > 1e-9)
                        ASSERT_LE(rel(got, rate), 1e-12) << c.i << "->" << c.j << " " << sign << " bin " << k;
                    else
                        ASSERT_EQ(got, 0.0) << c.i << "->" << c.j << " " << sign << " bin " << k;
                    if (ifullband == 0)
                        parabolic.push_back(got);
                    else
                        ASSERT_LE(std::abs(got - parabolic.at(n)), 1e-12 * rate);
                    ++n;
                }
            }
    }
}

// Elastic acoustic scattering between subbands: the parabolic branch gives
// 1.15 m0 kB T Xi^2 e0^2 F / (2 hbar^3 rho u^2); the k.p branch with the
// density of states of the same mass gives the golden-rule rate
// m m0 kB T Xi^2 e0^2 F / (hbar^3 rho u^2), twice as much. The table file
// has one line per pair: the pair and the mean of its cumulative column.
TEST_F(RateColumns, SubbandAcousticRatesAndTheirTableFile) {
    cm::acousticphononscatteringl = true;
    const double xi = 7.0 * q;
    for (int ifullband : {0, 1}) {
        SCOPED_TRACE(ifullband);
        d.ifullband = ifullband;
        dos_of_mass(1.15);
        run_columns();
        for (int i : {7, 20, 46})
            for (int j : {7, 8, 30, 46}) {
                const int col = 81 + j - 6;
                EXPECT_EQ(t.final_state_valley(i, col), j);
                const double ff = d.form_factorm(i - 6, j - 6);
                const double golden =
                    1.15 * m0 * kb * temperature * xi * xi * ff / (hbar * hbar * hbar * rho * u * u) * 1e-15;
                const double rate = ifullband == 1 ? golden : golden / 2.0;
                for (int k = 1; k <= ts::num_energy_steps; ++k) {
                    const double got = increment(i, k, col);
                    if (ts::bin_energy(t, i, k) - t.valley_separation(i, j) > 1e-9)
                        ASSERT_LE(rel(got, rate), 1e-12) << i << "->" << j << " bin " << k;
                    else
                        ASSERT_EQ(got, 0.0) << i << "->" << j << " bin " << k;
                }
            }
        const auto lines = file_lines("table_scattering_acoustic_2DHG.dat");
        ASSERT_EQ(lines.size(), 1600u);
        std::istringstream first(lines[0]), last(lines[1599]);
        int i = 0, j = 0;
        double mean = 0.0;
        first >> i >> j >> mean;
        EXPECT_EQ(i, 7);
        EXPECT_EQ(j, 7);
        const double ff = d.form_factorm(1, 1);
        const double rate77 = 1.15 * m0 * kb * temperature * xi * xi * ff /
                              (hbar * hbar * hbar * rho * u * u) * 1e-15 / (ifullband == 1 ? 1.0 : 2.0);
        EXPECT_LE(rel(mean, rate77), 1e-12); // every bin of (7, 7) is above the threshold
        last >> i >> j >> mean;
        EXPECT_EQ(i, 46);
        EXPECT_EQ(j, 46);
        double sum = 0.0;
        for (int k = 1; k <= ts::num_energy_steps; ++k)
            sum += t.relativ_probability(46, k, 121);
        EXPECT_LE(rel(mean, sum / ts::num_energy_steps), 1e-12);
    }
}

// With every switch off each column equals its base: all zero, totals 0,
// and the final slots follow the layout of the table; the acoustic file
// still has its 1600 lines.
TEST_F(RateColumns, ColumnLayoutWithEverySwitchOff) {
    run_columns();
    for (int i = 1; i <= ts::num_bands_max; ++i)
        for (int k = 1; k <= ts::num_energy_steps; ++k) {
            ASSERT_EQ(t.total_probability(k, i), 0.0);
            for (int m = 1; m <= ts::num_scattering_mechanism; ++m)
                ASSERT_EQ(t.relativ_probability(i, k, m), 0.0) << i << " " << k << " " << m;
        }
    struct slot_case {
        int slot, column, final_slot;
    };
    const slot_case cases[] = {
        {1, 1, 1},   {1, 3, 2},  {1, 4, 3},   {1, 6, 2},   {1, 42, 1},    {1, 44, 3},   {1, 84, 3},
        {1, 85, 1},  {5, 3, 5},  {5, 43, 5},  {5, 83, 5},  {5, 122, 1},   {7, 2, 7},    {7, 4, 9},
        {7, 41, 46}, {9, 42, 7}, {9, 81, 46}, {12, 82, 7}, {12, 121, 46}, {46, 122, 1}, {46, 123, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.final_state_valley(c.slot, c.column), c.final_slot) << c.slot << " " << c.column;
        EXPECT_EQ(t.impact_final_state(c.slot, c.column), 4);
    }
    EXPECT_EQ(file_lines("table_scattering_acoustic_2DHG.dat").size(), 1600u);
}

// Interface roughness and impurities of the subbands against their angle
// sums with pair-sum form factors: m Delta^2 Lambda^2 e^2 F_eff^2 / (2 hbar^3)
// sum dtheta S(q) q^2 / (q + q_TF F(q))^2 with S = 1 / (1 + q^2 Lambda^2 / 2)
// and q_TF = e^2 m / (2 pi eps hbar^2); m e^4 / (8 pi hbar^3 eps^2) sum
// v dtheta I(q) / (q + q_s F(q))^2 with q_s = e^2 N_s / (2 eps kB T). Slot 9
// has no envelope: no screening, no impurity rate. The impurity column is
// 122 without interface roughness; a sheet density below 5e14 1/m^2
// screens as 5e14.
TEST_F(RateColumns, SubbandRoughnessAndImpurityRatesAreTheirAngleSums) {
    region(40);
    const double lambda = 2e-9, delta = 5e-10, epsilon = eps * eps0;
    const double f_eff = q * (d.depletion_density + d.sheet_density / 2.0) / epsilon;
    auto angle_sum = [&](int i, int k, bool roughness, double n_s) {
        const double m = 1.15;
        const double ef = ts::bin_energy(t, i, k);
        const double kf = std::sqrt(ef * (1.0 + 0.001 * ef) * 2.0 * m * m0 * q) / hbar; // 1/m
        const auto f =
            i <= 8 ? weighted(i - 6) : std::vector<double>(static_cast<std::size_t>(d.region.n_z), 0.0);
        const double q_tf = q * q * m * m0 / (2.0 * pi * epsilon * hbar * hbar);
        const double q_s = q * q * std::max(n_s, 5e14) / (2.0 * epsilon * kb * temperature);
        double sum = 0.0;
        for (int n = 1; n <= 100; ++n) {
            const double theta = 2.0 * pi * n / 100.0;
            const double qq = std::sqrt(std::max(2.0 * kf * kf * (1.0 - std::cos(theta)), 0.0));
            const double ff = pair_form_factor(qq, d.region.z, f);
            if (roughness) {
                const double den = qq + q_tf * ff;
                if (den != 0.0)
                    sum += 2.0 * pi / 100.0 * qq * qq / (1.0 + qq * qq * lambda * lambda / 2.0) / (den * den);
            } else {
                double den = qq + q_s * ff;
                if (den == 0.0) den = 1.0;
                sum += (n == 1 || n == 100 ? 0.5 : 1.0) * 2.0 * pi / 100.0 *
                       pair_impurity(qq, d.region.z, f, d.region.weighted_impurity) / (den * den);
            }
        }
        return roughness ? m * m0 * std::pow(delta * lambda, 2) * q * q * f_eff * f_eff /
                               (2.0 * hbar * hbar * hbar) * sum * 1e-15
                         : m * m0 * std::pow(q, 4) / (8.0 * pi * hbar * hbar * hbar * epsilon * epsilon) *
                               sum * 1e-15;
    };
    const int bins[] = {1, 70, 160, 250};

    cm::surfaceroughnessscatteringl = true;
    cm::ionizedimpurityscatteringl = true;
    run_columns();
    for (int i : {7, 8, 9})
        for (int k : bins) {
            SCOPED_TRACE(testing::Message() << "slot " << i << " bin " << k);
            EXPECT_EQ(t.final_state_valley(i, 122), i);
            EXPECT_LE(rel(increment(i, k, 122), angle_sum(i, k, true, d.sheet_density)), 1e-10);
            if (i == 9)
                EXPECT_EQ(increment(i, k, 123), 0.0);
            else
                EXPECT_LE(rel(increment(i, k, 123), angle_sum(i, k, false, d.sheet_density)), 1e-10);
            EXPECT_EQ(t.total_probability(k, i), t.relativ_probability(i, k, 123));
        }
    for (const char* name :
         {"table_scattering_surface_roughness_2DHG.dat", "table_scattering_ionized_impurity_2DHG.dat"})
        EXPECT_EQ(file_lines(name).size(), 250u) << name;

    cm::surfaceroughnessscatteringl = false;
    d.sheet_density = 1e14;
    run_columns();
    for (int k : bins) {
        EXPECT_LE(rel(increment(7, k, 122), angle_sum(7, k, false, 5e14)), 1e-10) << k;
        EXPECT_EQ(t.total_probability(k, 7), t.relativ_probability(7, k, 122));
        EXPECT_EQ(t.relativ_probability(7, k, 123), 0.0);
    }
}

// The density-of-states point of an energy stays within 1 .. dos_points - 1
// whatever the energy; a zero step stops every block that divides by it.
TEST_F(RateColumns, DosIndexAndZeroStep) {
    struct index_case {
        double energy;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const index_case c : {index_case{0.0, 1},
                               {0.0149, 2},
                               {0.025, 3},
                               {-0.5, 1},
                               {nan, 1},
                               {0.985, 99},
                               {1.0, 100},
                               {5.0, 100},
                               {1e300, 100}})
        EXPECT_EQ(ts::dos_index(c.energy, 0.01, 101), c.expected) << c.energy;

    d.ifullband = 1;
    d.sgdos_m.fill(0.0);
    const std::string message = "Error TotScattProbLOPhEmissVB2D: sgDOS_M(1,2) = 0 (Division by zero!)";
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        int inum = 121;
        const ts::overlap_table overlaps(d, t);
        const std::string out = stopped([&] {
            if (block == 0) ts::rate_columns(d, t);
            if (block == 1) ts::totscattprobsurfroughvb2d(inum, d, overlaps, t);
            if (block == 2) ts::totscattprobionizedimpvb2d(inum, d, overlaps, t);
        });
        EXPECT_NE(out.find(message), std::string::npos) << out;
    }
    // The parabolic subbands never read the step.
    d.ifullband = 0;
    cm::lophononscatteringl = cm::acousticphononscatteringl = true;
    EXPECT_NO_THROW(run_columns());
}

// A total rate above 100 1/fs stops the run naming bin and slot.
TEST_F(RateColumns, TotalAbove100PerFemtosecondStops) {
    cm::acousticphononscatteringl = true;
    d.acoustic_deformation_potentialm.fill(7e3);
    const std::string out = stopped([&] { ts::rate_columns(d, t); });
    EXPECT_NE(out.find(" i,j,total_probabilityM(i,j) > 100!! in tables_silicon."), std::string::npos) << out;
}
