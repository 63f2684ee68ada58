#include "common/command_line_module.hpp"
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace ssm = sq3::system_specific_module;
using namespace sq3::command_line_module;
using test_support::contains;

namespace {

struct echo_result {
    std::string inputfile, database, system;
    bool inputgiven = false, databasegiven = false;
    std::string out;
    int status = -1; // exit status of a stop, -1 when the echo returned
};

echo_result echo(std::vector<std::string> args) {
    args.insert(args.begin(), "semquill3");
    set_process_arguments(args);
    echo_result r;
    const auto c = test_support::run_captured(
        [&] { echo_command_line(r.inputfile, r.inputgiven, r.database, r.databasegiven, r.system); });
    r.out = c.out;
    r.status = c.status;
    return r;
}

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(CommandLine, NoArgumentsKeepsTheDefaults) {
    const auto r = echo({});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.inputfile, "---");
    EXPECT_EQ(r.database, "---");
    EXPECT_FALSE(r.inputgiven);
    EXPECT_FALSE(r.databasegiven);
    EXPECT_EQ(r.system, "linux");
    const std::string rule = " " + std::string(78, '-');
    EXPECT_EQ(r.out, "\n" + rule + "\n Command line information\n" + rule +
                         "\n command line        = semquill3\n command name        = semquill3\n"
                         " number of command arguments =   0\n" +
                         rule + "\n");
}

TEST_F(CommandLine, OptionsAreCheckedInFixedOrderAndStored) {
    ssm::debuglevel = 7; // the echo starts from the defaults
    const auto r = echo({"-inputfile", "a.in", "-threads", "2", "-database", "db.in", "-debuglevel", "0",
                         "-outputdirectory", "out/", "-system", "mac"});
    EXPECT_EQ(r.status, -1);
    const auto debug = r.out.find(" Using debug-level =     0 (no debug information is printed out)\n");
    const auto threads = r.out.find(" Using     2 parallel threads (useful for multi-core CPUs).\n");
    const auto outdir = r.out.find(" Using the output directory: 'out/'\n");
    const auto input = r.out.find(" Reading in input file:      'a.in'\n");
    const auto database = r.out.find(" Reading in database file:   'db.in'\n");
    const auto system = r.out.find(" Operating system:           'mac'\n");
    ASSERT_NE(system, std::string::npos) << r.out;
    EXPECT_TRUE(debug < threads && threads < outdir && outdir < input && input < database &&
                database < system)
        << r.out;
    EXPECT_EQ(ssm::debuglevel, 0);
    EXPECT_FALSE(ssm::debuglevell);
    EXPECT_TRUE(ssm::setdebuglevelviacommandlinel);
    EXPECT_EQ(ssm::numberofthreads, 2);
    EXPECT_TRUE(ssm::setthreadsviacommandlinel);
    EXPECT_EQ(ssm::outputdirc, "out/");
    EXPECT_TRUE(ssm::setoutputdirviacommandlinel);
    EXPECT_EQ(r.inputfile, "a.in");
    EXPECT_TRUE(r.inputgiven);
    EXPECT_EQ(r.database, "db.in");
    EXPECT_TRUE(r.databasegiven);
    EXPECT_EQ(r.system, "mac");
}

TEST_F(CommandLine, OutputDirectoryValues) {
    const struct {
        const char* value;
        const char* outputdirc;
    } rows[] = {{"./", ""}, {"''", ""}, {".", ""}, {"/", ""}, {"out\"", "out\\"}, {"a;b", "a;b"}};
    for (const auto& row : rows) {
        ssm::reset();
        const auto r = echo({"-outputdirectory", row.value});
        EXPECT_EQ(ssm::outputdirc, row.outputdirc) << row.value;
        EXPECT_TRUE(contains(r.out, std::string(" Using the output directory: '") + row.outputdirc + "'\n"))
            << r.out;
    }
}

TEST_F(CommandLine, OutputDirectoryIsCreatedUnderItsLiteralName) {
    // The same chain the input driver runs after the global settings.
    const auto dir = test_support::fresh_dir("literal_outputdir");
    echo({"-outputdirectory", dir.string() + "/a;b"});
    sq3::out::capture cap;
    sq3::directoryfileexist::directoryexist(sq3::directoryfileexist::getglobaldirectoryname(""));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a;b"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    test_support::remove_scratch_dir(dir);
}

TEST_F(CommandLine, FirstOccurrenceCountsAndVersionEndsTheRun) {
    auto r = echo({"-threads", "3", "-threads", "5"});
    EXPECT_EQ(ssm::numberofthreads, 3);
    r = echo({"-inputfile", "a.in", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(contains(r.out, "Reading in input file"));
    r = echo({"-version"});
    EXPECT_EQ(r.status, 0);
    r = echo({"-debuglevel", "3", "-threads", "4"});
    EXPECT_TRUE(ssm::debuglevell);
    EXPECT_TRUE(contains(r.out, " Using debug-level =     3 (special debug option)\n"));
}

TEST_F(CommandLine, DebugLevel99ReportsEveryCheck) {
    // The level is set by the first check, so it applies to all later ones.
    const auto r = echo({"-debuglevel", "99", "-threads", "2", "-inputfile", "a.in", "-database", "x"});
    EXPECT_TRUE(contains(r.out, " Using debug-level =    99 (special debug option)\n"
                                " values_indexV(1) =            4\n nmax =            2\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " CheckToken: I did not find a parameter for -version.\n"
                                " Token '-version' was not present. No problem.\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " CheckToken: I did not find a parameter for -v.\n"));
    EXPECT_TRUE(contains(r.out, " value is no integer!\n"
                                " '-inputfile' has the value 'a.in'.\n"
                                " The range for token '-inputfile' is:            6           6\n"
                                "           6 a.in\n"))
        << r.out;
    // Level 99 lists the arguments again at the end.
    EXPECT_TRUE(contains(r.out, " number of command arguments =   8\n command argument  0 = semquill3\n"))
        << r.out;
}

TEST_F(CommandLine, OverlongArgumentStopsInsteadOfBeingCut) {
    const auto r = echo({"-inputfile", std::string(268, 'f')});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(
        r.out, " Error give_commands: GET_COMMAND_ARGUMENT failed: status =           -1  arg = "
               "           2\n command argument  0 = semquill3\n command argument  1 = -inputfile\n"))
        << r.out;
    const auto ok = echo({"-inputfile", std::string(267, 'f')});
    EXPECT_EQ(ok.status, -1);
}

TEST_F(CommandLine, OverlongCommandLineIsCutForTheEchoOnly) {
    const std::string x(250, 'x');
    const auto r = echo({"-inputfile", x, "-database", x, "-outputdirectory", x, "-system", x});
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(contains(
        r.out, " Error give_complete_command_line: GET_COMMAND failed with status =           -1\n"));
    EXPECT_TRUE(contains(r.out, " command argument  6 = " + x + "\n"));
}

TEST_F(CommandLine, TokenLookup) {
    const std::vector<std::string> allowed = {"-a", "-b", "-c"};
    const std::vector<std::string> cmd = {"prog", "-a", "1", "2", "-b", "-c"};
    std::pair<int, int> range{0, 0};
    EXPECT_EQ(parse_commands(cmd, "-a", &allowed, &range), 0);
    EXPECT_EQ(range, (std::pair<int, int>{2, 3}));
    EXPECT_EQ(parse_commands(cmd, "-b", &allowed, &range), 0);
    EXPECT_EQ(range, (std::pair<int, int>{5, 4}));
    EXPECT_EQ(parse_commands(cmd, "-c", &allowed, &range), 0);
    EXPECT_EQ(range, (std::pair<int, int>{6, 5}));
    EXPECT_EQ(parse_commands(cmd, "-a", &allowed), -2);
    EXPECT_EQ(parse_commands(cmd, "-z", &allowed), -3);
    EXPECT_EQ(parse_commands(cmd, "-z"), -1);
    EXPECT_EQ(parse_commands(cmd, "prog"), -1); // the command name is never compared
    EXPECT_EQ(parse_commands(cmd, "-A", nullptr, &range), -1);
}

TEST_F(CommandLine, DirectoryWordsAndDebugTexts) {
    for (const char* t : {"''", ".", ".\\", "./", "\\", "/", "./  "})
        EXPECT_TRUE(nodirectoryspecifiedl(t)) << t;
    for (const char* t : {"", "out", "../", "'"})
        EXPECT_FALSE(nodirectoryspecifiedl(t)) << t;
    EXPECT_EQ(debuginfoc(0), "(no debug information is printed out)");
    EXPECT_EQ(debuginfoc(1), "(modest debug information is printed out)");
    EXPECT_EQ(debuginfoc(2), "(a lot of debug information is printed out)");
    EXPECT_EQ(debuginfoc(-4), "(special debug option)");
}
