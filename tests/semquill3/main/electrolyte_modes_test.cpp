// Flow-schemes 30, 32 and 33 on a 1D semiconductor-electrolyte line, with
// the electrolyte services, the Poisson block and the output stood in: the
// ion concentrations from the pH, the interface tables and the pH loop.
#include "main/driver_modes.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include "bio/electrolyte_data.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "densities/add_interface_states.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "main/driver_calls.hpp"
#include "output/control_output.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

namespace calls = sq3::main_program::driver_calls;
namespace ist = sq3::interfacestates;
namespace ec = sq3::mod_electrolytecontent;
namespace g = sq3::gitter;
using sq3::potentials::phiv;

constexpr double q = 1.602176634e-19;

class ElectrolyteModes : public ::testing::Test {
  protected:
    fs::path dir, old_dir;
    std::vector<int> outputs;
    std::vector<double> ionic_output_ph;
    bool spatial_pka = false;

    void SetUp() override {
        old_dir = fs::current_path();
        dir = test_support::fresh_dir(std::string("electrolyte_modes_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::current_path(dir);
        sq3::run_state::reset_all();
        sq3::system_specific_module::outputdirc = "out/";
        fs::create_directories("out/electrolyte");
        fs::create_directories("out/band_structure");
        sq3::control_output::band_struc_directory_out = "out/band_structure/";
        // Semiconductor (material 1) in cells 1-5, electrolyte (material 2)
        // in cells 6-10: the interface is node 6.
        grid_test::mesh({{grid_test::even_planes(10)}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}});
        sq3::mod_physical_constants::electron_charge = -q;
        sq3::mod_input_scaling::n2d0 = 1e16; // 1e12 cm^-2
        phiv.allocate({g::lengvecv}, 0.0);
        g::electrolyte_presentm.allocate({g::lengvecv, 4}, 0);
        for (int a = 1; a <= g::lengvecv; ++a)
            if (g::mat_numberv(a) == 2) g::electrolyte_presentm(a, 1) = 1;
        ist::num_interface_states = 2;
        ist::state_typev = {"fixed-charge", "electrolyte"};
        ist::ph_valuev = {0.0, 7.0};
        ist::conc_ionsv = {0.0, 0.0};
        ist::pos_interface_statesv = {{1, 2}, {1, 2}};
        sq3::mod_params_ion::params_ion.assign(4, {});
        sq3::mod_params_electrolyte::params_electrolyte.resize(1);

        calls::electrolytedirectoryc = [](int) { return std::string("out/electrolyte/"); };
        calls::includebuffer = [](int) { return false; };
        calls::pka_spatialdependence = [this](int) { return spatial_pka; };
        calls::number_of_all_ions = [] { return 4; };
        calls::name_of_ion = [](int i) { return "ion_with_a_long_name_" + std::to_string(i); };
        calls::outputionicstrength = [this](double ph, std::optional<int>) { ionic_output_ph.push_back(ph); };
        calls::outputdebyescreeninglength = [](double, std::optional<int>) {};
        calls::calcgridpointdepionicstrength = [](bool) {};
        // The charge at the interface point follows the potential of node 1.
        calls::interfacedensity = [](std::span<const double> p, bool, sq3::array2<double>& d) {
            d(1, 1) = q * 1e16 * 2.0 * p[0];
        };
        calls::poissonboltzmannpotential = [](double p) { return p - 0.25; };
        // The potential of the solve is 0.01 V per pH unit.
        calls::poisson_block = [] { std::fill(phiv.begin(), phiv.end(), 0.01 * ist::ph_valuev[1]); };
        calls::output = [this](std::optional<int> s) { outputs.push_back(s.value_or(-1)); };
    }
    void TearDown() override {
        fs::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
    static test_support::captured run(int scheme, int step = 0) {
        return test_support::run_captured([&] { sq3::main_program::electrolyte_mode(scheme, step, {}); });
    }
    // The numbers of each line after the header.
    static std::vector<std::vector<double>> rows(const std::string& name) {
        std::vector<std::vector<double>> r;
        std::istringstream in(test_support::read_file(name));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::vector<double> v;
            for (double x; l >> x;)
                v.push_back(x);
            r.push_back(v);
        }
        return r;
    }
};

} // namespace

// The proton concentration of the electrolyte state and the last four ion
// species follow the pH; at pH 7 neither neutralising ion is present, and a
// pH above 14 stops the run.
TEST_F(ElectrolyteModes, IonConcentrationsFollowThePh) {
    struct row {
        double ph;
        std::array<double, 4> ions; // proton, hydroxide, anion, cation
    };
    for (const row& c : std::vector<row>{{3.0, {1e-3, 1e-11, 1e-3 - 1e-11, 0.0}},
                                         {7.0, {1e-7, 1e-7, 0.0, 0.0}},
                                         {11.0, {1e-11, 1e-3, 0.0, 1e-3 - 1e-11}}}) {
        SCOPED_TRACE(c.ph);
        sq3::main_program::set_ion_concentrations(2, c.ph);
        EXPECT_NEAR(ist::conc_ionsv[1], c.ions[0], 1e-6 * c.ions[0]);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(sq3::mod_params_ion::params_ion[i].concentration, c.ions[i],
                        1e-9 * std::abs(c.ions[i]));
    }
    const auto r = test_support::run_captured([] { sq3::main_program::set_ion_concentrations(2, 14.5); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error main: pH value cannot be larger than '14'.");
}

// 32 sets the potential to -1 V ... +1 V in steps of 0.05 V, the middle
// value exactly 0, and writes the interface potential and density of each.
TEST_F(ElectrolyteModes, InterfacePotentialSweepWritesFortyOneLines) {
    const auto r = run(32);
    ASSERT_FALSE(r.stopped()) << r.out;
    const std::string name = "out/electrolyte/InterfaceDensity_vs_Potential1D.dat";
    EXPECT_EQ(test_support::lines(test_support::read_file(name))[0],
              " voltage [V]    interface potential [V] interface density (1*10^12 [e/cm^2])");
    const auto v = rows(name);
    ASSERT_EQ(v.size(), 41u);
    for (std::size_t k = 0; k < v.size(); ++k) {
        ASSERT_EQ(v[k].size(), 3u);
        EXPECT_NEAR(v[k][0], -1.0 + 0.05 * static_cast<double>(k), 1e-6);
        EXPECT_NEAR(v[k][1], v[k][0] - 0.25, 1e-6);
        EXPECT_NEAR(v[k][2], 2.0 * v[k][0], 1e-6);
    }
    EXPECT_EQ(v[20][0], 0.0);
    EXPECT_NEAR(phiv(1), 1.0, 1e-9);
    EXPECT_TRUE(test_support::has_line(r.out, " main: Electrolyte done"));
}

// 30 with a pH sweep of two steps: three pH values, each with its Poisson
// solution, its interface line in both tables, its output and its column of
// the potential table; the pH of the electrolyte ends at the last value.
// Without a sweep one pH value runs and nothing is written per step.
TEST_F(ElectrolyteModes, PhSweepSolvesAndTabulatesEveryPhValue) {
    ec::ph_valuesweepl = true;
    ec::ph_valuesweepnumberofsteps = 2;
    ec::ph_valuesweepstepsize = 1.0;
    ist::ph_valuev[1] = 5.0;
    const auto r = run(30, 0);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(outputs, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ionic_output_ph, (std::vector<double>{5.0, 6.0, 7.0}));
    EXPECT_EQ(ist::ph_valuev[1], 7.0);
    EXPECT_TRUE(test_support::has_line(r.out, " main: Electrolyte with pH value =         6.000000"));
    const auto by_ph = rows("out/electrolyte/InterfacePotentialDensity_vs_pH1D.dat");
    const auto by_sweep = rows("out/electrolyte/InterfacePotentialDensity_vs_sweep1D.dat");
    ASSERT_EQ(by_ph.size(), 3u);
    ASSERT_EQ(by_sweep.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const double ph = 5.0 + static_cast<double>(k);
        EXPECT_EQ(by_ph[k][0], ph);
        EXPECT_NEAR(by_ph[k][1], 0.01 * ph - 0.25, 1e-9);
        EXPECT_NEAR(by_ph[k][2], 0.02 * ph, 1e-9);
        EXPECT_EQ(by_sweep[k][0], 0.0); // the step of the voltage-sweep loops
        EXPECT_EQ(std::vector<double>(by_sweep[k].begin() + 1, by_sweep[k].end()), by_ph[k]);
    }
    // Position and one potential column per pH value (the file has no header
    // line, so rows() starts at the second address).
    const auto all = rows("out/band_structure/potential_for_all_pH1D.dat");
    ASSERT_FALSE(all.empty());
    ASSERT_EQ(all[0].size(), 4u);
    EXPECT_NEAR(all[0][1], 0.05, 1e-9);
    EXPECT_NEAR(all[0][3], 0.07, 1e-9);

    // A later step of the voltage-sweep loops appends to the sweep table.
    ec::ph_valuesweepl = false;
    outputs.clear();
    ist::ph_valuev[1] = 5.0;
    ASSERT_FALSE(run(30, 1).stopped());
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(ist::ph_valuev[1], 5.0);
    EXPECT_EQ(rows("out/electrolyte/InterfacePotentialDensity_vs_pH1D.dat").size(), 1u);
    const auto appended = rows("out/electrolyte/InterfacePotentialDensity_vs_sweep1D.dat");
    ASSERT_EQ(appended.size(), 4u);
    EXPECT_EQ(appended[3], (std::vector<double>{1.0, by_ph[0][0], by_ph[0][1], by_ph[0][2]}));
}

// 33 computes the ion concentrations alone, after the header of the buffer
// table; grid-point dependent pKa values belong to 30 and stop the run after
// the outputs of the first pH value.
TEST_F(ElectrolyteModes, BufferSweep) {
    ec::ph_valuesweepl = true;
    ec::ph_valuesweepnumberofsteps = 1;
    ec::ph_valuesweepstepsize = 2.0;
    ist::ph_valuev[1] = 4.0;
    auto r = run(33);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(ionic_output_ph, (std::vector<double>{4.0, 6.0}));
    EXPECT_NEAR(sq3::mod_params_ion::params_ion[0].concentration, 1e-6, 1e-15);
    EXPECT_EQ(
        test_support::lines(test_support::read_file("out/electrolyte/BufferIonConc_vs_pH1D.dat")),
        std::vector<std::string>{"   pH           ion_with_a_l  ion_with_a_l  ion_with_a_l  ion_with_a_l "
                                 "IonicStrength         pKa'  "});
    EXPECT_TRUE(test_support::has_line(r.out, " main: Buffer done"));

    spatial_pka = true;
    ionic_output_ph.clear();
    r = run(33);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ionic_output_ph, (std::vector<double>{6.0}));
    EXPECT_EQ(test_support::tail(r.out, 2),
              (std::vector<std::string>{" Error main: If you want to use 'pKa-spatial-dependence = yes',",
                                        "             you should switch to flow-scheme = 30."}));
}
