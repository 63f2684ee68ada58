// Runs the built program on the flow-scheme 91 example: the flat 11 x 11
// four-band wire with two leads. Its log names the grid, the Hamiltonian
// size and the GaAs Luttinger parameters; at every energy with open
// channels the transmission T12 equals the number of forward propagating
// states of lead 1 (Landauer: a uniform wire passes every open channel).
#include "sq3_kp_tshaped_input.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

class CbrKpRun : public sq3_run_fixture {
  protected:
    CbrKpRun() : sq3_run_fixture("e2e_cbr_kp_") {}

    // Runs a T-shaped device; its log names the grid points and the size
    // of the four-band Hamiltonian (4 per point).
    test_support::run_result run_tshaped(const sq3_kp_tshaped::run_setup& s, int points) {
        auto r = run(sq3_kp_tshaped::input(s));
        char grid[64], size[64];
        std::snprintf(grid, sizeof grid, " total number of grid points = %12d", points);
        std::snprintf(size, sizeof size, " size of Hamiltonian         = %12d", 4 * points);
        EXPECT_TRUE(has_line(r.out, grid)) << r.out;
        EXPECT_TRUE(has_line(r.out, size));
        return r;
    }
};

} // namespace

TEST_F(CbrKpRun, FlatWireTransmitsEveryOpenChannel) {
    const auto r =
        run(read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cbr_kp_zero_potential_2d.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " total number of grid points =          121")) << r.out;
    EXPECT_TRUE(has_line(r.out, " size of Hamiltonian         =          484"));
    const auto g1 = r.out.find(" Luttinger parameters: gamma1 = ");
    ASSERT_NE(g1, std::string::npos);
    EXPECT_NEAR(std::stod(r.out.substr(g1 + 32, 22)), 6.98, 1e-6);

    // 1 / (25e-16 cm^2 2 pi) for the spacing of 5 Angstrom.
    const auto scale = r.out.find(" Scale density to [1/cm^2]: dens_scale = ");
    ASSERT_NE(scale, std::string::npos);
    EXPECT_NEAR(std::stod(r.out.substr(scale + 42, 22)) / 6.3662e13, 1.0, 1e-4);

    const fs::path cbr = dir / "output" / "CBR";
    // Lead 1's line of each energy (the leads alternate, lead 1 first).
    const auto counts = test_support::lines(read_file(cbr / "num_states_kp.dat"));
    ASSERT_EQ(counts.size(), 1 + 2 * 196U);
    std::map<long, int> forward;
    for (std::size_t i = 1; i < counts.size(); i += 2) {
        const auto v = test_support::numbers_of(counts[i]);
        forward[std::lround(v.at(0) * 1e4)] = static_cast<int>(v.at(1));
    }
    const auto t = test_support::lines(read_file(cbr / "transmission_kp.dat"));
    ASSERT_GT(t.size(), 100U);
    EXPECT_EQ(t.front(), " Energy       T12");
    std::map<int, int> seen;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const auto v = test_support::numbers_of(t[i]);
        ASSERT_EQ(v.size(), 2U);
        const int n = forward.at(std::lround(v[0] * 1e4));
        EXPECT_NEAR(v[1], n, 1e-5) << t[i];
        ++seen[n];
        EXPECT_GE(v[0], 0.0156);
    }
    for (int n : {2, 4, 6, 8})
        EXPECT_GT(seen[n], 0) << n;
    EXPECT_EQ(test_support::lines(read_file(cbr / "DOS_kp.dat")).size(), 197U);
    EXPECT_TRUE(fs::exists(cbr / "2D_density_kp.fld"));
}

// "Tshaped21" with three leads and five energies (all 1764 states): one line
// of lead-state counts per energy and lead under the header; at every energy
// no lead passes more than its open channels (sum over j of T_ij <= N_i, the
// rest is reflected), and leads 2 and 3, mirror images of each other about
// the arm's axis, receive the same transmission from lead 1.
TEST_F(CbrKpRun, TshapedThreeLeadsConserveCurrent) {
    sq3_kp_tshaped::run_setup s;
    s.leads = 3;
    s.steps = 4;
    const auto r = run_tshaped(s, 441);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const fs::path cbr = dir / "output" / "CBR";
    const auto counts = test_support::lines(read_file(cbr / "num_states_kp.dat"));
    ASSERT_EQ(counts.size(), 1 + 15U);
    const auto t = test_support::lines(read_file(cbr / "transmission_kp.dat"));
    ASSERT_EQ(t.size(), 1 + 4U); // the first energy has no open channel
    EXPECT_EQ(t.front(), " Energy       T12             T13             T23");
    double largest = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const auto v = test_support::numbers_of(t[i]);
        ASSERT_EQ(v.size(), 4U);
        // The three count lines of this energy (leads 1, 2, 3).
        int open[3] = {0, 0, 0};
        int found = 0;
        for (std::size_t c = 1; c < counts.size(); ++c) {
            const auto n = test_support::numbers_of(counts[c]);
            if (std::abs(n.at(0) - v[0]) < 1e-9) open[found++ % 3] = static_cast<int>(n.at(1));
        }
        ASSERT_EQ(found, 3) << t[i];
        const double t12 = v[1], t13 = v[2], t23 = v[3];
        for (double x : {t12, t13, t23})
            EXPECT_GT(x, -1e-6) << t[i];
        EXPECT_LE(t12 + t13, open[0] + 1e-6) << t[i];
        EXPECT_LE(t12 + t23, open[1] + 1e-6) << t[i];
        EXPECT_LE(t13 + t23, open[2] + 1e-6) << t[i];
        EXPECT_NEAR(t12, t13, 1e-5) << t[i];
        largest = std::max({largest, t12, t23});
    }
    EXPECT_GT(largest, 1.0);
}

// "Tshaped41" names its grid and Hamiltonian size, then a lead count without
// a lead table stops before the closed device is built or a file written.
TEST_F(CbrKpRun, TshapedFortyOneWithOneLeadStops) {
    sq3_kp_tshaped::run_setup s;
    s.flow_scheme = 93;
    s.leads = 1;
    s.states = 100;
    const auto r = run_tshaped(s, 1681);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out + r.err, "only 2, 3 or 4 leads possible so far!")) << r.err;
    EXPECT_FALSE(contains(r.out, "Calculate eigenvalues of 2D device Hamiltonian."));
    EXPECT_FALSE(fs::exists(dir / "output" / "CBR" / "transmission_kp.dat"));
}
