// The scattering-table generator in process: the non-uniform energy grid of
// the band slots and its checks, the windowed upper bound of the total
// rates, and the closed-form mobilities of the two-dimensional gas.
#include "MonteCarlo/mobilitydeltadoped2deg.hpp"
#include "MonteCarlo/montecarlotables.hpp"
#include "MonteCarlo/montecarlotablessilicon.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace ts = sq3::montecarlotablessilicon;
namespace mob = sq3::mobilitydeltadoped2deg;
namespace pc = sq3::mod_physical_constants;

namespace {

class MonteCarloTables : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        pc::electron_charge = -1.602176634e-19;
        pc::electron_mass = 9.1093837015e-31;
        pc::reduced_planck_constant = 1.054571817e-34;
        pc::boltzmann_constant = 1.380649e-23;
        pc::vacuum_permeability = 8.8541878128e-12;
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Runs f, which must stop; returns what it printed.
    template <class F> static std::string stopped(F&& f) {
        sq3::out::capture capture;
        EXPECT_THROW(f(), sq3::stop_exception);
        return capture.str();
    }
};

void set_ranges(ts::silicon_tables& t, double range) {
    for (int i = 1; i <= ts::num_bands_max; ++i) {
        t.energy_min(i) = 0.0;
        t.energy_max(i) = range;
    }
}

} // namespace

// The widest range that passes: a smallest step of 0.005 eV, bins of 1, 2,
// 3, 4 and 90 steps, a grid of 5000 steps (250/249 of the range), and the
// bin of every step.
TEST_F(MonteCarloTables, EnergyGridOfTheWidestRange) {
    ts::silicon_tables t;
    set_ranges(t, 24.9);
    ASSERT_NO_THROW(ts::energy_grid(t));
    for (int i : {1, 7, 46}) {
        const double d = t.energy_minstep(i);
        EXPECT_NEAR(d, 0.005, 1e-15);
        EXPECT_NEAR(t.energystep(i, 1), d, 1e-15);
        EXPECT_NEAR(t.energystep(i, 250), 5000 * d, 1e-11);
        EXPECT_NEAR(t.energystep(i, 250), 24.9 * 250 / 249, 1e-11);
        struct width_case {
            int bin, steps;
        };
        for (const width_case w : {width_case{2, 1}, {51, 2}, {101, 3}, {151, 4}, {201, 90}, {250, 90}})
            EXPECT_NEAR(t.energystep(i, w.bin) - t.energystep(i, w.bin - 1), w.steps * d, 1e-12) << w.bin;
    }
    EXPECT_TRUE(t.numminstep == 4979 || t.numminstep == 4980) << t.numminstep;

    int count_201 = 0;
    for (int n = 1; n <= 5000; ++n)
        count_201 += t.energy_maskv(n) == 201;
    EXPECT_EQ(count_201, 90);
    for (int n = 1; n <= 50; ++n)
        EXPECT_EQ(t.energy_maskv(n), n);
    EXPECT_EQ(t.energy_maskv(51), 51);
    EXPECT_EQ(t.energy_maskv(52), 51);
    EXPECT_EQ(t.energy_maskv(5000), 250);
    EXPECT_TRUE(std::is_sorted(&t.energy_maskv(1), &t.energy_maskv(1) + 5000));
    // Every step lies in the bin the mask gives it.
    for (int n : {1, 77, 1000, 2500, 4999, 5000}) {
        const int k = t.energy_maskv(n);
        const double e = (n - 0.5) * t.energy_minstep(1);
        EXPECT_LT(e, t.energystep(1, k)) << n;
        if (k > 1) {
            EXPECT_GT(e, t.energystep(1, k - 1)) << n;
        }
    }
}

// A wider range and an empty or inverted one stop, naming the slot.
TEST_F(MonteCarloTables, EnergyGridStopsOnRangesItCannotServe) {
    {
        ts::silicon_tables t;
        set_ranges(t, 25.0);
        const std::string out = stopped([&] { ts::energy_grid(t); });
        EXPECT_NE(out.find(" energy_minstep(i) > 5.d-3 in tables_silicon."), std::string::npos) << out;
    }
    for (double max : {0.0, -0.1}) {
        ts::silicon_tables t;
        set_ranges(t, 1.0);
        t.energy_max(9) = max;
        const std::string out = stopped([&] { ts::energy_grid(t); });
        EXPECT_NE(out.find("Error tables_silicon: the energy range of band slot           9 is empty:"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("DOS-Emin-Emax"), std::string::npos) << out;
    }
}

// The window of +-0.2 eV: bins 0.25 eV apart see their two neighbours only
// (clipped at both ends); a band rising less than 0.2 eV over its grid sees
// all bins; zero rates stay zero.
TEST_F(MonteCarloTables, WindowedMaximumOfTheTotalRates) {
    const int bins = 250;
    sq3::array2<double> energy({3, bins}), total({bins, 3}), supremum({bins, 3});
    for (int k = 1; k <= bins; ++k) {
        energy(1, k) = 0.25 * k;
        energy(2, k) = 0.1 * k / bins;
        energy(3, k) = 0.25 * k;
        total(k, 1) = std::fmod(37.0 * k, 101.0);
        total(k, 2) = std::fmod(37.0 * k, 101.0);
        total(k, 3) = 0.0;
    }
    sq3::montecarlotables::windowed_maximum(energy, total, supremum);
    const double all = *std::max_element(&total(1, 2), &total(1, 2) + bins);
    for (int k = 1; k <= bins; ++k) {
        const int lo = std::max(k - 1, 1), hi = std::min(k + 1, bins);
        double expected = 0.0;
        for (int n = lo; n <= hi; ++n)
            expected = std::max(expected, total(n, 1));
        EXPECT_EQ(supremum(k, 1), expected) << k;
        EXPECT_EQ(supremum(k, 2), all) << k;
        EXPECT_EQ(supremum(k, 3), 0.0) << k;
    }
}

// The Fang-Howard form factor: 1 at q = 0, (2/8 + 3/4/8 + 3/2/8) at q = b,
// towards 3 b / (8 q) for large q.
TEST_F(MonteCarloTables, FangHowardFormFactor) {
    EXPECT_EQ(mob::evaluateg(0.0, 2e8), 1.0);
    EXPECT_NEAR(mob::evaluateg(2e8, 2e8), 0.3125, 1e-15);
    EXPECT_NEAR(mob::evaluateg(2e14, 2e8) / (3.0 * 2e8 / (8.0 * 2e14)), 1.0, 1e-5);
}

// The impurity integrals with an unscreened, unshifted remote integrand
// (b -> infinity, q_s = 1/m against k_F near 1e8/m, d = 0) reduce to the integral of 1 / sqrt(1 -
// (q / 2k_F)^2) over (0, 2k_F), pi k_F. The end point left out costs
// sqrt(2 / N) of it: the error falls by sqrt(100) from 10^4 to 10^6 steps.
TEST_F(MonteCarloTables, ImpurityIntegralConvergesAtHalfOrder) {
    const double k_f = 7.9e7;
    const double exact = std::numbers::pi * k_f;
    auto error = [&](long n) {
        return std::abs(mob::impurity_integrals_2d(k_f, 1e300, 1.0, 0.0, n).remote - exact) / exact;
    };
    const double e4 = error(10000), e6 = error(1000000);
    EXPECT_NEAR(e4 / e6, 10.0, 0.5);
    EXPECT_LT(error(10000000), 3e-4);
}

// Polar optical phonons: a vanishing Bose occupation gives the rate 0 and
// the mobility 1e15 with its warning; zero mass or phonon energy stops.
TEST_F(MonteCarloTables, PolarOpticPhononEdgeCases) {
    sq3::physical_data::beta_ev_v = 1e6; // exp(35360) is beyond every double
    {
        sq3::out::capture capture;
        EXPECT_EQ(mob::polaropticphononscattering(0.067, 0.03536, 69.9), 1e15);
        const std::string out = capture.str();
        EXPECT_NE(out.find(" Setting mobility to a large value: 1e15"), std::string::npos) << out;
        EXPECT_NE(out.find("tau_tr    = infinity                    [s]"), std::string::npos) << out;
    }
    struct stop_case {
        double mass, energy;
        const char* message;
    };
    for (const stop_case c :
         {stop_case{0.0, 0.03536, "Error PolarOpticPhononScattering: effective mass is zero."},
          {0.067, 0.0, "Error PolarOpticPhononScattering: LO phonon energy is zero."}}) {
        const std::string out = stopped([&] { mob::polaropticphononscattering(c.mass, c.energy, 69.9); });
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

// Band names are exact and case-sensitive: "gamma" stops before any
// material is looked up.
TEST_F(MonteCarloTables, AlloyDisorderPotentialRejectsAnUnknownBand) {
    const std::string out = stopped([] { mob::alloydisorderscatteringpotential(1, "gamma  "); });
    EXPECT_NE(out.find(" LowestConductionBandC= gamma  \n"), std::string::npos) << out;
    EXPECT_NE(out.find(" TRIM(LowestConductionBandC)= gamma\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Error AlloyScattering: LowestConductionBandC ill-defined."), std::string::npos)
        << out;
}
