// Runs the GaAs/AlGaAs quantum-well example with the densities of states
// switched on (window 0.6 .. 0.9 eV in 0.001 eV steps) and checks the local
// density of states of the three electron states: every state lies inside
// one energy bin, so at each position the LDOS summed over the bins equals
// w times the summed state densities of the state table (both written
// multiplied by 10), w = 2 the spin degeneracy of the Gamma band.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

class DosRun : public sq3_run_fixture {
  protected:
    DosRun() : sq3_run_fixture("e2e_dos_") {}
};

} // namespace

TEST_F(DosRun, LocalDensityOfStatesOfTheWellStates) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in";
    std::string input = read_file(example);
    input += "$output-kp-data\n destination-directory = kp_data/\n DOS-density-of-states = yes\n"
             " DOS-Emin-Emax = 0.6d0 0.9d0\n DOS-points = 300\n$end_output-kp-data\n";
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " Output local density of states (LDOS): el\n")) << r.out;

    const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
    const std::string base = "LocalDOS_cb001_qc001_sg001_deg001_dir";
    EXPECT_TRUE(fs::exists(sg_dir / (base + ".fld")));
    std::map<long, double> ldos;     // position (0.1 pm) -> sum over the bins
    std::map<long, int> bins;        // position -> number of bins
    std::map<double, double> by_bin; // energy -> LDOS summed over positions
    for (const auto& l : lines_of(read_file(sg_dir / (base + "_ij.dat")))) {
        const auto v = numbers_of(l);
        ASSERT_EQ(v.size(), 3u) << l;
        const long at = std::lround(v[0] * 1e4);
        ldos[at] += v[2];
        ++bins[at];
        if (v[2] != 0) by_bin[v[1]] += v[2];
    }
    ASSERT_EQ(ldos.size(), 501u);
    for (const auto& [at, n] : bins)
        ASSERT_EQ(n, 301) << at;
    // Only the bins of E1-E3 (0.653334, 0.743810, 0.871818 eV) hold anything.
    ASSERT_EQ(by_bin.size(), 3u);
    const double centres[] = {0.653, 0.744, 0.872};
    int b = 0;
    for (const auto& [e, sum] : by_bin)
        EXPECT_NEAR(e, centres[b++], 1e-9);

    const auto table = lines_of(read_file(sg_dir / "cb001_qc001_sg001_deg001_dir.dat"));
    int checked = 0;
    for (std::size_t l = 1; l < table.size(); ++l) {
        const auto v = numbers_of(table[l]);
        ASSERT_EQ(v.size(), 4u) << table[l];
        const double expected = 2.0 * (v[1] + v[2] + v[3]);
        const auto it = ldos.find(std::lround(v[0] * 1e4));
        // The table writes each of the two interface nodes as a pair of lines
        // just beside it.
        if (it == ldos.end()) continue;
        // Both files carry six digits.
        EXPECT_NEAR(it->second, expected, 1e-5 * expected + 1e-18) << v[0];
        ++checked;
    }
    EXPECT_EQ(checked, 499);
}

TEST_F(DosRun, SubbandDensityOfStatesOfKpHoles) {
    // The six hole subbands of the 6-band example computed on the whole
    // k-parallel square of half-width k = 0.05 1/Angstrom. The window holds
    // every energy of the square, so each subband's DOS per m^2 integrates
    // to the states of the square, (2 k)^2 / (2 pi)^2 = 2.533e16 m^-2; the
    // triangle method on the 0.001 eV grid meets it within 3% per subband
    // and 1% for their sum.
    const auto r =
        run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_dos_1d.in").string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " BrillouinZoneSymmetry =            5\n")) << r.out;
    const fs::path kp = dir / "output" / "kp";
    const double states = std::pow(2 * 0.05e10, 2) / (4 * std::acos(-1.0) * std::acos(-1.0));
    const auto integrals = [&](const std::string& file) {
        const auto l = lines_of(read_file(kp / file));
        std::vector<double> sum, energies;
        for (std::size_t i = 1; i < l.size(); ++i) {
            const auto v = numbers_of(l[i]);
            if (sum.empty()) sum.assign(v.size() - 1, 0.0);
            EXPECT_EQ(v.size(), sum.size() + 1) << l[i];
            energies.push_back(v[0]);
            for (std::size_t b = 1; b < v.size(); ++b)
                sum[b - 1] += v[b];
        }
        EXPECT_EQ(energies.size(), 252u); // "DOS-points" intervals
        const double de = (energies.back() - energies.front()) / (energies.size() - 1);
        for (double& s : sum)
            s *= de;
        return sum;
    };
    const auto per = integrals("DOS_hl_norm.dat");
    ASSERT_EQ(per.size(), 6u);
    for (std::size_t b = 0; b < per.size(); ++b)
        EXPECT_NEAR(per[b], states, 0.03 * states) << "subband " << b + 1;
    const auto total = integrals("DOS_hl_sum_norm.dat");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_NEAR(total[0], 6 * states, 0.01 * 6 * states);
    EXPECT_TRUE(fs::exists(kp / "Density_at_energy_hl.dat"));
}
