// Runs the built program on the GaAs/AlGaAs quantum-well example (flow-scheme
// 3, conduction band 1, states 1-3) with the shifted state tables and the
// band edges switched on, and checks the single-band state files of the
// step: the eigenvalue list, the density tables and their headers. The
// lowest level lies 30.84 meV above the well's conduction-band edge (finite
// well of 10 nm, 259.31 meV deep, masses 0.067 and 0.0919).
#include "sq3_run_fixture.hpp"

#include "common/fortran_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::words_of;

namespace {

// The one file of the directory whose name matches the pattern; empty
// when there is none or more than one.
fs::path only_match(const fs::path& dir, const std::string& pattern) {
    fs::path found;
    int count = 0;
    if (!fs::is_directory(dir)) return {};
    for (const auto& e : fs::directory_iterator(dir))
        if (std::regex_match(e.path().filename().string(), std::regex(pattern))) {
            found = e.path();
            ++count;
        }
    return count == 1 ? found : fs::path();
}

class SgOutputRun : public sq3_run_fixture {
  protected:
    SgOutputRun() : sq3_run_fixture("e2e_sg_output_") {}
};

} // namespace

TEST_F(SgOutputRun, WellStatesOfConductionBandOne) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in";
    std::string input = read_file(example);
    input = test_support::replaced(input, " cb-max-ev               = 3\n",
                                   " cb-max-ev               = 3\n shift-wavefunction-by-eigenvalue = yes\n");
    input += "$output-bandstructure\n destination-directory = band_structure/\n conduction-band-numbers = 1\n"
             "$end_output-bandstructure\n";
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " Output of el eigenvalues and wavefunctions done: band = Gamma")) << r.out;

    const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
    const std::string step = "(_ind[0-9]{3})?";
    const fs::path ev_file = only_match(sg_dir, "ev1D_cb001" + step + "_qc001_sg001_deg001_dir\\.dat");
    ASSERT_FALSE(ev_file.empty()) << "no eigenvalue file in " << sg_dir;
    const auto ev = lines_of(read_file(ev_file));
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0], "num_ev   eigenvalue[eV]");
    ASSERT_EQ(ev[1].size(), 27u);
    EXPECT_EQ(ev[1].substr(0, 5), "    1");
    const double e1 = std::stod(ev[1].substr(5));
    EXPECT_EQ(ev[1].substr(5), sq3::fortran_format::format_en(e1, 22, 12));

    // The conduction-band edge in the middle of the well.
    const fs::path edges = only_match(dir / "output" / "band_structure", "BandEdges1D" + step + "\\.dat");
    ASSERT_FALSE(edges.empty());
    double e_well = 0, best = 1e9;
    for (const auto& l : lines_of(read_file(edges))) {
        const auto v = numbers_of(l);
        if (v.size() >= 2 && std::abs(v[0] - 25.0) < best) {
            best = std::abs(v[0] - 25.0);
            e_well = v[1];
        }
    }
    ASSERT_LT(best, 0.1);
    EXPECT_NEAR((e1 - e_well) * 1000, 30.84, 0.1);

    // The density table and the shifted one, named like the eigenvalue list
    // without "ev1D_".
    const std::string base = ev_file.filename().string().substr(5, ev_file.filename().string().size() - 9);
    const auto dens = lines_of(read_file(sg_dir / (base + ".dat")));
    ASSERT_GT(dens.size(), 500u);
    EXPECT_EQ(words_of(dens[0]),
              (std::vector<std::string>{"position[nm]", "psi^2_(001)", "psi^2_(002)", "psi^2_(003)"}));
    const auto shifted = lines_of(read_file(sg_dir / (base + "_shift.dat")));
    EXPECT_EQ(words_of(shifted[0]),
              (std::vector<std::string>{"position[nm]", "ev_(001)[eV]", "ev_(002)[eV]", "ev_(003)[eV]",
                                        "psi^2_(001)", "psi^2_(002)", "psi^2_(003)", "E_edge[eV]"}));
    EXPECT_EQ(shifted.size(), dens.size());
    // Normalised states: the three densities integrate to the same value.
    std::vector<double> integral(3, 0.0);
    for (std::size_t l = 2; l < dens.size(); ++l) {
        const auto a = numbers_of(dens[l - 1]), b = numbers_of(dens[l]);
        ASSERT_EQ(b.size(), 4u) << dens[l];
        for (std::size_t c = 0; c < 3; ++c)
            integral[c] += 0.5 * (a[c + 1] + b[c + 1]) * (b[0] - a[0]);
    }
    EXPECT_NEAR(integral[1], integral[0], 1e-3);
    EXPECT_NEAR(integral[2], integral[0], 1e-3);
    EXPECT_NEAR(numbers_of(shifted[1])[1], e1, 1e-6);
}
