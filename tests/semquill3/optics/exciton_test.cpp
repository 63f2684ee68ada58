// The bulk exciton reference and the variational quantum-well energy,
// checked against the hydrogen model: a bulk exciton of Bohr radius
// a* = a_H eps/mu and energy -R* = -Ry mu/eps^2, and the strictly 2D
// exciton (electron and hole in one plane) whose trial-function minimum is
// -4 R* at lambda = a*/2.
#include "optics/exciton.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace pc = sq3::mod_physical_constants;
namespace ex = sq3::exciton;

// CODATA 2018, as the shipped database gives them.
constexpr double e_charge = 1.602176634e-19;
constexpr double m0 = 9.1093837015e-31;
constexpr double hbar = 6.62607015e-34 / 6.283185307179586;
constexpr double eps0 = 8.8541878128e-12;

class Exciton : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::electron_charge = e_charge;
        pc::electron_mass = m0;
        pc::reduced_planck_constant = hbar;
        pc::vacuum_permeability = eps0;
        pc::bohr_radius = hbar * hbar * 12.566370614359172 * eps0 / (m0 * e_charge * e_charge);
        pc::hydrogen_ionization_energy_ev =
            m0 * std::pow(e_charge, 3) / (315.82734083485946 * eps0 * eps0 * hbar * hbar);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(Exciton, ZincblendeBulkIsTheScaledHydrogenAtom) {
    const auto b = ex::calculatebulkexcitonzincblende({12.9, 12.9, 12.9}, {0.058, 0.058, 0.058});
    for (double a : b.radius)
        EXPECT_NEAR(a * 1e9, 11.7696, 1e-4);    // 0.0529177 nm x 12.9 / 0.058
    EXPECT_NEAR(b.energy * 1e3, -4.7421, 1e-4); // 13.6057 eV x 0.058 / 12.9^2
}

// Isotropic input takes the arcsin branch with omega = 1; its best alpha is
// 0 (gamma = 1) and gives back the hydrogen model.
TEST_F(Exciton, WurtziteScanOfIsotropicInputGivesTheHydrogenModel) {
    const auto dir = std::filesystem::temp_directory_path() / "sq3_exciton_wz";
    std::filesystem::create_directories(dir);
    const std::array<double, 3> eps{12.9, 12.9, 12.9}, mu{0.058, 0.058, 0.058};
    const auto wz = ex::calculatebulkexcitonwurtzite(eps, mu, dir.string() + "/");
    const auto zb = ex::calculatebulkexcitonzincblende(eps, mu);
    EXPECT_NEAR(wz.energy / zb.energy, 1.0, 1e-6);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(wz.radius[i] / zb.radius[0], 1.0, 1e-6);

    std::ifstream f(dir / "exciton_wurtzite_test.dat");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(f, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines[0],
              " alpha      EnergyBulkExciton[meV]   BohrRadius_t[nm]   BohrRadius_l[nm]   gamma    omega");
    // alpha = 0 is line 10 000 of the table: gamma 1, omega 1.
    EXPECT_EQ(lines[10000],
              "  0.000000E+000 -0.474208E+001  0.117696E+002  0.117696E+002  0.100000E+001  0.100000E+001");
    std::filesystem::remove_all(dir);
}

TEST_F(Exciton, WurtziteStopsOnUnequalInPlaneValues) {
    struct bad {
        std::array<double, 3> eps, mu;
        const char* message;
    };
    for (const bad& c :
         {bad{{12.9, 13.0, 12.9}, {0.05, 0.05, 0.05}, "epsilon(1) /= epsilon(2)"},
          bad{{12.9, 12.9, 12.9}, {0.05, 0.06, 0.05}, "reduced_massV(1) /= reduced_massV(2)"}}) {
        sq3::out::capture log;
        EXPECT_THROW(ex::calculatebulkexcitonwurtzite(c.eps, c.mu, "./"), sq3::stop_exception);
        EXPECT_NE(log.str().find(c.message), std::string::npos) << log.str();
        EXPECT_FALSE(std::filesystem::exists("exciton_wurtzite_test.dat"));
    }
}

// Electron and hole confined to one plane: the energy of the trial function
// at lambda = a*/2 is the 2D hydrogen ground state -4 R*.
TEST_F(Exciton, StrictlyTwoDimensionalLimitIsFourRydberg) {
    const double m = 0.067 * 0.3496503497 / (0.067 + 0.3496503497); // GaAs electron and heavy hole
    const std::array<double, 3> eps{12.9, 12.9, 12.9}, mu{m, m, m};
    const auto bulk = ex::calculatebulkexcitonzincblende(eps, mu);
    const std::vector<double> z{0.0}, h{1e-9}, w{1e9};
    const auto pairs = ex::group_orrin_pairs(z, h, w, w);
    const double e = ex::orrin_energy(pairs, bulk.radius[0] / 2, mu, eps, 1e-5);
    EXPECT_NEAR(bulk.radius[0] / 2 * 1e9, 6.0705, 1e-4);
    EXPECT_NEAR(e / (4 * bulk.energy), 1.0, 1e-3);
    EXPECT_NEAR(e * 1e3, -18.388, 0.018);
    // The minimum over lambda lies at a*/2: both neighbours are higher.
    for (double f : {0.95, 1.05})
        EXPECT_GT(ex::orrin_energy(pairs, f * bulk.radius[0] / 2, mu, eps, 1e-5), e);
}

// The grouped sum against the plain double sum over all point pairs with an
// exponential per term, on 41 points with unequal boxes and weights.
TEST_F(Exciton, GroupedPairSumEqualsThePlainDoubleSum) {
    const int n = 41;
    std::vector<double> z(n), h(n), we(n), wh(n);
    for (int i = 0; i < n; ++i) {
        z[i] = 0.5e-9 * i;
        h[i] = i == 0 || i == n - 1 ? 0.25e-9 : 0.5e-9;
        const double x = (i - 20) / 8.0;
        we[i] = std::exp(-x * x);
        wh[i] = std::exp(-x * x / 0.5) * (1 + 0.1 * std::sin(i));
    }
    const std::array<double, 3> eps{12.9, 12.9, 11.0}, mu{0.05, 0.05, 0.05};
    const double r = 1e-4, lambda = 8e-9;
    const double got = ex::orrin_energy(ex::group_orrin_pairs(z, h, we, wh), lambda, mu, eps, r);

    const double kinetic = hbar * hbar / (2 * mu[0] * m0) / e_charge / (lambda * lambda);
    const double k = -e_charge * e_charge / (12.566370614359172 * eps0);
    const long points = static_cast<long>(1.0 / r);
    const double step = r * 15 * lambda;
    double coulomb = 0.0;
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l) {
            double sum = 0.0;
            const double dz = std::abs(z[j] - z[l]);
            for (long s = 1; s <= points; ++s) {
                const double rho = s * step;
                sum += std::exp(-2 * rho / lambda) * rho /
                       std::sqrt(std::pow(eps[0] * rho, 2) + std::pow(eps[2] * dz, 2));
            }
            coulomb += (k / e_charge) * (4 / (lambda * lambda)) * sum * step * h[j] * h[l] * we[j] * wh[l];
        }
    EXPECT_NEAR(got / (kinetic + coulomb), 1.0, 1e-10);
}

} // namespace
