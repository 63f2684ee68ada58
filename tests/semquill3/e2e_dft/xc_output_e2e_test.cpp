// The exchange-correlation potential energies of the output step, end to
// end: the GaAs pn junction of the examples with "exchange-correlation =
// LDA" writes the three profiles, and in the p bulk each is the closed form
// of the hole density that the same step writes.
#include "column_rows.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class XcOutputRun : public sq3_run_fixture {
  protected:
    XcOutputRun() : sq3_run_fixture("e2e_dft_xc_") {}
};

// The value column of a two-column file at the row whose position is closest to x.
double value_at(const fs::path& file, double x) {
    double best = 1e300, value = 0.0;
    for (const auto& row : test_support::numeric_rows(file)) {
        if (row.size() < 2) continue;
        if (std::abs(row[0] - x) < best) {
            best = std::abs(row[0] - x);
            value = row[1];
        }
    }
    return value;
}

TEST_F(XcOutputRun, LdaProfilesOfTheHoleDensity) {
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3/pn_junction_gaas_1d.in");
    input +=
        "$numeric-control\n simulation-dimension = 1\n exchange-correlation = LDA\n$end_numeric-control\n"
        "$output-densities\n destination-directory = densities/\n holes = yes\n$end_output-densities\n";
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path bs = dir / "output/band_structure";
    for (const char* f : {"XC_potential_energy1D.dat", "XC_exchange_potential_energy1D.dat",
                          "XC_correlation_potential_energy1D.dat"})
        ASSERT_TRUE(fs::exists(bs / f)) << f;
    // The p bulk at 500 nm: the hole density (1e18 cm^-3 units) of the step.
    const double x = 500.0;
    const double p_cm3 = value_at(dir / "output/densities/density1Dhl.dat", x) * 1e18;
    const double p = p_cm3 * 1e6;
    ASSERT_NEAR(p, 1e23, 0.01e23);
    const double e = 1.602176634e-19, eps0 = 8.8541878128e-12, eps = 12.9;
    const double vx = std::cbrt(3 / M_PI) * std::cbrt(p) * e / (12.566370614359172 * eps0 * eps);
    // Perdew-Zunger, rational branch, with the hole mass 0.5.
    const double a = eps / 0.5 * 5.29177210903e-11, ha = 0.5 / (eps * eps) * 27.211386245988;
    const double rs = std::pow(4 * M_PI * p / 3, -1.0 / 3.0) / a;
    const double den = 1 + 1.0529 * std::sqrt(rs) + 0.3334 * rs;
    const double vc =
        -0.1423 * (1 + 7.0 / 6.0 * 1.0529 * std::sqrt(rs) + 4.0 / 3.0 * 0.3334 * rs) / (den * den) * ha;
    EXPECT_NEAR(rs, 9.789, 0.01);
    const double got_x = value_at(bs / "XC_exchange_potential_energy1D.dat", x);
    const double got_c = value_at(bs / "XC_correlation_potential_energy1D.dat", x);
    EXPECT_NEAR(got_x, vx, 1e-5 * vx);
    EXPECT_NEAR(got_c, -vc, 1e-5 * std::abs(vc));
    EXPECT_NEAR(got_x, 0.0051021, 2e-4 * 0.0051021);
    EXPECT_NEAR(got_c, 0.0018728, 2e-4 * 0.0018728);
    EXPECT_NEAR(value_at(bs / "XC_potential_energy1D.dat", x), got_x + got_c, 1e-6 * (got_x + got_c));
}

} // namespace
