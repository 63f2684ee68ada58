// End-to-end run of the solar-cell light generation on the shipped example
// "solar_cell_si_1d.in": a 100 micrometre silicon slab under a flat spectrum
// of 1 W/(m^2 nm), absorbing 1e4 cm^-1 up to 1107 nm and nothing from 1108 nm.
// All light above the gap is absorbed (exp(-100) remains), so the quantum
// efficiencies are 1 there and the photocurrent is the closed form of the
// photon flux above the gap.
#include "sq3_run_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::numbers_of;

class solar_cell : public sq3_run_fixture {
  protected:
    solar_cell() : sq3_run_fixture("sq3_solar_") {}

    test_support::run_result run_example() {
        const fs::path examples = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3";
        for (const char* name : {"solar_flat_spectrum.dat", "si_absorption_step.dat"})
            test_support::write_file(dir / name, read_file(examples / name));
        return run(read_file(examples / "solar_cell_si_1d.in"));
    }

    // The rows of numbers of an optics file, without its header.
    std::vector<std::vector<double>> rows(const std::string& name) const {
        std::vector<std::vector<double>> r;
        const auto lines = lines_of(read_file(dir / "output" / "optics" / name));
        for (std::size_t k = 1; k < lines.size(); ++k)
            if (auto v = numbers_of(lines[k]); !v.empty()) r.push_back(v);
        return r;
    }
};

TEST_F(solar_cell, LightGenerationQuantumEfficiencyAndResponse) {
    const auto r = run_example();
    ASSERT_EQ(r.status, 0) << r.out;

    const auto qe = rows("QuantumEfficiency_sun0001.dat");
    ASSERT_EQ(qe.size(), 901u);
    for (const auto& row : qe) {
        ASSERT_EQ(row.size(), 3u);
        const double expected = row[0] < 1107.5 ? 1.0 : 0.0;
        EXPECT_NEAR(row[1], expected, 1e-4) << row[0]; // external
        EXPECT_NEAR(row[2], expected, 1e-4) << row[0]; // internal: nothing reflected or transmitted
    }

    // q * integral of the depth-integrated generation over the wavelengths.
    const double q = 1.602176634e-19, h = 6.62607015e-34, c = 299792458.0;
    const auto g = rows("GenerationRate_Wavelength_sun0001.dat");
    ASSERT_EQ(g.size(), 901u);
    double current = 0.0;
    for (std::size_t k = 0; k + 1 < g.size(); ++k)
        current += (g[k + 1][0] - g[k][0]) * (g[k][1] + g[k + 1][1]) / 2.0;
    current *= 1e18 * q;
    EXPECT_NEAR(current, 458.35, 0.003 * 458.35);
    double at_gap = NAN;
    for (const auto& row : rows("PhotoCurrent_BandGap_eV_sun0001.dat"))
        if (std::abs(row[0] - 1.12) < 1e-6) at_gap = row[1];
    EXPECT_LT(std::abs(current - at_gap), 0.003 * at_gap);
    // The closed form of the photon flux above the gap: q (l_g^2 - l_1^2) 1e9 / (2 h c).
    const double lambda_g = h * c / (1.12 * q) * 1e9;
    EXPECT_NEAR(q * (lambda_g * lambda_g - 300.0 * 300.0) * 1e-18 * 1e9 / (2.0 * h * c), 457.90, 0.01);

    // Spectral response q lambda / (h c) where the quantum efficiency is 1.
    for (const auto& row : rows("SpectralResponse_sun0001.dat"))
        if (row[0] == 800.0) {
            EXPECT_NEAR(row[1], q * 800e-9 / (h * c), 2e-6);
            EXPECT_NEAR(row[2], q * 800e-9 / (h * c), 2e-6);
        }

    // The depth profile decays as exp(-alpha z) over the first micrometres;
    // its first point lies at the illuminated surface.
    const auto light = rows("GenerationRateLight_sun0001.dat");
    ASSERT_EQ(light.size(), 1000u);
    EXPECT_EQ(light[0][0], 0.0);
    EXPECT_NEAR(light[10][1] / light[0][1], std::exp(-1.0), 1e-4); // 1 micrometre = 1/alpha
    for (const char* name : {"GenerationRateLight_AVS_sun0001.fld", "GenerationRateLight_AVS_eV_sun0001.fld"})
        EXPECT_TRUE(fs::exists(dir / "output" / "optics" / name)) << name;

    // After the run: the solar-cell results, with the fill factor's division
    // message as no bias step recorded a current.
    EXPECT_TRUE(has_line(r.out, " Solar cell results"));
    EXPECT_TRUE(contains(r.out, " = 0.  ==> Division by zero!!!"));
}

} // namespace
