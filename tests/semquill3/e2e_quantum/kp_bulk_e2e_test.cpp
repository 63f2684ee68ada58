// Runs the built program on the 8-band k.p example of the GaAs/Al(0.3)Ga(0.7)As
// well and on variants of it: the k.p parameters in use at every point and
// the bulk bands at a position, checked against the database (band edges at
// 300 K, Kane energy from the Gamma mass) and against the conduction-band mass
// that the bands give near the zone centre.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

constexpr double hbar2_2m0 = 3.80998212; // eV Angstrom^2

class KpBulkExample : public sq3_run_fixture {
  protected:
    KpBulkExample() : sq3_run_fixture("e2e_kp_bulk_") {}

    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "kp_bulk_gaas_algaas_1d.in");
    }
    // Runs the input and returns the data rows of the bulk k.p file of the user's direction.
    std::vector<std::vector<double>> bulk_rows(const std::string& input) {
        const auto r = run(input);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const auto l = lines_of(read_file(dir / "output" / "kp" / "bulk_8x8kp_dispersion_000_kxkykz.dat"));
        std::vector<std::vector<double>> rows;
        for (std::size_t n = 1; n < l.size(); ++n)
            rows.push_back(numbers_of(l[n]));
        return rows;
    }
    // The line of the report file whose coordinate is x (nm).
    std::vector<double> report_line(const std::string& name, double x) const {
        for (const auto& l : lines_of(read_file(dir / "output" / "material_parameters" / name))) {
            const auto v = numbers_of(l);
            if (!v.empty() && std::abs(v[0] - x) < 1e-9) return v;
        }
        ADD_FAILURE() << "no line at " << x << " in " << name;
        return {};
    }
    // Six significant digits as printed.
    static void expect_printed(double got, double want) {
        EXPECT_NEAR(got, want, 6e-7 * std::abs(want) + 1e-12);
    }
    static void expect_edges(const std::vector<double>& row, double c, double v, double so) {
        ASSERT_EQ(row.size(), 9u);
        for (int b : {1, 2})
            expect_printed(row[static_cast<std::size_t>(b)], c);
        for (int b : {3, 4, 5, 6})
            expect_printed(row[static_cast<std::size_t>(b)], v);
        for (int b : {7, 8})
            expect_printed(row[static_cast<std::size_t>(b)], so);
    }
};

} // namespace

TEST_F(KpBulkExample, ZoneCentreGivesTheDatabaseEdgesAndTheRowNearItTheGammaMass) {
    const auto rows = bulk_rows(example());
    ASSERT_EQ(rows.size(), 11u);
    // GaAs at 300 K: E_c = 0.719 - 5.405e-4 300^2 / 504, E_VBM = -0.9136666667 + 0.341 / 3.
    expect_edges(rows[0], 0.622482, -0.8, -1.141);
    // The row at 0.1 1/nm, k = 0.01 1/Angstrom: the database mass with S = 1, E_P = 21.173 eV.
    const auto& near = rows[10];
    EXPECT_NEAR(near[0], 0.1, 1e-12);
    const double mass = hbar2_2m0 * 0.01 * 0.01 / (near[1] - rows[0][1]);
    EXPECT_NEAR(mass, 0.0672, 1e-4);
    EXPECT_NEAR(mass / 0.067, 1.0, 0.01);

    // The parameters in use, GaAs in the well and Al(0.3)Ga(0.7)As in the barrier.
    const std::string header =
        lines_of(read_file(dir / "output" / "material_parameters" / "8x8kp_parameters1D_used.dat"))[0];
    EXPECT_EQ(header.rfind("    material_grid[nm] L'", 0), 0u) << header;
    EXPECT_TRUE(contains(header, " m_c[m0]")) << header;
    const auto gaas = report_line("8x8kp_parameters1D_used.dat", 24.875);
    const std::vector<double> expected = {-1.33522, -3.86,   1.16478, -3.86, -2.69522, 0,
                                          21.1733,  8.98165, 1.0,     0,     0.067,    1.42248};
    ASSERT_EQ(gaas.size(), 13u);
    for (std::size_t n = 0; n < expected.size(); ++n)
        expect_printed(gaas[n + 1], expected[n]);
    const auto barrier = report_line("8x8kp_parameters1D_used.dat", 10.125);
    ASSERT_EQ(barrier.size(), 13u);
    expect_printed(barrier[7], 19.1412);
    expect_printed(barrier[11], 0.0919);
    expect_printed(barrier[12], 1.84079);
    EXPECT_TRUE(fs::exists(dir / "output" / "material_parameters" / "8x8kp_Luttinger_parameters1D_used.dat"));
    EXPECT_EQ(
        lines_of(read_file(dir / "output" / "material_parameters" / "8x8kp_parameters1D_used_check.dat"))
            .size(),
        201u);
}

TEST_F(KpBulkExample, BarrierPositionAndShiftedHoles) {
    expect_edges(
        bulk_rows(replaced(example(), "grid-position         = 25d0", "grid-position         = 10d0"))[0],
        0.881788, -0.959, -1.2817);
    const auto shifted = bulk_rows(replaced(example(), " number-of-k-points    = 10",
                                            " number-of-k-points    = 10\n shift-holes-to-zero   = yes"));
    expect_edges(shifted[0], 1.42248, 0.0, -0.341); // E_c - E_VBM, six digits
}

TEST_F(KpBulkExample, DatabaseKaneEnergyGivesALighterMass) {
    // S = -2.88 and E_P = 28.8 eV as the database gives them.
    const auto rows = bulk_rows(replaced(example(), " 8x8kp-params-rescale-S-to = one\n", ""));
    expect_edges(rows[0], 0.622482, -0.8, -1.141);
    const double mass = hbar2_2m0 * 0.01 * 0.01 / (rows[10][1] - rows[0][1]);
    EXPECT_NEAR(mass, 0.0625, 1e-4);
}
