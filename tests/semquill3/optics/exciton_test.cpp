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

// The averaged potential of one electron and one hole point in one plane is
// the screened Coulomb law -e/(4 pi eps0 eps rho); on unequal envelopes the
// grouped sum equals the plain sum over point pairs; a coincident pair at
// rho = 0 is left out.
TEST_F(Exciton, AveragedCoulombPotential) {
    const std::array<double, 3> eps{12.9, 12.9, 11.0};
    const auto point = ex::make_well_envelopes({2e-9}, {1e-9}, {1e9}, {1e9}, {1e9}, {1e9});
    std::array<double, 2> positions{};
    double v = 0;
    for (double rho : {0.5e-9, 3e-9, 40e-9}) {
        ex::getcoulombpotential(rho, eps, point, positions, v);
        EXPECT_NEAR(v / (-e_charge / (12.566370614359172 * eps0 * 12.9 * rho)), 1.0, 1e-12) << rho;
    }
    EXPECT_EQ(positions, (std::array<double, 2>{2e-9, 2e-9}));
    ex::getcoulombpotential(0.0, eps, point, positions, v);
    EXPECT_EQ(v, 0.0);

    const int n = 41;
    std::vector<double> z(n), h(n), we(n), wh(n);
    for (int i = 0; i < n; ++i) {
        z[i] = 0.5e-9 * i;
        h[i] = i == 0 || i == n - 1 ? 0.25e-9 : 0.5e-9;
        we[i] = std::exp(-std::pow((i - 20) / 8.0, 2)) * 1e8;
        wh[i] = std::exp(-std::pow((i - 18) / 5.0, 2)) * (1 + 0.1 * std::sin(i)) * 1e8;
    }
    const auto well = ex::make_well_envelopes(z, h, we, wh, we, wh);
    for (double rho : {0.0, 1e-9, 7e-9}) {
        ex::getcoulombpotential(rho, eps, well, positions, v);
        double plain = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double dz = std::abs(z[i] - z[j]);
                if (dz == 0 && rho == 0) continue;
                plain += h[i] * h[j] * we[i] * wh[j] / std::hypot(rho * eps[0], dz * eps[2]);
            }
        plain *= -e_charge / (12.566370614359172 * eps0);
        EXPECT_NEAR(v / plain, 1.0, 1e-12) << rho;
    }
    sq3::out::capture log;
    EXPECT_THROW(ex::getcoulombpotential(1e-9, {12.9, 13.0, 12.9}, well, positions, v), sq3::stop_exception);
    EXPECT_NE(log.str().find("Error GetCoulombPotential: epsilon(1) /= epsilon(2)"), std::string::npos);
}

// The second method on two points 1 nm apart, against the same sums written
// out: the 41 x 41 grid of spacing 3 a/20 with the 21st coordinate 0, the
// kinetic density with its 1/(lambda rho) term, the plain Coulomb law per
// pair, and the moment D = dz (w_e(2) w_h(1) + w_e(1) w_h(2)) h(1).
TEST_F(Exciton, SecondMethodOnTwoPoints) {
    const std::array<double, 3> eps{12.9, 12.9, 12.9}, mu{0.056, 0.056, 0.056};
    const std::vector<double> z{0.0, 1e-9}, h{0.5e-9, 0.5e-9}, we{1.2e9, 0.8e9}, wh{0.7e9, 1.3e9};
    const auto env = ex::make_well_envelopes(z, h, we, wh, we, wh);
    const double a = 12e-9, lambda = 6e-9;
    double e = 0;
    {
        sq3::out::capture log;
        ex::calculateexcitonenergypessel(lambda, mu, eps, a, "1", env, e);
        EXPECT_NE(log.str().find(" D = "), std::string::npos);
    }
    const double d = 3 * a / 20, kin = hbar * hbar / (2 * mu[0] * m0) / e_charge;
    double num = 0, norm = 0;
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j) {
            const double x = i == 20 ? 0.0 : -3 * a + i * d, y = j == 20 ? 0.0 : -3 * a + j * d;
            const double rho = std::sqrt(x * x + y * y);
            double v = 0;
            for (int p = 0; p < 2; ++p)
                for (int q = 0; q < 2; ++q) {
                    const double r = std::hypot(rho, z[p] - z[q]);
                    if (r > 0) v += h[p] * h[q] * we[p] * wh[q] / (eps[0] * r);
                }
            v *= -e_charge / (12.566370614359172 * eps0);
            const double c = 2 / (3.141592653589793 * lambda * lambda) * std::exp(-2 * rho / lambda);
            const double t = rho > 0 ? c * kin * (1 / (lambda * lambda) - 1 / (lambda * rho)) : 0;
            num += (t + c * v) * d * d;
            norm += c * d * d;
        }
    const double moment = 1e-9 * (we[1] * wh[0] + we[0] * wh[1]) * h[0];
    EXPECT_NEAR(e / (num / (norm * moment)), 1.0, 1e-11);
    double e2 = 0;
    {
        sq3::out::capture log;
        ex::calculateexcitonenergypessel(lambda, mu, eps, a, "2", env, e2);
    }
    EXPECT_EQ(e2, e); // both returned positions are the last point

    struct bad {
        double lambda;
        std::array<double, 3> mu;
        const char* trial;
        std::vector<double> z;
        const char* message;
    };
    for (const bad& c : {bad{0.0, mu, "1", z, "Error CalculateExciton1D: Division by zero (lambda = 0)."},
                         bad{lambda, mu, "3", z, "Error CalculateExciton1D: TrialFunctionC ill-defined."},
                         bad{lambda, {0.05, 0.06, 0.05}, "1", z, "reduced_massV(1) /= reduced_massV(2)"},
                         bad{lambda, mu, "1", {0.0}, "(D = 0: the envelopes have no extent along z)."}}) {
        const auto one =
            c.z.size() == 1 ? ex::make_well_envelopes({0.0}, {1e-9}, {1e9}, {1e9}, {1e9}, {1e9}) : env;
        sq3::out::capture log;
        try {
            ex::calculateexcitonenergypessel(c.lambda, c.mu, eps, a, c.trial, one, e);
            ADD_FAILURE() << c.message;
        } catch (const sq3::stop_exception& s) {
            EXPECT_NE((log.str() + s.message()).find(c.message), std::string::npos)
                << log.str() << s.message();
        }
    }
}

} // namespace
