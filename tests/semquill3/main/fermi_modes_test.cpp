// Flow-schemes 702, 703, 704 and 710 with the cluster Fermi-level setters,
// the Poisson block, the output and the contact-block-reduction calls stood
// in: which levels go to which cluster, the bias steps of 703, and how runs
// that share one voltage list claim its steps through marker files.
#include "main/driver_modes.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "main/driver_calls.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

namespace calls = sq3::main_program::driver_calls;
namespace pot = sq3::potentials;

struct level_call {
    int cluster;
    std::string carrier; // "" for a region cluster
    double level;
    bool operator==(const level_call&) const = default;
};
std::ostream& operator<<(std::ostream& o, const level_call& c) {
    return o << "(" << c.cluster << " " << c.carrier << " " << c.level << ")";
}

class FermiModes : public ::testing::Test {
  protected:
    fs::path dir, old_dir;
    std::vector<level_call> levels;
    std::vector<bool> classical_at_poisson;
    std::vector<int> outputs, transported;
    std::vector<double> bias_voltages;
    std::function<void(int)> during_transport; // called inside the transport of a step

    void SetUp() override {
        old_dir = fs::current_path();
        dir = test_support::fresh_dir(std::string("fermi_modes_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::current_path(dir);
        sq3::run_state::reset_all();
        sq3::system_specific_module::outputdirc = "out/";
        fs::create_directories("out/sweep_ctrl");
        grid_test::mesh({{grid_test::even_planes(4)}});
        pot::phiv.allocate({sq3::gitter::lengvecv}, 0.5);
        pot::builtinpotentialv.allocate({sq3::gitter::lengvecv}, 0.0);

        calls::applyfermitoregioncluster = [this](int c, double v) { levels.push_back({c, "", v}); };
        calls::applyfermitoquantumcluster = [this](int c, std::string_view carrier, double v,
                                                   std::string_view mode) {
            EXPECT_EQ(mode, "quantum-Fermi-level");
            levels.push_back({c, std::string(carrier), v});
        };
        calls::poisson_block = [this] { classical_at_poisson.push_back(sq3::poisson_control::classl); };
        calls::output = [this](std::optional<int> step) { outputs.push_back(step.value_or(-1)); };
        calls::dft_linear_poisson3d = [](std::span<double> v, std::string_view charge) {
            EXPECT_EQ(charge, "bg");
            std::fill(v.begin(), v.end(), 0.01);
        };
        calls::calc_cbr_phi_bias = [this](std::span<double> phi, double, double, double, double v, double) {
            for (double p : phi)
                EXPECT_EQ(p, 0.0); // the bias starts from a zero potential
            bias_voltages.push_back(v);
        };
        calls::allocate_cbr = [] {};
        calls::calc_cbr_states = [](std::span<const double>, int) {};
        calls::cbr_routine_qv = [this](int i) {
            transported.push_back(i);
            if (during_transport) during_transport(i);
        };
        calls::deallocate_cbr = [] {};
    }
    void TearDown() override {
        fs::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
    static void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
    static test_support::captured fermi(int scheme, int step = 1) {
        return test_support::run_captured([&] { sq3::main_program::fermi_level_mode(scheme, step); });
    }
    static test_support::captured external_sweep() {
        int step = 0;
        return test_support::run_captured([&] { sq3::main_program::external_sweep_cbr(step); });
    }
    static const std::string parameters;
};

const std::string FermiModes::parameters = "'x position' 10.0\n'angle' 0.5\n'start' 2d0\n'end' 40.0\n";

} // namespace

// 702 and 704 pin fixed region clusters, 702 to the negated voltage of the
// first swept contact; then the Poisson block runs, quantum-mechanically
// after 702 and classically after 704.
TEST_F(FermiModes, FixedClustersGetTheirLevels) {
    sq3::type_of_voltagesweep sweep;
    sweep.actualvoltagev = {0.3};
    sq3::voltage_sweep::voltagesweepv = {sweep};
    struct row {
        int scheme;
        std::vector<level_call> levels;
        bool classical;
    };
    for (const row& c : std::vector<row>{
             {702, {{2, "", -0.3}, {3, "", -0.3}, {6, "", -0.3}, {7, "", -0.3}}, false},
             {704, {{1, "", -4.0}, {2, "", -4.0}, {6, "", -4.0}}, true},
         }) {
        SCOPED_TRACE(c.scheme);
        levels.clear();
        classical_at_poisson.clear();
        const auto r = fermi(c.scheme);
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(classical_at_poisson, std::vector<bool>{c.classical});
    }
    // Without a voltage sweep 702 has no voltage to apply.
    sq3::voltage_sweep::voltagesweepv.clear();
    const auto r = fermi(702);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::printed_line(r.out, -1),
              "             but no voltage sweep is defined (keyword $voltage-sweep, sweep-number = 1).");
}

// 703: four bias steps, each with the stored quantum-cluster levels, cluster
// 7 biased by -0.05 V per step and the output numbered by the bias step;
// then the run ends by design.
TEST_F(FermiModes, CheatFermiRunsFourBiasStepsAndEnds) {
    namespace qm = sq3::mod_qm_cluster_grid_points;
    qm::fermilevelconstantchargev[0].fermi_levelv = {0.1, 0.2};
    qm::fermilevelconstantchargev[1].fermi_levelv = {-1.1, -1.2};
    const auto r = fermi(703);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(outputs, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(classical_at_poisson, std::vector<bool>(4, false));
    ASSERT_EQ(levels.size(), 20u);
    for (int b = 0; b <= 3; ++b) {
        const auto at = levels.begin() + 5 * b;
        EXPECT_EQ(std::vector<level_call>(at, at + 5),
                  (std::vector<level_call>{
                      {1, "el", 0.1}, {2, "el", 0.2}, {1, "hl", -1.1}, {2, "hl", -1.2}, {7, "", -0.05 * b}}))
            << "bias step " << b;
    }
}

// 710 takes every step of "indexmap.dat" whose marker does not exist yet,
// claims it by creating the marker, and computes the transport at the
// potential of its voltage on top of the background; a second run repeats
// nothing. A bad record ends the list.
TEST_F(FermiModes, ExternalSweepTakesEveryUnclaimedStepOnce) {
    write("out/parameters.dat", parameters);
    write("out/indexmap.dat", "1 0.1\n\n2 2d-1\n3 0.3\nend of list\n4 0.4\n");
    const auto r = external_sweep();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(transported, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(outputs, transported);
    EXPECT_EQ(bias_voltages, (std::vector<double>{0.1, 0.2, 0.3}));
    for (const char* m : {"idx001.dat", "idx002.dat", "idx003.dat"})
        EXPECT_TRUE(fs::exists(fs::path("out/sweep_ctrl") / m)) << m;
    EXPECT_FALSE(fs::exists("out/sweep_ctrl/idx004.dat"));
    EXPECT_TRUE(test_support::has_line(r.out, " x position  10.000000000000000"))
        << r.out; // the labels and values are echoed
    EXPECT_TRUE(
        test_support::has_line(r.out, " main: Begin voltage step:            2  0.20000000000000001"));
    EXPECT_DOUBLE_EQ(pot::builtinpotentialv(1), 0.5 + 0.01);
    EXPECT_DOUBLE_EQ(pot::phiv(1), 0.5 + 0.01); // the stood-in bias adds nothing

    transported.clear();
    const auto again = external_sweep();
    ASSERT_FALSE(again.stopped()) << again.out;
    EXPECT_TRUE(transported.empty());
}

// Two runs on one list split its steps: the second starts while the first
// computes its first step, and neither takes a step the other has claimed.
// A marker that exists already, also as a link, is never followed or taken.
TEST_F(FermiModes, RunsSharingOneListSplitItsSteps) {
    write("out/parameters.dat", parameters);
    write("out/indexmap.dat", "1 0.1\n2 0.2\n3 0.3\n4 0.4\n5 0.5\n");
    fs::create_symlink("../elsewhere.dat", "out/sweep_ctrl/idx004.dat");
    std::vector<int> second_run;
    during_transport = [&](int i) {
        if (i != 1) return;
        during_transport = nullptr;
        const auto first_run = transported;
        transported.clear();
        EXPECT_FALSE(external_sweep().stopped());
        second_run = transported;
        transported = first_run;
    };
    ASSERT_FALSE(external_sweep().stopped());
    EXPECT_EQ(transported, (std::vector<int>{1}));
    EXPECT_EQ(second_run, (std::vector<int>{2, 3, 5}));
    EXPECT_FALSE(fs::exists("out/elsewhere.dat"));
}

// Missing, short or malformed control files, and a missing marker folder,
// stop the run with a message that names the file; a missing file also the
// folder it was looked for in.
TEST_F(FermiModes, ControlFileFaultsStopTheRun) {
    struct row {
        std::string parameters; // "" : no file
        bool marker_folder;
        std::vector<std::string> last_lines;
        bool index_map = true;
    };
    const std::string looked_in =
        "             Looked for it in the output directory: " + (fs::current_path() / "out").string();
    for (const row& c : std::vector<row>{
             {"", true, {" Error main: Could not open 'parameters.dat'!", looked_in}},
             {parameters, true, {" Error main: Could not open 'indexmap.dat'!", looked_in}, false},
             {"a 1.0\nb 2.0\nc 3.0\n",
              true,
              {" Error main: Could not read record            4  of 'parameters.dat': out/parameters.dat",
               "             The file ends before its four records (a label and a real value each)."}},
             {"a 1.0\nb two\nc 3.0\nd 4.0\n",
              true,
              {" Error main: Could not read record            2  of 'parameters.dat': out/parameters.dat",
               "             A record holds a label and a real value."}},
             {parameters,
              false,
              {" Error main: Could not create the marker file of voltage step            1 : "
               "out/sweep_ctrl/idx001.dat",
               "             No such file or directory"}},
         }) {
        SCOPED_TRACE(c.parameters);
        fs::remove("out/parameters.dat");
        if (!c.parameters.empty()) write("out/parameters.dat", c.parameters);
        if (!c.marker_folder) fs::remove_all("out/sweep_ctrl");
        fs::remove("out/indexmap.dat");
        if (c.index_map) write("out/indexmap.dat", "1 0.1\n");
        transported.clear();
        const auto r = external_sweep();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(test_support::tail(r.out, c.last_lines.size()), c.last_lines);
        EXPECT_TRUE(transported.empty());
    }
}
