// The results of the NEGF iteration on small hand-made Green's functions:
// the convergence rules of the density step and its convergence rows, the
// rescaling of the lesser Green's function, the screening lengths and the
// rule that rebuilds the coupling tables, and the current carried by the
// transmission.
#include "common/run_state.hpp"
#include "green/global_variables.hpp"
#include "green/negf_density.hpp"
#include "green/negf_plane_outputs.hpp"
#include "green/negf_transmission.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/screening_lengths.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace sg = sq3::subroutines;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace fs = std::filesystem;
using complex8 = std::complex<double>;
using test_support::has_line;
using test_support::run_captured;

namespace {

// Three grid points of 2 Angstrom, in-plane and total energies 0, 0.1,
// 0.2 eV, G<(z, z) = i g z at every pair, GaAs constants at 300 K; the
// directories of the NEGF files below a fresh directory, with the files
// the driver creates at the start of a bias point.
class NegfResults : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
        sq3::derived_constants::h2b2m_evaa2 = 3.80998;
        pc::elementary_charge = 1.602176634e-19;
        pc::planck_constant = 4.135667696e-15;
        pc::dielectric_const = 8.8541878128e-22;
        pc::temperature = 300.0;
        nc::nz = 3;
        nc::nez = 3;
        nc::ne = 3;
        nc::delta = 2.0;
        nc::devicelength = 6.0;
        nc::nr_dself = 1;
        dir_ = test_support::fresh_dir("negf_results");
        gv::greendirectoryc = (dir_ / "").string();
        gv::convergencedirectoryc = (dir_ / "convergence" / "").string();
        gv::greendirectorytestdebugc = (dir_ / "test_debug" / "").string();
        fs::create_directories(dir_ / "convergence");
        fs::create_directories(dir_ / "test_debug");
        for (const char* f : {"screening_length_Debye_ind000.dat", "screening_length_Lindhard_ind000.dat"})
            test_support::write_file(dir_ / "convergence" / f, "");
        test_support::write_file(dir_ / "convergence" / "convergence_density_ind000.dat",
                                 " ConvergencyCounter  density_convergence  Delta_density\n");
        test_support::write_file(dir_ / "convergence" / "convergence_density_temp_ind000.dat",
                                 " ConvergencyCounter_temp  density_convergence  Delta_density\n");
        const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
        for (auto* v :
             {&gv::densityv, &gv::dopingv, &gv::kineticv, &gv::dielec_eps0v, &gv::massv, &nc::x_coordv})
            ASSERT_TRUE(v->allocate({nz}));
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        ASSERT_TRUE(gv::average_spectrum_e_v.allocate({ne}));
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::selfbrt5.allocate({2, 2, nez, ne, 2}));
        for (int i = 1; i <= ne; ++i)
            gv::e_mappingv(i) = gv::ez_mappingv(i) = 0.1 * (i - 1);
        set_mass(0.067);
        for (int z = 1; z <= nz; ++z) {
            gv::dielec_eps0v(z) = 12.93;
            nc::x_coordv(z) = 0.2 * (z - 0.5);
        }
        for (int i = 1; i <= ne; ++i)
            for (int j = 1; j <= nez; ++j)
                for (int z = 1; z <= nz; ++z) {
                    gv::greenlt4(z, z, j, i) = complex8(0.0, 1e-3 * z);
                    gv::greenrt4(z, z, j, i) = complex8(0.0, -1e-2);
                }
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    static void set_mass(double m) {
        for (int z = 1; z <= nc::nz; ++z) {
            gv::massv(z) = m;
            gv::kineticv(z) = 3.80998 / (nc::delta * nc::delta * m);
            for (int i = 1; i <= nc::ne; ++i)
                gv::kineticm(z, i) = gv::kineticv(z);
        }
    }
    std::vector<std::string> convergence_rows(const char* name) const {
        return test_support::lines(test_support::read_file(dir_ / "convergence" / name));
    }
    fs::path dir_;
};

} // namespace

// The inner cycle converges below 5e-5, or below 5e-4 once more than 15
// cycles have run; equality and not-a-number never converge.
TEST(InnerDensityTest, StrictAndRelaxedLimits) {
    struct row {
        double change;
        int cycles;
        bool converged;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const row& r : {row{4.9e-5, 0, true}, row{5e-5, 15, false}, row{3e-4, 15, false},
                         row{3e-4, 16, true}, row{5e-4, 40, false}, row{nan, 40, false}}) {
        bool got = false;
        const auto c = run_captured([&] { got = sg::inner_density_converged(r.change, r.cycles); });
        EXPECT_EQ(got, r.converged) << r.change << " " << r.cycles << "\n" << c.out;
    }
}

// The first outer test of a bias point compares nothing: it reports 1.0 with
// no change of the density and writes no inner row. The next one, from the
// same Green's functions, finds no change and converges.
TEST_F(NegfResults, ConvergenceRowsOfABiasPoint) {
    gv::poisson_counter = 1;
    bool conv = true;
    auto r = run_captured([&] { sg::get_density(0, 1, &conv); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_FALSE(conv);
    EXPECT_EQ(gv::density_convergence, 1.0);
    EXPECT_EQ(convergence_rows("convergence_density_ind000.dat"),
              (std::vector<std::string>{" ConvergencyCounter  density_convergence  Delta_density",
                                        "           1  0.100000000E+01  0.000000000E+00"}));
    EXPECT_EQ(convergence_rows("convergence_density_temp_ind000.dat").size(), 1u);

    gv::poisson_counter = 2;
    nc::limit_density_convergence = 1e-5;
    r = run_captured([&] { sg::get_density(0, 1, &conv); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(conv);
    EXPECT_EQ(gv::density_convergence, 0.0);
    EXPECT_EQ(convergence_rows("convergence_density_temp_ind000.dat").back(),
              "           1  0.000000000E+00  0.000000000E+00");
    EXPECT_EQ(convergence_rows("convergence_density_ind000.dat").back(),
              "           2  0.000000000E+00  0.000000000E+00");
    EXPECT_TRUE(has_line(r.out, " Delta_density =       0.000000000000E+00")) << r.out;
}

// The density of the strict pairs Ez(j) < E(i) of the trapezoid rule:
// only the cell (Ez 0..0.1, E 0.1..0.2) counts, with its four corners.
TEST_F(NegfResults, DensityFromTheStrictPairs) {
    const auto r = run_captured([] { sg::get_negf_density(0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const double c = 1.0 / (4.0 * M_PI * M_PI * gv::kineticv(1) * 4.0);
    for (int z = 1; z <= 3; ++z)
        EXPECT_NEAR(gv::densityv(z), c * 0.01 * 1e-3 * z, 1e-15 * z) << z;
    // The copy for the caller holds the nz densities and leaves the rest.
    std::vector<double> copy(5, -1.0);
    sg::getelectrondensity(copy);
    for (int z = 1; z <= 3; ++z)
        EXPECT_NEAR(copy[static_cast<std::size_t>(z - 1)], c * 0.01 * 1e-3 * z, 1e-15 * z) << z;
    EXPECT_EQ(copy[3], -1.0);
    EXPECT_EQ(copy[4], -1.0);
}

// A zero element of the entry density leaves the relative change undefined.
TEST_F(NegfResults, ZeroEntryDensityStops) {
    gv::poisson_counter = 2;
    bool conv = false;
    const auto r = run_captured([&] { sg::get_density(0, std::nullopt, &conv); });
    EXPECT_TRUE(r.stopped());
    // The stop names the point where the density vanished.
    const auto lines = test_support::lines(r.out);
    const auto at =
        std::find(lines.begin(), lines.end(), "Error get_density: ABS(old_densityV) == 0. Division by zero!");
    ASSERT_NE(at, lines.end()) << r.out;
    ASSERT_NE(at + 1, lines.end()) << r.out;
    EXPECT_EQ(at[1], " The electron density is 0 at point 1 of the 3 NEGF grid points: no energy of the grid "
                     "reaches its conduction band.");
}

// The rescaling factor is 1 before the second Poisson step and for a device
// without doping (said so); otherwise G< is divided by sum(n) / sum(doping).
TEST_F(NegfResults, RescalingOfTheLesserGreensFunction) {
    struct row {
        int poisson_counter;
        double doping; // at each grid point
        double divided_by;
        bool says_no_doping;
    };
    for (const row& r : {row{1, 1e-7, 1.0, false}, row{2, 0.0, 1.0, true}, row{2, 1e-7, 2.0, false}}) {
        gv::poisson_counter = r.poisson_counter;
        for (int z = 1; z <= 3; ++z) {
            gv::densityv(z) = 2e-7;
            gv::dopingv(z) = r.doping;
        }
        const complex8 before = gv::greenlt4(2, 2, 1, 1);
        const auto c = run_captured([] { sg::rescale_greenl(); });
        EXPECT_EQ(gv::greenlt4(2, 2, 1, 1), before / r.divided_by) << r.poisson_counter << " " << r.doping;
        EXPECT_EQ(test_support::contains(c.out, "the doping sums to zero"), r.says_no_doping) << c.out;
        EXPECT_TRUE(has_line(c.out, " rescaling with factor:" +
                                        sq3::fortran_format::free_format({1.0 / r.divided_by})))
            << c.out;
        gv::greenlt4(2, 2, 1, 1) = before;
    }
}

// The coupling tables follow the Debye length when it moved by more than 1 %
// of the length of the last rebuild, or on both counters' fifth-step rule.
TEST(CouplingTables, RebuildRule) {
    struct row {
        double debye, old;
        int cycle, poisson;
        bool rebuild;
    };
    for (const row& r :
         {row{101.0, 100.0, 2, 2, false}, row{101.0001, 100.0, 2, 2, true}, row{99.0, 100.0, 2, 2, false},
          row{98.9999, 100.0, 2, 2, true}, row{100.0, 100.0, 6, 11, true}, row{100.0, 100.0, 1, 2, false}})
        EXPECT_EQ(sg::coupling_tables_outdated(r.debye, r.old, r.cycle, r.poisson), r.rebuild)
            << r.debye << " " << r.old << " " << r.cycle << " " << r.poisson;
}

// sqrt(k_B T eps0 eps / (e^2 n)) for the flat GaAs device's density; an
// empty device falls back on 30 nm.
TEST_F(NegfResults, DebyeScreeningLength) {
    gv::poisson_counter = 2;
    gv::cycle_counter = 2;
    for (int z = 1; z <= 3; ++z)
        gv::densityv(z) = 0.327861e-6;
    auto r = run_captured([] { sg::calculatescreeninglength(0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_NEAR(pc::debye_screening_length, 75.0621, 1e-3);
    const std::string label = "      Debye screening length = ";
    const auto at = r.out.find(label);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NEAR(std::stod(r.out.substr(at + label.size(), 16)), 7.50621, 1e-5);
    // A length that moved from the start value rebuilds the tables and is kept as the old one.
    EXPECT_NEAR(sg::old_debye_screening_length(), 75.0621, 1e-3);
    EXPECT_EQ(test_support::lines(
                  test_support::read_file(dir_ / "convergence" / "screening_length_Debye_ind000.dat")),
              (std::vector<std::string>{" 0.750621E+01"}));
    // One per cent more density moves the length by half a per cent: no
    // rebuild, and the old length stays that of the last rebuild.
    for (int z = 1; z <= 3; ++z)
        gv::densityv(z) = 1.01 * 0.327861e-6;
    r = run_captured([] { sg::calculatescreeninglength(0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_NEAR(pc::debye_screening_length, 75.0621 / std::sqrt(1.01), 1e-3);
    EXPECT_NEAR(sg::old_debye_screening_length(), 75.0621, 1e-3);
    EXPECT_TRUE(test_support::contains(r.out, "did not change strongly")) << r.out;

    for (int z = 1; z <= 3; ++z)
        gv::densityv(z) = 0.0;
    r = run_captured([] { sg::calculatescreeninglength(0); });
    EXPECT_EQ(pc::debye_screening_length, 300.0);
    EXPECT_EQ(sg::old_debye_screening_length(), 300.0);
    EXPECT_TRUE(test_support::contains(r.out, "A problem in the calculation of the Debye screening length"))
        << r.out;
    EXPECT_FALSE(test_support::contains(r.out, "density variance")) << r.out;
}

// The current of the transmission carries the in-plane density of states of
// the device's own mass: the same transmission at twice the mass carries
// twice the current. Equal chemical potentials carry none.
TEST_F(NegfResults, CurrentFromTheTransmissionScalesWithTheMass) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            gv::greenrt4(1, 1, j, i) = complex8(0.01 * j, -0.02 * i);
            gv::greenrt4(1, 3, j, i) = complex8(0.005, -0.01 * (i + j));
            gv::selfbrt5(1, 1, j, i, 1) = complex8(-0.3, -0.4 * j);
        }
    pc::muv = {0.15, 0.05};
    auto current = [this](double m) {
        set_mass(m);
        const auto r = run_captured([] { sg::gettransmission(0, 0.1); });
        EXPECT_FALSE(r.stopped()) << r.out;
        const auto rows = test_support::lines(
            test_support::read_file(dir_ / "test_debug" / "current_transmission_ind000.dat"));
        EXPECT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], " voltage[V]  current[???]");
        return test_support::numbers_of(rows[1]);
    };
    const auto light = current(0.067);
    const auto heavy = current(0.134);
    ASSERT_EQ(light.size(), 2u);
    ASSERT_EQ(heavy.size(), 2u);
    EXPECT_NE(light[1], 0.0);
    EXPECT_NEAR(heavy[1], 2.0 * light[1], 1e-5 * std::abs(heavy[1])); // six digits of the files
    pc::muv = {0.1, 0.1};
    EXPECT_EQ(current(0.067)[1], 0.0);
}

// One row per in-plane energy up to E (equality included), from the highest
// down: the in-plane wave vector of E - Ez (1/cm) and the values along z.
TEST_F(NegfResults, InPlaneResolvedRows) {
    gv::greendirectory_k_resolvedc = "k/";
    fs::create_directories(dir_ / "k");
    ASSERT_TRUE(gv::non_par_massm.allocate({3, 3}));
    gv::non_par_massm.fill(0.067);
    ASSERT_TRUE(gv::selfrt4.allocate({1, -1, 1, 1}, {3, 1, 3, 3}));
    for (int z = 1; z <= 3; ++z)
        gv::selfrt4(z, 0, 2, 3) = complex8(0.5 * z, -0.25 * z);
    const auto r = run_captured([] { sg::in_plane_output(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    auto rows = [this](const char* name) {
        std::vector<std::vector<double>> v;
        for (const auto& l : test_support::lines(test_support::read_file(dir_ / "k" / name)))
            v.push_back(test_support::numbers_of(l));
        return v;
    };
    const auto first = rows("im_G_lesser001.dat");
    ASSERT_EQ(first.size(), 1u); // E(1) = Ez(1): one row, k = 0
    EXPECT_EQ(first[0], (std::vector<double>{0.0, 1e-3, 2e-3, 3e-3}));
    const auto last = rows("im_sigma_R003.dat");
    ASSERT_EQ(last.size(), 3u);
    const double k1 = std::sqrt(0.1 / 3.80998 * 0.067) * 1e8;
    EXPECT_EQ(last[0][0], 0.0);
    EXPECT_NEAR(last[1][0], k1, 5e-6 * k1);
    EXPECT_NEAR(last[2][0], std::sqrt(2.0) * k1, 5e-6 * k1);
    EXPECT_EQ(last[1], (std::vector<double>{last[1][0], -0.25, -0.5, -0.75}));
    EXPECT_EQ(rows("re_sigma_R003.dat")[1], (std::vector<double>{last[1][0], 0.5, 1.0, 1.5}));
    EXPECT_EQ(rows("spectral002.dat").size(), 2u);
    EXPECT_EQ(rows("spectral002.dat")[0], (std::vector<double>{0.0, 0.02, 0.02, 0.02}));
}
