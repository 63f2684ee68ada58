// Two runs of the whole program in one process. Each run reads one of the
// shipped examples with the shipped data files and goes through the input
// driver and the mesh generation to the first step not built yet, so it
// fills the parsers' queues, the settings of every section reader, the grid
// store and the sparse tables. After reset_all() a second run must print
// exactly what the same run printed first in the process.
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "main/main_program.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class TwoRuns : public ::testing::Test {
  protected:
    fs::path old_dir = fs::current_path();
    fs::path dir = test_support::fresh_dir("run_state_two_runs");

    void SetUp() override {
        for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
            test_support::write_file(dir / name, test_support::shipped_data_file(name));
        sq3::run_state::reset_all();
    }
    void TearDown() override {
        fs::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }

    // Runs the program on a shipped example in the test's directory, with no
    // output directory left by an earlier run, and returns what it printed
    // after the start time (the first line), followed by its stop.
    std::string run(const std::string& example) {
        fs::current_path(dir);
        fs::remove_all(dir / "output");
        sq3::command_line_module::set_process_arguments(
            {"semquill3", "-inputfile", std::string(SEMQUILL_EXAMPLES_DIR) + "/semquill3/" + example});
        std::string stop = "returned";
        sq3::out::capture cap;
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception& e) {
            stop = "stop " + std::to_string(e.status()) + ": " + e.message();
        }
        fs::current_path(old_dir);
        std::string out = cap.str();
        // The closing lines give the clock times of the run.
        if (const auto end = out.find("\n Start time ==>"); end != std::string::npos) out.erase(end);
        return out.substr(out.find('\n') + 1) + stop;
    }
};

} // namespace

TEST_F(TwoRuns, SecondRunAfterResetAllSeesNothingOfTheFirst) {
    const std::string fresh = run("quantum_well_1d.in");
    ASSERT_TRUE(test_support::contains(fresh, "\n Mesh finished.\n")) << fresh;

    // A two-dimensional run with other regions, clusters and materials.
    sq3::run_state::reset_all();
    const std::string other = run("regions_and_grid_2d.in");
    ASSERT_TRUE(test_support::contains(other, "\n Mesh finished.\n")) << other;

    // What a run leaves behind spoils the next one (here the database is
    // found twice)...
    const std::string spoilt = run("quantum_well_1d.in");
    EXPECT_TRUE(test_support::contains(spoilt, " Entries in database are not unique!\n")) << spoilt;

    // ...and reset_all() takes all of it away.
    sq3::run_state::reset_all();
    EXPECT_EQ(run("quantum_well_1d.in"), fresh);
}
