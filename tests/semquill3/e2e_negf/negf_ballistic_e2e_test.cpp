// Runs the built program on the ballistic NEGF example (4 nm of flat GaAs,
// 0 V, 300 K): the voltage sweep's first bias point, the set-up pass with
// its cubic energy grids up to 12 kT, the coherent Hamiltonian and the
// Green's-function solve with its spectra, on to the density and the end
// of the voltage sweep.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class NegfBallistic : public sq3_run_fixture {
  protected:
    NegfBallistic() : sq3_run_fixture("e2e_negf_ballistic_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_ballistic_flat_4nm.in");
    }
};

} // namespace

TEST_F(NegfBallistic, FirstPassSolvesTheGreensFunctions) {
    const auto r = run(example());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, "  voltage sweep step no. =            0")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Get the coherent Hamiltonian...")) << r.out;
    EXPECT_TRUE(has_line(r.out, " ... coherent Hamiltonian finished.")) << r.out;

    const fs::path negf = dir / "output" / "NEGF_data";
    EXPECT_EQ(lines_of(read_file(negf / "convergence" / "minimum_conduction_band_edge_ind000.dat")),
              (std::vector<std::string>{" ConvergencyCounter  MIN(E_c)[eV]", "           1  0.000000000E+00",
                                        "           2  0.000000000E+00", "           3  0.000000000E+00"}));
    // One set-up pass at the start of the bias point, one per outer iteration.
    EXPECT_EQ(lines_of(read_file(negf / "contact" / "drift.dat")),
              (std::vector<std::string>(3, " 0.000000E+00")));

    // The cubic total-energy grid from 1e-5 eV to 12 kT at 300 K.
    const auto grid = lines_of(read_file(negf / "mapping_E_ind000.dat"));
    ASSERT_EQ(grid.size(), 9u);
    EXPECT_EQ(grid[0], " EnergyGridPoint  energy[eV]");
    EXPECT_EQ(grid[1], "       1   10.000000000000E-06");
    const double kt = 1.380649e-23 * 300.0 / 1.602176634e-19;
    const double top = std::stod(grid[8].substr(8));
    EXPECT_NEAR(top, 12.0 * kt, 1e-6);
    EXPECT_NEAR(top, 0.310224, 1e-6);
    for (int i = 1; i <= 8; ++i) {
        const double x = (i - 1) / 7.0;
        EXPECT_NEAR(std::stod(grid[static_cast<std::size_t>(i)].substr(8)), 1e-5 + x * x * x * (top - 1e-5),
                    1e-12)
            << i;
    }
    // The in-plane grid of the same power law.
    EXPECT_EQ(lines_of(read_file(negf / "mapping_Ez_ind000.dat")), grid);

    // The flat chain between its coherent leads is the infinite chain: the
    // spectrum at E(ne - 1) is 1 / (t delta sin theta), cos theta =
    // 1 - Ez / (2 t), at every grid point below E, and 0 from E on.
    const double t = 3.80998 / (0.067 * 4.0);
    const double e = std::stod(grid[7].substr(8));
    const auto spectrum = lines_of(read_file(negf / "spectrum_ana_ind000.mtx"));
    ASSERT_EQ(spectrum.size(), 20u);
    for (const std::string& row : spectrum) {
        const auto v = test_support::numbers_of(row);
        ASSERT_EQ(v.size(), 8u) << row;
        for (int j = 1; j <= 8; ++j) {
            const double ez = std::stod(grid[static_cast<std::size_t>(j)].substr(8));
            const double c = 1.0 - ez / (2.0 * t);
            const double want = ez < e ? 1.0 / (t * 2.0 * std::sqrt(1.0 - c * c)) : 0.0;
            EXPECT_NEAR(v[static_cast<std::size_t>(j - 1)], want, 5e-6 * want) << j; // six digits
        }
    }
    // The largest element, 1 / (2 t delta sin theta) at Ez = 1e-5 eV.
    const std::string label = " final:   maxval(abs(greenRT4)) = ";
    const auto at = r.out.find(label);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NEAR(std::stod(r.out.substr(at + label.size())), 20.96747, 1e-5);
    for (const char* f : {"diag_spectrum_ind000.dat", "spectrum_aver_ind000.dat", "deriv_spectrum_ind000.dat",
                          "spectrum_ana2_ind000_avs.fld"})
        EXPECT_TRUE(fs::is_regular_file(negf / f)) << f;
}

// An upper energy beyond 12 times the smallest hopping energy cannot be
// resolved by the grid spacing: the pass stops before it builds a grid.
TEST_F(NegfBallistic, UpperEnergyBeyondTheSpatialResolutionStops) {
    const auto r = run(test_support::replaced(example(), " max_energy_factor      = 12d0\n",
                                              " max_energy_factor      = 1d4\n"));
    EXPECT_EQ(r.status, 1);
    const auto last = test_support::log_tail(r.out, 5);
    ASSERT_EQ(last.size(), 5u) << test_support::ending(r.out, 5);
    EXPECT_EQ(last[0], std::string(72, '+'));
    EXPECT_EQ(last[1], "Error initialisation: The spatial accuracy is too poor!");
    EXPECT_EQ(last[2], "Reduce the maximum considered energy or increase the spatial resolution.");
    // List-directed: a blank before each text, the label filled to 45 characters.
    EXPECT_EQ(last[3].rfind("  max_energy  =                               ", 0), 0u) << last[3];
    EXPECT_EQ(last[4].rfind("  upper_limit = 12 * minval(kineticV,dim=1) = ", 0), 0u) << last[4];
    EXPECT_NEAR(test_support::numbers_of(last[3].substr(46))[0], 1e4 * 1.380649e-23 * 300.0 / 1.602176634e-19,
                1e-3);
    // 12 hbar^2 / (2 m0 0.067 delta^2) with delta = 2 Angstrom.
    EXPECT_NEAR(test_support::numbers_of(last[4].substr(46))[0], 12.0 * 3.80998 / (0.067 * 4.0), 1e-3);
    EXPECT_FALSE(fs::exists(dir / "output" / "NEGF_data" / "mapping_E_ind000.dat"));
}

// On 100 x 40 grids the energy integral of the in-plane integrated spectrum
// of the flat chain is the same at every grid point.
TEST_F(NegfBallistic, IntegratedSpectrumOnFinerGrids) {
    const auto r = run(test_support::replaced(
        test_support::replaced(example(), " grid_points_in_Ez      = 8\n", " grid_points_in_Ez      = 40\n"),
        " grid_points_in_E       = 8\n", " grid_points_in_E       = 100\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto diag = lines_of(read_file(dir / "output" / "NEGF_data" / "diag_spectrum_ind000.dat"));
    ASSERT_EQ(diag.size(), 20u);
    for (const std::string& l : diag)
        EXPECT_EQ(l.substr(13), " 0.304998E-01") << l;
}
