// Runs the built program on the flow-scheme 91 example: the flat 11 x 11
// four-band wire with two leads. Its log names the grid, the Hamiltonian
// size and the GaAs Luttinger parameters; at every energy with open
// channels the transmission T12 equals the number of forward propagating
// states of lead 1 (Landauer: a uniform wire passes every open channel).
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

class CbrKpRun : public sq3_run_fixture {
  protected:
    CbrKpRun() : sq3_run_fixture("e2e_cbr_kp_") {}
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
