// Runs the built program on the self-consistent NEGF-Poisson example (4 nm
// of GaAs with 1e18 donors per cm^3, 0 V, 300 K, ballistic) and on the two
// NEGF examples with the gain and correlation outputs switched on.
//
// The doped device is neutral where the density of the energy quadrature
// equals the doping: 42.455 mV. The bulk estimate N_c F_1/2(eta) = N
// (eta = 1.6199, 41.878 mV) is computed here independently; the quadrature
// of the cubic grids up to 12 kT misses about 1.5 % of the density, so the
// self-consistent potential lies a little above it.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

constexpr double kb = 1.380649e-23;
constexpr double charge = 1.602176634e-19;
constexpr double hbar = 1.054571817e-34;
constexpr double m0 = 9.1093837015e-31;
constexpr double pi = 3.141592653589793;

// F_1/2(eta) = 2 / sqrt(pi) int_0^inf sqrt(x) / (1 + exp(x - eta)) dx, by
// the midpoint rule on x = t^2 (integrand 2 t^2 / (1 + exp(t^2 - eta))).
double fermi_half(double eta) {
    const int n = 200000;
    const double top = std::sqrt(eta + 60.0);
    const double h = top / n;
    double s = 0.0;
    for (int k = 0; k < n; ++k) {
        const double t = (k + 0.5) * h;
        s += 2.0 * t * t / (1.0 + std::exp(t * t - eta));
    }
    return 2.0 / std::sqrt(pi) * s * h;
}

// The potential (V) at which the bulk GaAs conduction band (m = 0.067) holds
// n = 1e24 / m^3 at 300 K with the Fermi level at 0 eV.
double bulk_potential() {
    const double kt = kb * 300.0;
    const double nc = 2.0 * std::pow(0.067 * m0 * kt / (2.0 * pi * hbar * hbar), 1.5);
    double lo = 0.0, hi = 5.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (nc * fermi_half(mid) < 1e24 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi) * kt / charge;
}

std::vector<std::vector<double>> table(const fs::path& p, std::size_t skip = 0) {
    std::vector<std::vector<double>> rows;
    const auto lines = lines_of(read_file(p));
    for (std::size_t i = skip; i < lines.size(); ++i)
        rows.push_back(numbers_of(lines[i]));
    return rows;
}

class NegfPoisson : public sq3_run_fixture {
  protected:
    NegfPoisson() : sq3_run_fixture("e2e_negf_poisson_") {}
    static std::string example(const char* name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    fs::path negf() const { return dir / "output" / "NEGF_data"; }
};

} // namespace

TEST_F(NegfPoisson, DopedDeviceConvergesToTheNeutralPotential) {
    const auto r = run(example("negf_poisson_flat_1d.in"));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    EXPECT_TRUE(has_line(r.out, " Using Poisson-damping-1       =     0.000000.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Poisson-slope-damping not used."));
    EXPECT_TRUE(test_support::has_words(r.out, "get_density: outer_convL = T")) << r.out;

    const auto potential = table(negf() / "potential_electrostatic_ind000.dat");
    ASSERT_EQ(potential.size(), 20u);
    double lo = 1.0, hi = -1.0;
    for (const auto& row : potential) {
        ASSERT_EQ(row.size(), 2u);
        lo = std::min(lo, row[1]);
        hi = std::max(hi, row[1]);
    }
    EXPECT_LE(hi - lo, 1e-6);
    EXPECT_NEAR(potential[0][1], 42.455e-3, 0.1e-3);
    const double bulk = bulk_potential();
    EXPECT_NEAR(bulk, 41.878e-3, 0.01e-3);
    EXPECT_GT(potential[0][1] - bulk, 0.0);
    EXPECT_LT(potential[0][1] - bulk, 1e-3);

    const auto density = table(negf() / "density_ind000.dat", 1);
    ASSERT_EQ(density.size(), 20u);
    for (const auto& row : density)
        EXPECT_NEAR(row[1], 1.0, 1e-3);

    // One slope row per Poisson solve, each 0 at zero bias.
    const auto slope = table(negf() / "contact" / "poisson_slope_ind000.dat", 1);
    const auto out = lines_of(r.out);
    EXPECT_EQ(
        static_cast<std::ptrdiff_t>(slope.size()),
        std::count(out.begin(), out.end(), "  Solving Poisson equation for new electrostatic potential."));
    EXPECT_GE(slope.size(), 2u);
    for (const auto& row : slope)
        EXPECT_EQ(row[1], 0.0);
}

// The closed ballistic chain: eigenvalues 2 t (1 - cos(n pi / 21)) of the
// flat band edge at zero potential, and the correlation files.
TEST_F(NegfPoisson, CorrelationOutputOfTheBallisticChain) {
    const auto r =
        run(test_support::replaced(example("negf_ballistic_flat_4nm.in"), " solve-Poisson-equation = no\n",
                                   " solve-Poisson-equation = no\n output-correlation-functions = yes\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto values = table(negf() / "schroedinger" / "eigenvalue.dat");
    ASSERT_EQ(values.size(), 1u);
    ASSERT_EQ(values[0].size(), 20u);
    const double stated[] = {0.317570, 1.26319, 2.81572};
    for (int n = 0; n < 3; ++n)
        EXPECT_NEAR(values[0][static_cast<std::size_t>(n)], stated[n], 1e-5) << n + 1;
    for (const char* f : {"cor/correlation001.dat", "cor2/correlation008.dat", "wav/retardedself001.dat",
                          "schroedinger/cor/total_correlation.dat", "schroedinger/wav2/total_retarded.dat",
                          "schroedinger/eigenvector020.dat", "green.dat"})
        EXPECT_TRUE(fs::is_regular_file(negf() / f)) << f;
    EXPECT_EQ(table(negf() / "cor" / "correlation001.dat").size(), 20u);
}

// The gain of the self-consistent device on small grids above the plasma
// energy: one table row per photon energy and the progress lines in order.
TEST_F(NegfPoisson, GainAfterTheSelfConsistentLoop) {
    std::string input = example("negf_poisson_flat_1d.in");
    input = test_support::replaced(input, " grid_points_in_Ez      = 40\n", " grid_points_in_Ez      = 8\n");
    input = test_support::replaced(input, " grid_points_in_E       = 100\n", " grid_points_in_E       = 8\n");
    input = test_support::replaced(input, " Poisson-Newton-method  = Newton-3\n",
                                   " Poisson-Newton-method  = Newton-3\n gain                   = yes\n"
                                   " min_photon             = 0.2d0\n max_photon             = 0.3d0\n"
                                   " photon_number          = 5\n");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> progress;
    for (const auto& l : lines_of(r.out))
        if (l.rfind(" finished gain: ", 0) == 0) progress.push_back(l);
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[0], " finished gain:            1  of            5  at   0.200000003 [eV]");
    EXPECT_EQ(progress[4], " finished gain:            5  of            5  at   0.300000012 [eV]");
    const auto gain = table(negf() / "gain_Re_ind000.dat");
    ASSERT_EQ(gain.size(), 5u);
    for (const auto& row : gain)
        EXPECT_EQ(row.size(), 18u);
    // h c / e / Eph from the shortest wavelength on.
    const auto wl = table(negf() / "gain_integrated_wavelength_ind000.dat", 1);
    ASSERT_EQ(wl.size(), 5u);
    EXPECT_NEAR(wl[0][0], 1.239842 / 0.3, 1e-5);
    EXPECT_NEAR(wl[4][0], 1.239842 / 0.2, 1e-5);
}
