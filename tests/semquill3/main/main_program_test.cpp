/*
 * Tests the frame around a simulation run: the texts printed at its start and end, the facts
 * recorded about the build, and the way a run stops. Printed output is collected in an
 * sq3::out::capture and compared as text, and a fatal path shows up as a sq3::stop_exception,
 * whose status some tests also check. The functions under test read and write process-wide
 * variables, so the fixture resets that state around each test and a test sets only the values it
 * depends on. The run itself reads files by relative name, which is why that test works in a
 * scratch directory.
 */
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "main/main_program.hpp"
#include "numerical_library/timetest.hpp"
#include "poisson_block/nonlinear_poisson/mod_non_linear_poisson.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace ssm = sq3::system_specific_module;
using namespace sq3::main_program;

namespace {

// Only text closed by a newline counts as a line: "a\n\nb" gives {"a", ""} and drops "b". So
// back() is the last complete line, and an empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The reset on both sides keeps settings such as debuglevel or unconverged_solves from reaching
// another test, whatever order they run in. The working directory and the process arguments are
// put back by the test that changes them.
class MainProgram : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(MainProgram, BuildFacts) {
    // Starts from a different value, so the check below passes only if build_buildinfo()
    // overwrites it.
    ssm::operatingsystemc = "windows";
    build_buildinfo();
    EXPECT_EQ(ssm::operatingsystemc, "linux"); // the Linux record is the default here
    const auto& info = ssm::sq3_buildinfo_cv;
    ASSERT_EQ(info.size(), 10u);
    // Entries are blank-padded to a fixed width of 150, so even one without text, such as info[1],
    // has the full length.
    for (const auto& entry : info)
        EXPECT_EQ(entry.size(), 150u);
    EXPECT_EQ(info[1], std::string(150, ' '));
    // The label fills 31 columns and the value starts right after it, so "Linux" ends at column
    // 36.
    EXPECT_EQ(info[4].substr(0, 36), "Platform:                      Linux");
    EXPECT_TRUE(
        std::regex_search(info[7], std::regex(R"(^Compiler:                      \S.*, Version: \d)")))
        << info[7];
    // rfind with position 0 can match only at the very start, which makes this a prefix test that
    // leaves the rest of the entry open.
    EXPECT_EQ(info[8].rfind("Precompiled numerical library: OpenBLAS", 0), 0u) << info[8];
}

TEST_F(MainProgram, PlatformAndDate) {
    EXPECT_EQ(platform_name("linux"), "Linux");
    EXPECT_EQ(platform_name("mac"), "Mac");
    EXPECT_EQ(platform_name("unix"), "Unix");
    EXPECT_EQ(platform_name("windows"), "Windows");
    sq3::out::capture cap;
    EXPECT_THROW(platform_name("beos"), sq3::stop_exception);
    // The name is printed in a 30-character field: 4 for "beos" and 26 blanks. The message is
    // already in the capture when the exception arrives.
    EXPECT_EQ(cap.str(), " Error main: OperatingSystemC ill-defined. OperatingSystemC = beos" +
                             std::string(26, ' ') + "\n");
    EXPECT_EQ(iso_date("Feb 15 2012"), "2012-02-15");
    // A one-digit day comes with two blanks before it, as in the compiler's __DATE__, and must
    // turn into "05".
    EXPECT_EQ(iso_date("Dec  5 2026"), "2026-12-05");
}

TEST_F(MainProgram, LicenceSectionsOnlyAboveDebugLevel100) {
    sq3::out::capture quiet;
    print_legal_notice();
    EXPECT_EQ(quiet.str().find("Redistribution"), std::string::npos);
    ssm::debuglevel = 101;
    // Opened while the first capture is still alive, yet it holds the second notice alone: its
    // first line must be the opening rule.
    sq3::out::capture loud;
    print_legal_notice();
    const std::string text = loud.str();
    for (const char* lib : {"BLAS", "LAPACK", "ARPACK", "FEAST", "SLATEC"})
        EXPECT_NE(text.find(" " + std::string(lib) + " ("), std::string::npos) << lib;
    EXPECT_NE(text.find(" - Neither the name of Rice University nor the names of its contributors\n"),
              std::string::npos);
    const auto lines = lines_of(text);
    // Guards the indexing below, since size() - 3 is unsigned and would wrap around for a shorter
    // text.
    ASSERT_GE(lines.size(), 4u) << test_support::ending(text);
    const std::string rule = " " + std::string(79, '=');
    EXPECT_EQ(lines.front(), rule);
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines.back(), rule);
    EXPECT_EQ(lines[lines.size() - 3], rule);
}

TEST_F(MainProgram, LicenceParagraphKeys) {
    sq3::out::capture cap;
    EXPECT_THROW(printbsd("Clause-4"), sq3::stop_exception);
    EXPECT_THROW(printbsd("Clause-3"), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Error printbsd: WhichOneC ill-defined. WhichOneC = Clause-4\n"
                         " Error printbsd: 'Clause-3' needs the name of the copyright holder.\n");
}

TEST_F(MainProgram, ClosingBannerRepeatsProgramLineAndStartTime) {
    sq3::out::capture cap;
    print_start_banner();
    // The timers are set before print_run_times() is called, which reports the run's times. The
    // start banner comes first because its first line is the start time repeated as end[17].
    sq3::test_time::initialize_globalcpu_time();
    sq3::test_time::initialize_globalsystem_time();
    const auto start = lines_of(cap.str());
    sq3::out::capture closing;
    print_closing_banner();
    print_run_times();
    const auto end = lines_of(closing.str());
    const std::string dash = " " + std::string(79, '-');
    // Fixed positions up to 19 are read below, so a shorter text has to end the test here.
    ASSERT_GT(end.size(), 20u) << test_support::ending(closing.str());
    ASSERT_FALSE(start.empty()) << test_support::ending(cap.str());
    EXPECT_EQ(end[0], " ");
    EXPECT_EQ(end[1], dash);
    EXPECT_EQ(end[2], " semquill3 - Simulation of semiconductor nanostructures and devices");
    const auto program_line = std::find(start.begin(), start.end(), end[2]);
    EXPECT_NE(program_line, start.end()); // entry 1 exactly as the start banner printed it
    EXPECT_EQ(end[6], " Thank you for using semquill3!");
    EXPECT_EQ(end[16], " " + std::string(79, '*'));
    EXPECT_EQ(end[17], start[0]); // the stored start time
    EXPECT_EQ(end[18].rfind("   End time ==> Date: ", 0), 0u);
    EXPECT_EQ(end[19], " ----------------------------");
    EXPECT_EQ(end.back(), " " + std::string(79, '*'));
    EXPECT_NE(closing.str().find(" Total semquill3 SYSTEM time:\n"), std::string::npos);
}

TEST_F(MainProgram, RunStopsAtTheFirstStepNotBuilt) {
    // A valid input file, read against the keyword definitions of the
    // working directory, and the shipped material database: the run goes on
    // through the first run controls to the domain reader.
    const auto old_dir = std::filesystem::current_path();
    const auto dir = test_support::fresh_dir("main_run");
    // keywords.in and the database files are looked up in the working directory, so the change
    // must come before run().
    std::filesystem::current_path(dir);
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before the program opens it.
    std::ofstream(dir / "keywords.in") << "$abc optional\nsep integer required\n$end_abc optional\n";
    std::ofstream(dir / "run.in") << "$abc sep = 1 $end_abc\n";
    for (const char* name : {"db_keys.in", "database.in"})
        std::filesystem::copy_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / name, dir / name);
    sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "run.in"});
    sq3::out::capture cap;
    try {
        run();
        // Records the failure without leaving the function, so the arguments and the directory are
        // still restored below.
        ADD_FAILURE() << "run returned";
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
    }
    sq3::command_line_module::set_process_arguments({"semquill3"});
    // Leaves the scratch directory before it is removed. The checks on the output come after this
    // clean-up, so a failing one leaves nothing behind.
    std::filesystem::current_path(old_dir);
    test_support::remove_scratch_dir(dir);
    const auto lines = lines_of(cap.str());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Reading in input file: 'run.in'"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Reading in database:   'database.in'"), lines.end());
    EXPECT_EQ(test_support::printed_line(lines, -1),
              " domain dimension must be >            0"); // the input gives no dimension
}

TEST_F(MainProgram, UnconvergedSolvesEndTheRunWithStatusOne) {
    // A count of 0 must return silently, while 2 must print the warning and stop.
    for (const int n : {0, 2}) {
        sq3::mod_non_linear_poisson::unconverged_solves = n;
        sq3::out::capture cap;
        // Stays at -1 if nothing is thrown, which tells a normal return from a stop with any
        // status the test expects.
        int status = -1;
        try {
            report_unconverged_solves();
        } catch (const sq3::stop_exception& e) {
            status = e.status();
        }
        if (n == 0) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(cap.str(), "");
        } else {
            EXPECT_EQ(status, 1);
            const auto l = lines_of(cap.str());
            ASSERT_EQ(l.size(), 2u) << cap.str();
            EXPECT_EQ(
                l[0],
                " Warning main: Number of nonlinear Poisson solves that did NOT converge =            2");
            EXPECT_EQ(l[1], " Warning main: The results of those steps are not converged.");
        }
    }
}
