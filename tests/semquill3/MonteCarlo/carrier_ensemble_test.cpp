// The carrier ensemble on small hand-made tables: the self-scattering
// selection, the free flight (lengths, cut at the step end, motion, fold),
// the subband events and the averages with their result files. Draw counts
// are read off the generator: after a call, the next draw tells how many
// the call took.
#include "MonteCarlo/carrier_ensemble.hpp"
#include "MonteCarlo/ensemble_averages.hpp"
#include "MonteCarlo/free_flight.hpp"
#include "MonteCarlo/mod_random.hpp"
#include "MonteCarlo/scattering.hpp"
#include "common/one_based.hpp"
#include "mc_ensemble_tables.hpp"
#include "mc_table_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ce = sq3::mod_carrier_ensemble;
namespace ff = sq3::mod_free_flight;
namespace mr = sq3::mod_random;
namespace mo = sq3::mod_outputmc;
using sq3::at1;

namespace {

constexpr int seed = 161803398;

// How many draws were taken since the seed, given the next draw.
int draws_taken(double next) {
    mr::inirand(seed);
    for (int n = 0; n < 1000; ++n)
        if (mr::drandom() == next) return n;
    return -1;
}

class CarrierEnsemble : public mc_test::mc_table_fixture {
  protected:
    CarrierEnsemble() : mc_table_fixture("mc_ensemble_") {}

    void SetUp() override {
        mc_table_fixture::SetUp();
        mc_test::allocate_ensemble_tables(c);
        t.numminstep = 400;
        for (int v = 1; v <= 46; ++v) {
            t.energy_minstep(v) = 0.001;
            t.alpha(v) = 0.0;
            t.momentum_to_energy(v) = 0.0331;    // hbar^2 / (2 1.15 m0) in eV (1e8/m)^2
            t.momentum_to_velocity(v) = -1.0069; // hbar / (1.15 m0) in 1e4 m/s per 1e8/m
            t.reciprocal_lattice(v) = 11.6;
        }
        t.field_to_momentum = 1.519267e-8; // e / hbar in 1e8/m per (V/m fs)
        t.velocity_to_position = 1e-11 / 1e-9;
        mr::inirand(seed);
    }
    // A band-7 rate of g [1/fs] in every row, all of it acoustic
    // (mechanism 82) back into band 7.
    void constant_subband_rate(double g) { mc_test::constant_subband_rate(c, t, g); }

    sq3::mod_montecarlo::montecarlo_call c;
    ce::band_data b{c, t};
};

} // namespace

TEST_F(CarrierEnsemble, SelectionKeepsCarriersByTheRatioOfTotalToBound) {
    struct row_case {
        double total, bound;
        int kept;
    } cases[] = {{0.0, 0.0, 0}, {2e-3, 2e-3, 5}, {0.0, 1e-3, 0}};
    for (const auto& k : cases) {
        ce::ensemble s(5);
        s.reset(s.melectron);
        for (int i = 1; i <= 5; ++i) {
            at1(s.trial.valley, i) = 7;
            at1(s.trial.energy, i) = 0.01 * i;
            at1(s.trial.kx, i) = i;
        }
        for (int r = 1; r <= 250; ++r) {
            c.total_probabilitym(1, r, 7) = k.total;
            c.supremum_probabilitym(1, r, 7) = k.bound;
        }
        const std::vector<int> list{5, 3, 1, 2, 4};
        mr::inirand(seed);
        ce::select_scatter(s, b, list, 5);
        EXPECT_EQ(draws_taken(mr::drandom()), 5);
        ASSERT_EQ(s.num_scatter_events, k.kept) << k.total << " " << k.bound;
        for (int j = 1; j <= k.kept; ++j) {
            const int i = at1(s.numscatterv, j);
            EXPECT_EQ(i, at1(list, j));
            EXPECT_EQ(at1(s.main.kx, i), i);
            EXPECT_EQ(at1(s.main.energy, i), 0.01 * i);
        }
        if (k.kept == 0) {
            EXPECT_EQ(at1(s.main.kx, 1), 0.0);
        }
    }
    ce::ensemble s(2);
    mr::inirand(seed);
    ce::select_scatter(s, b, s.particle_numberv, 0);
    EXPECT_EQ(s.num_scatter_events, 0);
    EXPECT_EQ(draws_taken(mr::drandom()), 0);
}

TEST_F(CarrierEnsemble, EnergyRowsAreHeldInsideTheGrid) {
    struct index_case {
        double energy;
        int fine;
    } cases[] = {{-0.5, 1}, {0.0, 1}, {0.0015, 2}, {0.3995, 400}, {7.0, 400}};
    for (const auto& k : cases)
        EXPECT_EQ(ce::fine_index(b, 7, k.energy), k.fine) << k.energy;
    c.energy_maskv(400) = 300;
    EXPECT_EQ(ce::table_row(b, 400), 250);
    c.energy_maskv(1) = 0;
    EXPECT_EQ(ce::table_row(b, 1), 1);
}

TEST_F(CarrierEnsemble, FlightLengthsAndTheCutAtTheStepEnd) {
    EXPECT_NEAR(ff::flight_length(0.0, 2e-3), 46.0517018598809 / 2e-3, 1e-9);
    EXPECT_NEAR(ff::flight_length(std::exp(-1.0), 2e-3), 500.0, 1e-9);
    EXPECT_EQ(ff::flight_length(0.5, 0.0), std::log(2.0) / 1e-50);

    // A rate so small that every flight outlasts the step: nobody is listed,
    // every carrier flies the whole step.
    constant_subband_rate(1e-12);
    ce::ensemble s(4);
    s.reset(s.melectron);
    mr::inirand(seed);
    ff::free_flight(s, b, 4, false, 2.0, {0.0, 0.0});
    EXPECT_EQ(draws_taken(mr::drandom()), 4);
    EXPECT_EQ(s.numne, 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(at1(s.actual_timev, i), 2.0);

    // A rate so large that every flight ends in the step: all listed in
    // carrier order, with the time left.
    constant_subband_rate(1e3);
    ff::free_flight(s, b, 4, false, 2.0, {0.0, 0.0});
    ASSERT_EQ(s.numne, 4);
    for (int j = 1; j <= 4; ++j) {
        const int i = at1(s.particle_numberv, j);
        EXPECT_EQ(i, j);
        EXPECT_LT(at1(s.actual_timev, i), 2.0);
        EXPECT_DOUBLE_EQ(at1(s.time_leftv, i), 2.0 - at1(s.actual_timev, i));
    }

    // Rest mode without listed carriers draws nothing and moves nobody.
    s.numne = 0;
    mr::inirand(seed);
    ff::free_flight(s, b, 0, true, 2.0, {0.0, 0.0});
    EXPECT_EQ(s.num_moving_particles, 0);
    EXPECT_EQ(draws_taken(mr::drandom()), 0);
}

TEST_F(CarrierEnsemble, FlightMovesWaveVectorAndPositionExactlyForAParabolicBand) {
    constant_subband_rate(1e-12);
    struct flight_case {
        double fx, kx0;
    } cases[] = {{0.0, 3.0}, {1e6, 3.0}, {-2e6, -1.0}};
    for (const auto& k : cases) {
        ce::ensemble s(1);
        s.reset(s.melectron);
        at1(s.main.kx, 1) = k.kx0;
        at1(s.main.kz, 1) = 0.7;
        const double dt = 2.0;
        ff::free_flight(s, b, 1, false, dt, {k.fx, 0.0});
        const double a = t.field_to_momentum, sv = t.momentum_to_velocity(7), p = t.velocity_to_position;
        const double kx = k.kx0 - a * k.fx * dt;
        EXPECT_DOUBLE_EQ(at1(s.trial.kx, 1), kx);
        EXPECT_EQ(at1(s.trial.kz, 1), 0.7);
        // x(t) = p s (k0 t - a F t^2 / 2), which the fourth-order rule integrates exactly.
        EXPECT_NEAR(at1(s.trial.x, 1), p * sv * (k.kx0 * dt - 0.5 * a * k.fx * dt * dt), 1e-12);
        EXPECT_DOUBLE_EQ(at1(s.trial.energy, 1), t.momentum_to_energy(7) * (kx * kx + 0.49));
        EXPECT_EQ(at1(s.trial.valley, 1), 7);
    }
}

TEST_F(CarrierEnsemble, WaveVectorsBeyondTheZoneFoldBackReversed) {
    // Subbands: k_max = numkx deltak in 1e8/m; bulk bands: the zone radius.
    struct fold_case {
        int band;
        double kmax;
    } cases[] = {{7, 57.85621829815457}, {4, 11.6}};
    for (const auto& k : cases) {
        double kx = 1.5 * k.kmax * 0.6, ky = -1.5 * k.kmax * 0.8, kz = 0.0;
        sq3::out::capture capture;
        EXPECT_TRUE(ff::fold(b, k.band, kx, ky, kz));
        EXPECT_NE(capture.str().find("reciprocal lattice !"), std::string::npos);
        EXPECT_NEAR(kx, -0.5 * k.kmax * 0.6, 1e-12);
        EXPECT_NEAR(ky, 0.5 * k.kmax * 0.8, 1e-12);
        double inside = 0.99 * k.kmax, zero = 0.0;
        EXPECT_FALSE(ff::fold(b, k.band, inside, zero, zero));
    }
    // A nonparabolic band and the parabolic limit of a zero coefficient.
    t.alpha(7) = 0.5;
    EXPECT_DOUBLE_EQ(ff::band_energy(b, 7, 2.0, 0.0, 0.0), (std::sqrt(1.0 + 4.0 * 0.5 * 0.0331 * 4.0) - 1.0));
    t.alpha(7) = 0.0;
    EXPECT_DOUBLE_EQ(ff::band_energy(b, 7, 2.0, 0.0, 0.0), 0.0331 * 4.0);
}

TEST_F(CarrierEnsemble, ZeroRateBoundStopsTheRun) {
    ce::ensemble s(1);
    s.reset(s.melectron);
    const auto out = stopped([&] { ff::free_flight(s, b, 1, false, 2.0, {0.0, 0.0}); });
    EXPECT_NE(out.find("gamma_max = 0!"), std::string::npos) << out;
}

TEST_F(CarrierEnsemble, SubbandAcousticEventKeepsKzAndTheEnergyShell) {
    constant_subband_rate(1e-3);
    ce::ensemble s(3);
    s.reset(s.melectron);
    for (int i = 1; i <= 3; ++i) {
        at1(s.main.kx, i) = 2.0 * i;
        at1(s.main.kz, i) = 0.25 * i;
        at1(s.main.energy, i) = 0.01 * i;
        at1(s.numscatterv, i) = i;
    }
    s.num_scatter_events = 3;
    mr::inirand(seed);
    sq3::mod_scattering::scattering(s, b);
    EXPECT_EQ(draws_taken(mr::drandom()), 9);
    mr::inirand(seed);
    for (int i = 1; i <= 3; ++i) {
        mr::drandom();
        mr::drandom();
        const double phi = 2.0 * std::numbers::pi * mr::drandom();
        const double k = std::sqrt(0.01 * i / 0.0331);
        EXPECT_EQ(at1(s.trial.valley, i), 7);
        EXPECT_EQ(at1(s.trial.energy, i), 0.01 * i);
        EXPECT_DOUBLE_EQ(at1(s.trial.kx, i), k * std::cos(phi));
        EXPECT_DOUBLE_EQ(at1(s.trial.ky, i), k * std::sin(phi));
        EXPECT_EQ(at1(s.trial.kz, i), 0.25 * i);
    }
}

TEST_F(CarrierEnsemble, SubbandMechanismsAndFinalEnergies) {
    // Emission below the phonon energy ends at 1e-9 eV; r Gamma at the total
    // leaves the carrier unchanged; below T(2) picks mechanism 2.
    for (int m = 2; m <= 123; ++m)
        c.relativ_probabilitym(1, 7, 1, m) = 1e-3;
    c.total_probabilitym(1, 1, 7) = 1e-3;
    EXPECT_EQ(sq3::mod_scattering::subband_mechanism(b, 7, 1, 0.5e-3), 2);
    EXPECT_EQ(sq3::mod_scattering::subband_mechanism(b, 7, 1, 1e-3), 0);
    t.final_state_valley(7, 2) = 8;
    t.valley_separation(7, 8) = 0.02;
    c.lo_phonon_energy(1, 7, 8) = 0.036;
    ce::ensemble s(1);
    s.reset(s.melectron);
    at1(s.main.energy, 1) = 0.0005;
    at1(s.main.kz, 1) = 0.3;
    at1(s.numscatterv, 1) = 1;
    s.num_scatter_events = 1;
    sq3::mod_scattering::scattering(s, b);
    EXPECT_EQ(at1(s.trial.valley, 1), 8);
    EXPECT_EQ(at1(s.trial.energy, 1), 1e-9);
    EXPECT_NEAR(std::hypot(at1(s.trial.kx, 1), at1(s.trial.ky, 1)), std::sqrt(1e-9 / 0.0331), 1e-12);
    EXPECT_EQ(at1(s.trial.kz, 1), 0.3);
}

TEST_F(CarrierEnsemble, SurfaceRoughnessScreeningOfTwoPointEnvelopes) {
    namespace mv = sq3::mod_montecarlovariables;
    mv::nzpointmax = 2;
    c.psi_h_spinorm.allocate({400, 6});
    c.psi_h_spinorm(1, 1) = {0.6, 0.0};
    c.psi_h_spinorm(2, 1) = {0.0, 0.8};
    c.deltazv = {1e-9, 1e-9, 2e-9, 1e-9};
    c.deltaz_sumv = {0.0, 1e-9, 3e-9, 4e-9};
    t.massesv(7) = 1.15;
    t.epsilon_static = 12.9;
    EXPECT_EQ(sq3::mod_scattering::screening_weight(b, 7, 7, 0.0), 0.0);
    const double q = 1e8;
    // A(z1) = 0.36, A(z2) = 0.64; |z1 - z2| = 2 nm.
    const double form =
        1e-18 * 0.36 * 0.36 + 4e-18 * 0.64 * 0.64 + 2.0 * 2e-18 * std::exp(-0.2) * 0.36 * 0.64;
    const double eps = 1.0 + mc_test::q * mc_test::q / (2.0 * 12.9 * mc_test::eps0 * q) *
                                 (mc_test::m0 * 1.15 / (std::numbers::pi * mc_test::hbar * mc_test::hbar)) *
                                 form;
    EXPECT_NEAR(sq3::mod_scattering::screening_weight(b, 7, 7, q), 1.0 / (eps * eps), 1e-12);
    mv::nzpointmax = 0;
}

TEST_F(CarrierEnsemble, AveragesSortCarriersIntoTheirGroups) {
    ce::ensemble s(2);
    s.reset(s.melectron);
    at1(s.main.valley, 1) = 1;
    at1(s.main.kx, 1) = 1.0;
    at1(s.main.x, 1) = 5.0;
    at1(s.main.energy, 1) = 0.1;
    at1(s.main.kx, 2) = 2.0;
    at1(s.main.x, 2) = 3.0;
    at1(s.main.energy, 2) = 0.2;
    t.alpha(1) = 0.5;
    mo::averages a;
    sq3::mod_input_scaling::l0 = 1e-9;
    mo::outputmc(s, b, a, 5, 2.0, 300.0);
    EXPECT_EQ(a.number_of_averages, 1);
    EXPECT_EQ(a.valleys.weight, 1.0);
    EXPECT_DOUBLE_EQ(a.valleys.velocity_x, -1.0069 / 1.1);
    EXPECT_EQ(a.band[0].weight, 1.0);
    for (int v = 2; v <= 6; ++v)
        EXPECT_EQ(at1(a.band, v).weight, 0.0) << v;
    EXPECT_EQ(a.gas.weight, 1.0);
    EXPECT_DOUBLE_EQ(a.subband[0].velocity_x, -1.0069 * 2.0);
    EXPECT_DOUBLE_EQ(a.subband[0].energy, 0.2);
    // Only the subband carrier's position counts, over both carriers.
    const double x = 3e-9, var = x * x / 2.0 - (x / 2.0) * (x / 2.0);
    EXPECT_NEAR(a.diffusion_sum, 0.5 * var / 5.0 / 2.0, 1e-30);
}

TEST_F(CarrierEnsemble, ResultFilesGetOneLinePerFieldValue) {
    const std::string directory = dir.string() + "/";
    {
        std::ofstream old(dir / "mobility10.dat");
        old << "from an earlier run\n";
    }
    mo::averages none;
    mo::write_outputmc(none, {1e5, 0.0}, 300.0, 2, directory);
    mo::averages a;
    a.number_of_averages = 2;
    a.gas = {4.0, 0.4, 8.0, 0.0};
    a.subband[0] = {4.0, 0.4, 8.0, 0.0};
    a.diffusion_sum = 1e-18;
    mo::write_outputmc(a, {2e5, 0.0}, 300.0, 2, directory);
    const auto m10 = file_lines("mobility10.dat");
    ASSERT_EQ(m10.size(), 2u);
    const auto density = file_lines("subband_density.dat");
    ASSERT_EQ(density.size(), 2u);
    // Without a sample the densities are not a number.
    EXPECT_EQ(density[0].find("NaN") != std::string::npos || density[0].find("nan") != std::string::npos,
              true)
        << density[0];
    EXPECT_EQ(density[1], "    0.200000E+01    0.200000E+01    0.000000E+00");
    const double mu_d = mc_test::q * 0.5e-18 / (mc_test::kb * 300.0) / 1e-15 * 1e4;
    EXPECT_EQ(m10[1], "    0.200000E+01    0.200000E+07    0.100000E+00    0.100000E+04  " +
                          sq3::fortran_format::format_e(mu_d, 14, 6));
    EXPECT_EQ(file_lines("subband_energy.dat")[1], "    0.200000E+01    0.100000E+00    0.000000E+00");
    EXPECT_EQ(file_lines("mobility11.dat").size(), 2u);
    EXPECT_EQ(file_lines("subband_velocity_x.dat")[1], "    0.200000E+01    0.200000E+07    0.000000E+00");
}

namespace {

// A bulk band v whose whole rate g in every row belongs to mechanism m.
void only_mechanism(sq3::mod_montecarlo::montecarlo_call& c, int v, int m, double g) {
    for (int r = 1; r <= 250; ++r) {
        c.total_probabilitym(1, r, v) = g;
        for (int n = m; n <= 123; ++n)
            c.relativ_probabilitym(1, v, r, n) = g;
    }
}

ce::ensemble one_listed_carrier(int band, double energy, double kx, double ky, double kz) {
    ce::ensemble s(2);
    s.reset(2);
    at1(s.main.valley, 1) = band;
    at1(s.main.energy, 1) = energy;
    at1(s.main.kx, 1) = kx;
    at1(s.main.ky, 1) = ky;
    at1(s.main.kz, 1) = kz;
    at1(s.numscatterv, 1) = 1;
    s.num_scatter_events = 1;
    return s;
}

double angle_between(double ax, double ay, double az, double bx, double by, double bz) {
    const double dot = ax * bx + ay * by + az * bz;
    return std::acos(std::clamp(
        dot / std::sqrt((ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz)), -1.0, 1.0));
}

} // namespace

TEST_F(CarrierEnsemble, BulkIsotropicEventsAndTheEndOfTheTable) {
    // Acoustic phonons (32): elastic, |k'| on the energy shell, cos theta =
    // 1 - 1.999999 r2 against the crystal z axis.
    only_mechanism(c, 2, 32, 1e-3);
    t.final_state_valley(2, 32) = 3;
    t.valley_separation(2, 3) = 0.01;
    auto s = one_listed_carrier(2, 0.05, 0.5, 0.0, 0.0);
    mr::inirand(seed);
    sq3::mod_scattering::scattering(s, b);
    EXPECT_EQ(draws_taken(mr::drandom()), 3);
    mr::inirand(seed);
    mr::drandom();
    const double r2 = mr::drandom();
    const double kp = std::sqrt(0.04 / 0.0331);
    EXPECT_EQ(at1(s.trial.valley, 1), 3);
    EXPECT_DOUBLE_EQ(at1(s.trial.energy, 1), 0.04);
    EXPECT_NEAR(std::hypot(at1(s.trial.kx, 1), at1(s.trial.ky, 1), at1(s.trial.kz, 1)), kp, 1e-12);
    EXPECT_NEAR(at1(s.trial.kz, 1), kp * (1.0 - 1.9999990463256836 * r2), 1e-12);

    // r Gamma at the total of mechanism 43: nothing happens.
    for (int r = 1; r <= 250; ++r)
        for (int n = 1; n <= 123; ++n)
            c.relativ_probabilitym(1, 2, r, n) = 0.0;
    auto u = one_listed_carrier(2, 0.05, 0.5, 0.0, 0.0);
    sq3::mod_scattering::scattering(u, b);
    EXPECT_EQ(at1(u.trial.valley, 1), 2);
    EXPECT_EQ(at1(u.trial.energy, 1), 0.05);
    EXPECT_EQ(at1(u.trial.kx, 1), 0.5);

    // Electron-hole scattering (41): the wave vector stays, the energy is
    // that of the final band there (parabolic limit), two draws of its own.
    only_mechanism(c, 2, 41, 1e-3);
    t.final_state_valley(2, 41) = 5;
    t.momentum_to_energy(5) = 0.01;
    auto w = one_listed_carrier(2, 0.05, 0.5, 1.0, 2.0);
    mr::inirand(seed);
    sq3::mod_scattering::scattering(w, b);
    EXPECT_EQ(draws_taken(mr::drandom()), 5);
    EXPECT_EQ(at1(w.trial.valley, 1), 5);
    EXPECT_DOUBLE_EQ(at1(w.trial.energy, 1), 0.01 * 5.25);
    EXPECT_EQ(at1(w.trial.kz, 1), 2.0);
}

TEST_F(CarrierEnsemble, PolarEmissionOfHolesFloorsTheEnergyOrTurnsBySmallAngle) {
    only_mechanism(c, 4, 1, 1e-3);
    t.final_state_valley(4, 1) = 5;
    t.valley_separation(4, 5) = 0.01;
    t.en_po = 0.036;
    // Below the phonon energy the final energy is 1e-5 eV, unless the angle
    // fails the hole overlap test: then |k| and E stay, the band is the
    // mapped one, and the direction turns by acos(0.999999).
    int turned = 0, emitted = 0;
    for (int trial = 0; trial < 40; ++trial) {
        mr::inirand(seed);
        for (int skip = 0; skip < trial; ++skip)
            mr::drandom();
        auto s = one_listed_carrier(4, 0.03, 1.0, 2.0, 2.0);
        sq3::mod_scattering::scattering(s, b);
        const double kx = at1(s.trial.kx, 1), ky = at1(s.trial.ky, 1), kz = at1(s.trial.kz, 1);
        EXPECT_EQ(at1(s.trial.valley, 1), 5);
        if (at1(s.trial.energy, 1) == 0.03) {
            ++turned;
            EXPECT_NEAR(std::hypot(kx, ky, kz), 3.0, 1e-12);
            EXPECT_NEAR(angle_between(1.0, 2.0, 2.0, kx, ky, kz), std::acos(0.999999), 1e-6);
        } else {
            ++emitted;
            EXPECT_EQ(at1(s.trial.energy, 1), 1e-5);
            EXPECT_NEAR(std::hypot(kx, ky, kz), std::sqrt(1e-5 / 0.0331), 1e-12);
        }
    }
    EXPECT_GT(turned, 0);
    EXPECT_GT(emitted, 0);
}

TEST_F(CarrierEnsemble, ImpactIonisationCreatesTwoCarriersThatJoinTheEnsemble) {
    only_mechanism(c, 1, 35, 1e-3);
    t.final_state_valley(1, 35) = 1;
    t.impact_final_state(1, 35) = 2;
    t.egap = 1.5;
    for (int r = 1; r <= 250; ++r)
        for (int v : {2, 4})
            c.supremum_probabilitym(1, r, v) = 5e-3;
    auto s = one_listed_carrier(1, 3.0, 1.0, 0.0, 0.0);
    at1(s.main.weight, 1) = 0.5;
    at1(s.trial.x, 1) = 7.0;
    at1(s.time_leftv, 1) = 1.25;
    s.num_moving_particles = 1;
    at1(s.moving_particlesv, 1) = 2;
    s.iter = 3;
    s.first_averaged_step = 2;
    sq3::out::capture capture;
    mr::inirand(seed);
    sq3::mod_scattering::scattering(s, b);
    EXPECT_EQ(draws_taken(mr::drandom()), 3 + 4 + 2 + 2);
    EXPECT_NE(capture.str().find("impact"), std::string::npos);
    ASSERT_EQ(s.created, 2);
    EXPECT_EQ(s.melectron, 4);
    EXPECT_EQ(s.num_moving_particles, 3);
    EXPECT_EQ(at1(s.moving_particlesv, 2), 3);
    EXPECT_EQ(at1(s.moving_particlesv, 3), 4);
    EXPECT_EQ(at1(s.trial.valley, 3), 2);
    EXPECT_EQ(at1(s.trial.valley, 4), 4);
    // The energy above the threshold is shared among the three carriers.
    EXPECT_NEAR(at1(s.trial.energy, 1) + at1(s.trial.energy, 3) + at1(s.trial.energy, 4), 1.5, 1e-12);
    for (int i : {3, 4}) {
        EXPECT_EQ(at1(s.trial.x, i), 7.0);
        EXPECT_EQ(at1(s.main.weight, i), 0.5);
        EXPECT_EQ(at1(s.time_leftv, i), 1.25);
        EXPECT_EQ(at1(s.variable_gammav, i), 5e-3);
    }
    EXPECT_EQ(s.impact_weight_sum, 0.5);
    EXPECT_EQ(at1(s.ionization_counters, 1), 0.5);
    // The grown ensemble carries the new carriers through the end of the step.
    ce::densitymc(s);
    EXPECT_EQ(at1(s.main.valley, 4), 4);
}

TEST_F(CarrierEnsemble, FlightWarningsClampTheRowAndResetRunawayPositions) {
    // Only row 250 has a rate: a carrier mapped beyond it flies at that row.
    c.supremum_probabilitym(1, 250, 7) = 1e-12;
    for (int n = 1; n <= 20000; ++n)
        c.energy_maskv(n) = 300;
    ce::ensemble s(2);
    s.reset(2);
    at1(s.main.x, 1) = 2e50;
    at1(s.main.x, 2) = -2e50;
    at1(s.main.y, 2) = 3e50;
    sq3::out::capture capture;
    ff::free_flight(s, b, 2, false, 2.0, {0.0, 0.0});
    const std::string out = capture.str();
    EXPECT_EQ(at1(s.variable_gammav, 1), 1e-12);
    for (const char* line : {"particle_energyV > DOS_EnergyMaximum !!!!", "increase DOS_EnergyMaximum !!!",
                             "xfin > 1d50 in free_flight. FreeFlightRestL =", "yfin > 1d50 in free_flight."})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(at1(s.trial.x, 1), 0.0);
    EXPECT_EQ(at1(s.trial.x, 2), -2e50);
    EXPECT_EQ(at1(s.trial.y, 2), 0.0);
}
