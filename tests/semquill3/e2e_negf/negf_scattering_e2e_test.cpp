// Runs the built program on the biased 4 nm GaAs device with scattering
// self-energies: current conservation along the device with LO phonons and
// with elastic acoustic phonons, and the scattering rates of elastic
// acoustic phonons in the unbiased device against the golden rule of bulk
// GaAs; and interface roughness at the two edges of the 0.2 eV barrier,
// with its tables read from the working directory.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

class NegfScatteringRun : public sq3_run_fixture {
  protected:
    NegfScatteringRun() : sq3_run_fixture("e2e_negf_scattering_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_lo_phonons_1d.in");
    }
    fs::path negf() const { return ran_in / "output" / "NEGF_data"; }
    // Column 2 of a grid file of the NEGF directory (after its header line).
    std::vector<double> grid(const char* name) const {
        std::vector<double> g;
        const auto lines = lines_of(read_file(negf() / name));
        for (std::size_t k = 1; k < lines.size(); ++k)
            g.push_back(numbers_of(lines[k]).at(1));
        return g;
    }
    // The current spreads the run printed, one per outer iteration.
    static std::vector<double> spreads(const std::string& out) {
        const std::string label = " The maximum current difference is ";
        std::vector<double> v;
        for (const auto& l : lines_of(out))
            if (l.rfind(label, 0) == 0) v.push_back(std::stod(l.substr(label.size())));
        return v;
    }
};

TEST_F(NegfScatteringRun, LoPhononsConserveTheCurrent) {
    const auto r = run_shared(example());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        contains(r.out, "Compute the lesser self-energy due to inelastic scattering with LO-phonons."));
    const auto s = spreads(r.out);
    ASSERT_FALSE(s.empty()) << r.out;
    EXPECT_LT(s.back(), 1e-3);
}

TEST_F(NegfScatteringRun, ElasticAcousticPhononsConserveTheCurrent) {
    std::string input = replaced(example(), " acoustic-phonon-scattering = no",
                                 " acoustic-phonon-scattering = elastic\n artificial_acoustic = 100d0");
    input = replaced(input, " optical-phonon-scattering  = yes", " optical-phonon-scattering  = no");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "implementing elastic scattering with acoustic phonons:"));
    const auto s = spreads(r.out);
    ASSERT_GE(s.size(), 2u) << r.out;
    EXPECT_GT(s.front(), 1e-4); // the first cycles do not conserve it yet
    EXPECT_LT(s.back(), 1e-6);
}

// The rate of elastic deformation-potential scattering in bulk,
// (2 pi / hbar) D^2 k_B T / (rho v_s^2) g(E) with g the density of states of
// one spin, at the default D = 10 eV, rho = 5320 kg/m^3, v_s = 5200 m/s,
// 300 K and m = 0.067: every rate of decay_time.mtx (the first grid point,
// one row per total energy, one column per in-plane energy below it)
// between 0.02 and 0.25 eV within 4 %.
TEST_F(NegfScatteringRun, ElasticAcousticRatesFollowTheGoldenRule) {
    std::string input =
        replaced(example(), " acoustic-phonon-scattering = no", " acoustic-phonon-scattering = elastic");
    input = replaced(input, " optical-phonon-scattering  = yes", " optical-phonon-scattering  = no");
    input = replaced(input, "applied-voltage = -0.05d0", "applied-voltage = 0d0");
    input = replaced(input, "grid_points_in_Ez      = 20", "grid_points_in_Ez      = 100");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<double> e = grid("mapping_E_ind000.dat"), ez = grid("mapping_Ez_ind000.dat");
    ASSERT_EQ(e.size(), 40u);
    ASSERT_EQ(ez.size(), 100u);
    const auto rows = lines_of(read_file(negf() / "decay_time.mtx"));
    ASSERT_EQ(rows.size(), e.size());

    const double hbar = 1.054571817e-34, q = 1.602176634e-19, m = 0.067 * 9.1093837015e-31;
    const double d = 10.0 * q, kt = 1.380649e-23 * 300.0, rho = 5320.0, vs = 5200.0;
    const auto golden = [&](double energy) {
        const double g = std::pow(2.0 * m / (hbar * hbar), 1.5) * std::sqrt(energy * q) /
                         (4.0 * std::numbers::pi * std::numbers::pi);
        return 2.0 * std::numbers::pi / hbar * d * d * kt / (rho * vs * vs) * g;
    };
    EXPECT_NEAR(golden(0.1) / 5.134e11, 1.0, 1e-4);
    int checked = 0;
    for (std::size_t k = 0; k < e.size(); ++k) {
        if (e[k] < 0.02 || e[k] > 0.25) continue;
        const std::vector<double> rate = numbers_of(rows[k]);
        ASSERT_EQ(rate.size(), ez.size());
        for (std::size_t j = 0; j < ez.size() && ez[j] < e[k]; ++j) {
            EXPECT_NEAR(rate[j] / golden(e[k]), 1.0, 0.04) << "E = " << e[k] << ", Ez = " << ez[j];
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The barrier example with interface roughness in place of the ballistic
// calculation, on coarser energy grids.
std::string rough_barrier(bool gaussian, bool approximated = false) {
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_barrier_1d.in");
    input = replaced(input, " acoustic-phonon-scattering = elastic", " acoustic-phonon-scattering = no");
    input =
        replaced(input, " ballistic-calculation      = yes",
                 std::string(" ballistic-calculation      = no\n interface-roughness-scattering = yes\n") +
                     " gaussian_correlationL = " + (gaussian ? "yes" : "no") +
                     (approximated ? "\n tormig_approximation = yes" : ""));
    input = replaced(input, " calculate-transmission = yes\n", "");
    input = replaced(input, " grid_points_in_Ez      = 60", " grid_points_in_Ez      = 20");
    return replaced(input, " grid_points_in_E       = 50", " grid_points_in_E       = 30");
}

TEST_F(NegfScatteringRun, InterfaceRoughnessWithoutItsTablesStops) {
    const auto r = run(rough_barrier(true));
    EXPECT_EQ(r.status, 1);
    for (const char* line :
         {" I have not found the Bessel function files:", "   o input_files/NEGF/map.dat",
          "   o input_files/NEGF/BesselI.dat", "    ==> interface-roughness-scattering = no"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "implementing interface roughness")) << r.out;
}

TEST_F(NegfScatteringRun, InterfaceRoughnessAtTheBarrierEdges) {
    const fs::path tables = dir / "input_files" / "NEGF";
    fs::create_directories(tables);
    for (const auto& f :
         fs::directory_iterator(fs::path(SEMQUILL_DATA_DIR) / "semquill3" / "input_files" / "NEGF"))
        fs::copy_file(f.path(), tables / f.path().filename());
    // The barrier holds points 6..25: V_I is -0.2 eV at 5 and 26, +0.2 eV at 6 and 25.
    const std::vector<double> v_i = [] {
        std::vector<double> v(30, 0.0);
        v[4] = v[25] = -0.2;
        v[5] = v[24] = 0.2;
        return v;
    }();
    const struct {
        bool gaussian, approximated;
        const char* found;
        const char* line;
        double spread; // bound of the last current spread
    } cases[] = {
        // The Gaussian sum weighs the in-plane points as the density does and
        // conserves the current; the exponential sum takes only the
        // intervals below E, which leaves a spread of 4.3e-4 here. The
        // approximated form reads the Bessel table with either correlation;
        // with one factor for every state and the Gaussian form's in-plane
        // weights it conserves the current too (a factor at each state's own
        // wave number and a sum over the intervals below E left 0.243).
        {true, false, " I have found all Bessel function files:",
         " implementing interface roughness (gaussian version)", 1e-6},
        {false, false, " I have found all Elliptic function files:",
         " implementing interface roughness (exponential version)", 1e-3},
        {false, true, " I have found all Bessel function files:", " implementing interface roughness", 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(dir / "output");
        const auto r = run(rough_barrier(c.gaussian, c.approximated));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, c.found)) << r.out;
        EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
        std::vector<double> got;
        if (c.gaussian) {
            const auto rows = lines_of(read_file(negf() / "interface_potential.dat"));
            ASSERT_EQ(rows.size(), 31u);
            EXPECT_EQ(rows[0], "position[nm]   interface_potential[eV] ");
            for (std::size_t k = 1; k < rows.size(); ++k)
                got.push_back(numbers_of(rows[k]).at(1));
        } else {
            got = numbers_of(read_file(negf() / "inter_pot.dat"));
        }
        ASSERT_EQ(got.size(), v_i.size());
        for (std::size_t z = 0; z < v_i.size(); ++z)
            EXPECT_NEAR(got[z], v_i[z], 1e-6) << "point " << z + 1;
        const auto s = spreads(r.out);
        ASSERT_FALSE(s.empty()) << r.out;
        EXPECT_LT(s.back(), c.spread);
    }
}

} // namespace
