// The outer sweep: its kind and steps, the head of each step with the
// temperature advance and the sweep tables, the integrated-density headers
// and the choice of the starting potential.
#include "main/outer_sweep.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <filesystem>

namespace fs = std::filesystem;
namespace gp = sq3::mod_global_parameters;
namespace ms = sq3::main_program;
using test_support::has_line;
using test_support::lines;

// Gives each test its own scratch directory, named after the test, so relative paths such as
// "out/" cannot meet files of another test. The settings are made after reset_all(), so the reset
// cannot undo them. TearDown leaves the directory before deleting it.
class OuterSweepTest : public ::testing::Test {
  protected:
    // old_dir is stored before the directory changes, and TearDown returns to it.
    fs::path dir, old_dir;
    void SetUp() override {
        old_dir = fs::current_path();
        dir = test_support::fresh_dir(std::string("outer_sweep_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::current_path(dir);
        sq3::run_state::reset_all();
        sq3::system_specific_module::outputdirc = "out/";
        fs::create_directories("out");
        // The dimension becomes part of the output file names, as in sweep_temperature1D.dat and
        // potentials_store1D.raw.
        sq3::dimension::dimensionc = "1D";
    }
    void TearDown() override {
        fs::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
};

// A step count of 3 means four passes, 0 to 3, because pass 0 runs at the starting temperature.
// Each later pass adds the step size once: 300, 350, 400, 450.
TEST_F(OuterSweepTest, TemperatureSweepRunsFourStepsAndAdvancesTheTemperature) {
    gp::lattice_temp = 300.0;
    gp::temperaturesweepl = true;
    gp::temperaturesweepstepsize = 50.0;
    gp::temperaturesweepnumberofsteps = 3;
    auto s = ms::prepare_outer_sweep();
    EXPECT_TRUE(s.outer_sweep_l);
    // Trimmed first, so blanks that pad the stored text do not matter.
    EXPECT_EQ(std::string(sq3::fortran_text::trim(s.sweeptypec)), "temperature");
    EXPECT_EQ(s.number_of_outer_steps, 3);

    std::vector<double> temperatures;
    std::string step2;
    for (int step = 0; step <= s.number_of_outer_steps; ++step) {
        // A new capture for each pass, so step2 holds the head of that step alone.
        sq3::out::capture cap;
        ms::outer_sweep_head(s, step);
        temperatures.push_back(gp::lattice_temp);
        if (step == 2) step2 = cap.str();
    }
    // Exact comparison is fine here because these whole numbers and their sums have exact binary
    // values.
    EXPECT_EQ(temperatures, (std::vector<double>{300.0, 350.0, 400.0, 450.0}));
    EXPECT_EQ(lines(step2),
              (std::vector<std::string>{" ", " main: " + std::string(69, '*'),
                                        " Outer sweep: OuterSweepStep =       2 (temperature sweep)",
                                        "       " + std::string(69, '*'), " "}));
    EXPECT_TRUE(fs::exists("out/sweep_temperature1D.dat"));
    EXPECT_TRUE(fs::exists("out/sweep_temperature_DOS_Nc_Nv1D.dat"));
    ASSERT_NE(ms::temperature_sweep_table(), nullptr);
    // The mobility table comes with the simple-scattering Monte Carlo only.
    EXPECT_FALSE(fs::exists("mobility_TemperatureSweep.dat"));
}

TEST_F(OuterSweepTest, AlloySweepAdvancesTheFirstSweepingConstantProfile) {
    namespace pc = sq3::mod_para_constant;
    // The profiles are one that stays fixed and two marked for sweeping, so the test can tell
    // "first marked" from both "first" and "all marked".
    sq3::alloy_records::type_constant fixed, swept;
    fixed.xalloy = 0.1;
    swept.xalloy = 0.2;
    swept.sweep_activel = true;
    pc::para_constant = {fixed, swept, swept};
    pc::alloysweepl = true;
    pc::alloysweepnumberofsteps = 2;
    pc::alloysweepconcstep = 0.05;
    gp::lattice_temp = 300.0;
    auto s = ms::prepare_outer_sweep();
    EXPECT_TRUE(s.outer_sweep_l);
    EXPECT_EQ(s.number_of_outer_steps, 2);
    // The number counts from 1: profile 2 is para_constant[1], the first entry with sweep_activel
    // set.
    EXPECT_EQ(s.swept_alloy_function, 2);

    std::vector<double> contents;
    std::string step1;
    for (int step = 0; step <= s.number_of_outer_steps; ++step) {
        sq3::out::capture cap;
        ms::outer_sweep_head(s, step);
        // Read after the head has run, so it is the content this step would use: 0.2 in pass 0,
        // then 0.25 and 0.3.
        contents.push_back(pc::para_constant[1].xalloy);
        if (step == 1) step1 = cap.str();
    }
    ASSERT_EQ(contents.size(), 3u);
    // Compared with a small tolerance because repeated addition of 0.05 is rounded in binary. The
    // profiles that must not move are compared exactly below.
    EXPECT_DOUBLE_EQ(contents[0], 0.2);
    EXPECT_DOUBLE_EQ(contents[1], 0.25);
    EXPECT_DOUBLE_EQ(contents[2], 0.3);
    // Only the first sweeping profile moves, and the temperature stays.
    EXPECT_EQ(pc::para_constant[0].xalloy, 0.1);
    EXPECT_EQ(pc::para_constant[2].xalloy, 0.2);
    EXPECT_EQ(gp::lattice_temp, 300.0);
    const auto l = lines(step1);
    // The five framing lines seen in the temperature sweep plus two about the alloy, which stand
    // at l[3] and l[4].
    ASSERT_EQ(l.size(), 7u) << step1;
    EXPECT_EQ(l[2], " Outer sweep: OuterSweepStep =       1 (alloy sweep)");
    EXPECT_EQ(l[3], "       Setup of alloy concentration done for alloy concentration sweep step.");
    // Step 1 prints 0.2 + 0.05 with three decimals.
    EXPECT_EQ(l[4], "       alloy concentration =     0.250 ");
    EXPECT_FALSE(fs::exists("out/sweep_alloy1D.dat"));

    // With the temperature swept as well only the temperature advances.
    gp::temperaturesweepl = true;
    gp::temperaturesweepstepsize = 10.0;
    gp::temperaturesweepnumberofsteps = 1;
    // The sweep has to be prepared again, since s still describes the alloy sweep. The alloy
    // content starts from the 0.3 the loop above left behind and must still be 0.3 afterwards.
    s = ms::prepare_outer_sweep();
    sq3::out::capture cap;
    ms::outer_sweep_head(s, 0);
    // Step 0 leaves the 300 as it is and step 1 adds 10, hence 310.
    ms::outer_sweep_head(s, 1);
    EXPECT_EQ(gp::lattice_temp, 310.0);
    EXPECT_DOUBLE_EQ(pc::para_constant[1].xalloy, 0.3);
    EXPECT_FALSE(
        has_line(cap.str(), "       Setup of alloy concentration done for alloy concentration sweep step."));
}

TEST_F(OuterSweepTest, WithoutSweepOneStepAndNoHead) {
    gp::lattice_temp = 300.0;
    auto s = ms::prepare_outer_sweep();
    EXPECT_FALSE(s.outer_sweep_l);
    // Zero further steps still means one pass, step 0, for which the head prints nothing and
    // changes nothing.
    EXPECT_EQ(s.number_of_outer_steps, 0);
    sq3::out::capture cap;
    ms::outer_sweep_head(s, 0);
    EXPECT_EQ(cap.str(), "");
    EXPECT_EQ(gp::lattice_temp, 300.0);
    EXPECT_FALSE(fs::exists("out/sweep_alloy1D.dat"));
}

TEST_F(OuterSweepTest, NegativeStepsRunNoOuterStep) {
    gp::temperaturesweepl = true;
    // With passes running from 0 to the step count, -1 leaves none, unlike 0, which leaves one.
    // The potential is allocated in the first outer step, so its absence shows that no step was
    // set up.
    gp::temperaturesweepnumberofsteps = -1;
    sq3::out::capture cap;
    EXPECT_NO_THROW(ms::outer_sweep());
    EXPECT_FALSE(sq3::potentials::phiv.allocated());
}

TEST_F(OuterSweepTest, IntegratedDensityHeadersFollowTheClustersOnTheGrid) {
    struct row {
        std::vector<int> belongs;
        int ncl;
    };
    // An empty list gives 0, and so do entries of 0 or below. In {1, 3, 2, 3} the repeated 3 adds
    // no further cluster, so the result is 3.
    for (const auto& r : {row{{}, 0}, row{{0, -1}, 0}, row{{1, 3, 2, 3}, 3}}) {
        sq3::mod_belongs_to_cluster::belongs_to_cluster = r.belongs;
        EXPECT_EQ(ms::region_clusters_on_grid(), r.ncl);
    }
    // Every heading is padded to 12 characters. Clusters are numbered from 1 with three digits
    // between the index and the total, so n clusters give n + 2 columns.
    EXPECT_EQ(ms::integrated_density_headers(0), (std::vector<std::string>{"sweep_index ", "Total       "}));
    EXPECT_EQ(ms::integrated_density_headers(2),
              (std::vector<std::string>{"sweep_index ", "Cl_001      ", "Cl_002      ", "Total       "}));
}

TEST_F(OuterSweepTest, StartingPotentialTakesTheFirstSourceAsked) {
    namespace fc = sq3::flow_control;
    namespace imp = sq3::mod_import_data;
    // The blocks below share this one array and the source flags, and each builds on what the
    // previous one left, so their order matters.
    auto& phiv = sq3::potentials::phiv;

    // Zero potential wins over a read-back: nothing is read.
    phiv.allocate({3}, 0.25);
    sq3::control_numeric::zeropotentiall = true;
    // No stored potential exists in the scratch directory, so an attempt to read one would not end
    // in the single line expected below.
    fc::raw_pot_inl = true;
    {
        sq3::out::capture cap;
        ms::starting_potential();
        EXPECT_EQ(cap.str(), " main: Setting electrostatic potential to zero.\n");
    }
    // The array was filled with 0.25, so zeros here can only come from the call.
    for (double v : phiv)
        EXPECT_EQ(v, 0.0);

    // An imported potential together with the read-back stops.
    sq3::control_numeric::zeropotentiall = false;
    // raw_pot_inl is still true from the block above, which makes this the forbidden pair.
    imp::import_potential_datal = true;
    imp::potential_datam.allocate({3, 1});
    for (int a = 1; a <= 3; ++a)
        imp::potential_datam(a, 1) = a;
    {
        sq3::out::capture cap;
        // The stop must come before the imported array is released, because the next block still
        // copies from it.
        EXPECT_THROW(ms::starting_potential(), sq3::stop_exception);
        const auto l = lines(cap.str());
        ASSERT_EQ(l.size(), 8u) << cap.str();
        EXPECT_EQ(l.front(), " Error main: You specified that you want to read in the");
        EXPECT_EQ(l.back(), "             This is not possible. You have to choose only one option.");
    }

    // The imported potential alone is copied and released.
    fc::raw_pot_inl = false;
    {
        sq3::out::capture cap;
        ms::starting_potential();
        EXPECT_TRUE(has_line(
            cap.str(),
            " main: Electrostatic potential imported from file and interpolated onto simulation grid."));
        EXPECT_TRUE(
            has_line(cap.str(), " Warning main: How shall we treat the built-in potential in this case?"));
    }
    EXPECT_EQ(phiv(1), 1.0);
    EXPECT_EQ(phiv(3), 3.0);
    // The values now live in phiv, and the import buffer is given back once they are copied.
    EXPECT_FALSE(imp::potential_datam.allocated());

    // Read back with no sweep index: no index line, the file without index
    // is asked for (there is none here).
    imp::import_potential_datal = false;
    fc::raw_pot_inl = true;
    // A negative index selects the file name without an index. No such file has been written, so
    // the call stops after announcing the name.
    fc::raw_sweep_index = -1;
    {
        sq3::out::capture cap;
        EXPECT_THROW(ms::starting_potential(), sq3::stop_exception);
        EXPECT_EQ(test_support::printed_line(cap.str(), 1),
                  " Reading in potential from file 'potentials_store1D.raw' ...");
        EXPECT_FALSE(has_line(cap.str(), " main: raw-sweep-index = "));
    }

    // Read back with a sweep index: the potential stored under that index
    // replaces the current one; the Fermi levels are read only when asked.
    namespace sd = sq3::save_data;
    sd::builtinpotential_cll = false;
    sd::builtinpotentiall = false;
    // Of these three quantities only the potential is switched on for saving.
    sd::phivl = true;
    // These values are exact in binary, so the round trip through the file can be checked with
    // plain equality.
    phiv(1) = 0.5;
    phiv(2) = -1.5;
    phiv(3) = 2.25;
    // The last argument is the sweep index; it has to match the raw_sweep_index set below for the
    // file to be found.
    sq3::save_data_unformatted::save_potentials("", true, false, 2);
    // Overwrites the array after saving, so the old values can return only by being read from the
    // file.
    phiv.fill(9.0);
    fc::raw_sweep_index = 2;
    fc::raw_fermi_inl = false;
    {
        sq3::out::capture cap;
        ms::starting_potential();
        // The expected line is built with the program's own formatter, so the spacing in front of
        // the number follows the same rule.
        EXPECT_TRUE(has_line(cap.str(), sq3::fortran_format::free_format({"main: raw-sweep-index = ", 2})))
            << cap.str();
    }
    EXPECT_EQ(phiv(1), 0.5);
    EXPECT_EQ(phiv(2), -1.5);
    EXPECT_EQ(phiv(3), 2.25);
}
