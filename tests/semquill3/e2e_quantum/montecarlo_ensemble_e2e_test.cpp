// The Monte Carlo carrier ensemble end to end on the hole gas of the
// GaAs/AlGaAs well with acoustic phonon scattering alone. That subband rate
// is elastic, isotropic and independent of the energy (Gamma = 1.593751e12
// 1/s for 1.15 m0, 300 K, rho 5317 kg/m^3, u 5240 m/s, Xi 7 eV), so the
// drift mobility is the Drude value e / (1.15 m0 Gamma) = 959.6 cm^2/Vs.
#include "sq3_golden.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

class MonteCarloEnsembleRun : public sq3_run_fixture {
  protected:
    MonteCarloEnsembleRun() : sq3_run_fixture("e2e_mc_ensemble_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "mc_holes_gaas_qw_1d.in");
    }
    std::string result(const std::string& name) const {
        return read_file(dir / "output" / "MonteCarlo" / name);
    }
};

} // namespace

// 1000 carriers averaged over steps 1000 to 2000 (2 to 4 ps): over eight
// repetitions of this run the lines spread by 3.3% about their mean, and the
// start from rest (relaxation time 627 fs) lowers the mean by about 1.3%; 10%
// holds three spreads and that offset. The fixed seed repeats the run bit for
// bit.
TEST_F(MonteCarloEnsembleRun, DriftMobilityIsTheDrudeValueAndRepeats) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string first = result("mobility10.dat");
    const auto lines = lines_of(first);
    ASSERT_EQ(lines.size(), 1u);
    const auto v = numbers_of(lines[0]);
    ASSERT_EQ(v.size(), 5u) << lines[0];
    EXPECT_EQ(v[0], 1.0);
    const double drude = 1.602176634e-19 / (1.15 * 9.1093837015e-31 * 1.593751e12) * 1e4;
    EXPECT_NEAR(v[3], drude, 0.10 * drude) << lines[0];
    // The velocity column in cm/s is the mobility times 1 kV/cm.
    EXPECT_NEAR(v[1], v[3] * 1e3, 1e-5 * v[1]);

    const auto again = run(example());
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(result("mobility10.dat"), first);
}

// Two field values give two lines per file, the second at the field after
// one sweep step. Without an averaging step the subband densities and the
// diffusion mobility would not be numbers: such a run is refused before it
// starts.
TEST_F(MonteCarloEnsembleRun, FieldSweepAndRunsWithoutSamples) {
    std::string input = replaced(example(), "number-of-electric-field-steps           = 1",
                                 "number-of-electric-field-steps           = 2");
    input = replaced(input, "electric-field-step                      = 0d0",
                     "electric-field-step                      = 1d5");
    input = replaced(input, "number-of-timesteps                      = 2000",
                     "number-of-timesteps                      = 200");
    const auto unsampled = run(input);
    EXPECT_EQ(unsampled.status, 1) << unsampled.out;
    EXPECT_TRUE(
        has_line(unsampled.out, " No time step is averaged: the averages start after time step         1000"))
        << unsampled.out;
    EXPECT_FALSE(fs::exists(dir / "output" / "MonteCarlo" / "mobility10.dat"));

    input = replaced(input, "start-averaging-after-timesteps          = 1000",
                     "start-averaging-after-timesteps          = 100");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"mobility10.dat", "mobility11.dat", "subband_energy.dat",
                             "subband_velocity_x.dat", "subband_density.dat"}) {
        const auto lines = lines_of(result(name));
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(numbers_of(lines[0])[0], 1.0) << name;
        EXPECT_EQ(numbers_of(lines[1])[0], 2.0) << name;
    }
}
