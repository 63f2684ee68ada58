// Runs the built program for the start-up cases of its command line and
// checks what it prints and how it ends.
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using test_support::has_line;
using test_support::lines_of;
using test_support::run_program;
using test_support::tail;

namespace {

const std::string rule_equal = " " + std::string(79, '=');
const std::string rule_dash = " " + std::string(79, '-');

} // namespace

TEST(CommandLineRun, VersionQueryPrintsBannerAndEcho) {
    const auto r = run_program(SEMQUILL3_EXE, {"-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto lines = lines_of(r.out);
    ASSERT_GT(lines.size(), 30u);
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(R"( Start time ==> Date: \d{4}-\d\d-\d\d   Time: [ \d]\d:\d\d:\d\d     \([+-]\d{4}\))")))
        << lines[0];

    // The notice: a rule of "=", a heading, the rule; at the end the rule, a
    // closing heading and the rule.
    std::vector<std::size_t> equal_rules;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == rule_equal) equal_rules.push_back(i);
    ASSERT_EQ(equal_rules.size(), 4u);
    EXPECT_EQ(equal_rules[1], equal_rules[0] + 2);
    EXPECT_EQ(equal_rules[3], equal_rules[2] + 2);

    // The build facts: rule, program line, rule, entries 3 to 10, rule.
    std::vector<std::size_t> dash_rules;
    for (std::size_t i = equal_rules[3]; i < lines.size(); ++i)
        if (lines[i] == rule_dash) dash_rules.push_back(i);
    ASSERT_GE(dash_rules.size(), 3u);
    EXPECT_EQ(dash_rules[1], dash_rules[0] + 2);
    EXPECT_EQ(lines[dash_rules[0] + 1].rfind(" semquill3 - ", 0), 0u);
    ASSERT_EQ(dash_rules[2], dash_rules[1] + 9); // eight entries: entry 2 is never printed
    const char* labels[] = {"Build type:",
                            "Build date:",
                            "Platform:",
                            "Architecture:",
                            "Parallelization:",
                            "Compiler:",
                            "Precompiled numerical library:"};
    for (std::size_t k = 0; k < 7; ++k) {
        const std::string& entry = lines[dash_rules[1] + 1 + k];
        // One blank of "(1x,A)", then the label padded to 31 characters: the
        // value starts in column 32 of the entry.
        EXPECT_EQ(entry.rfind(std::string(" ") + labels[k], 0), 0u) << entry;
        ASSERT_GT(entry.size(), 32u) << entry;
        EXPECT_EQ(entry[31], ' ') << entry;
        EXPECT_NE(entry[32], ' ') << entry;
    }
    EXPECT_EQ(lines[dash_rules[1] + 3], " Platform:                      Linux");
    EXPECT_EQ(lines[dash_rules[1] + 4], " Architecture:                  64-bit");
    EXPECT_EQ(lines[dash_rules[1] + 5], " Parallelization:               none");
    EXPECT_TRUE(std::regex_match(lines[dash_rules[1] + 2],
                                 std::regex(R"( Build date:                    \d{4}-\d\d-\d\d)")));
    EXPECT_EQ(lines[dash_rules[1] + 8].rfind(" For documentation and support please visit our website: ", 0),
              0u);

    // The echo follows the build facts, and nothing follows the "-v" check.
    const std::string rule78 = " " + std::string(78, '-');
    const std::vector<std::string> echo(lines.begin() + static_cast<long>(dash_rules[2]) + 1, lines.end());
    EXPECT_EQ(echo,
              (std::vector<std::string>{"", rule78, " Command line information", rule78,
                                        " command line        = " + std::string(SEMQUILL3_EXE) + " -v",
                                        " command name        = " + std::string(SEMQUILL3_EXE),
                                        " command argument  1 = -v", " number of command arguments =   1"}));
}

TEST(CommandLineRun, ThreadCountIsReported) {
    const auto r4 = run_program(SEMQUILL3_EXE, {"-threads", "4", "-v"});
    EXPECT_EQ(r4.status, 0);
    EXPECT_TRUE(has_line(r4.out, " Using     4 parallel threads (useful for multi-core CPUs).")) << r4.out;
    const auto r1 = run_program(SEMQUILL3_EXE, {"-threads", "1", "-v"});
    EXPECT_TRUE(has_line(r1.out, " Using     1 parallel thread (useful for multi-core CPUs).")) << r1.out;
}

TEST(CommandLineRun, BadValuesStopWithStatusOne) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> last;
    } rows[] = {
        {{"-debuglevel", "-1"},
         {" 'debuglevel' must be zero (default) or a positive integer.",
          "  debuglevel =           -1  [ '-debuglevel' ]"}},
        {{"-threads", "0"},
         {" Number of parallel threads must be a positive integer larger than zero.",
          " number-of-parallel-threads =            0  [ '-threads' ]"}},
        {{"-threads", "four"},
         {" Number of parallel threads must be a positive integer larger than zero.",
          " number-of-parallel-threads = four [ '-threads' ]"}},
        {{"-system", "Windows"},
         {" Error GetEnvironmentInformation: OperatingSystemC ill-defined.", " OperatingSystemC = Windows"}},
        {{"-inputfile"},
         {" number of command arguments =   1",
          " Error echo_command_line: The option '-inputfile' needs a value, but it is the last argument."}},
    };
    for (const auto& row : rows) {
        const auto r = run_program(SEMQUILL3_EXE, row.args);
        EXPECT_EQ(r.status, 1) << row.args[0];
        EXPECT_EQ(r.err, "") << row.args[0];
        EXPECT_EQ(tail(r.out, 2), row.last) << row.args[0];
    }
}

TEST(CommandLineRun, OptionValueIsTheArgumentRightBehindIt) {
    const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "-database", "x"});
    EXPECT_TRUE(has_line(r.out, " Reading in input file:      '-database'")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Reading in database file:   'x'")) << r.out;
    // The input reader then looks for its keyword definitions in the working
    // directory, which has none: the run stops there.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tail(r.out, 4),
              (std::vector<std::string>{" ERROR in OPEN file = keywords.in",
                                        " File doesn't exist or unit 10 is already connected!",
                                        " The file was not found.", test_support::data_folder_line()}));
}

TEST(CommandLineRun, VersionCheckComesBeforeTheInputFile) {
    const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "a.in", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Reading in input file:"), std::string::npos);
}

TEST(CommandLineRun, LinuxHomeDirectoryAndWorkingDirectory) {
    const auto dir = test_support::fresh_dir("home_report");
    test_support::run_options opt;
    opt.cwd = dir;
    opt.env["HOME"] = "/home/user";
    const auto r = run_program(SEMQUILL3_EXE, {"-system", "linux"}, opt);
    EXPECT_TRUE(has_line(r.out, " Environment variable 'HOME' = /home/user")) << r.out;
    EXPECT_TRUE(has_line(r.out, " directory = /home/")) << r.out;
    const auto lines = lines_of(r.out);
    const auto it = std::find(lines.begin(), lines.end(), " Your working directory is:");
    ASSERT_NE(it, lines.end());
    ASSERT_NE(it + 1, lines.end());
    EXPECT_EQ(fs::canonical(*(it + 1)), fs::canonical(dir));
    test_support::remove_scratch_dir(dir);
}

TEST(CommandLineRun, OutputDirectoryNameIsTakenLiterally) {
    const auto dir = test_support::fresh_dir("outdir_literal");
    for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
        fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / "semquill3" / name, dir / name);
    fs::copy_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_well_1d.in", dir / "qw.in");
    test_support::run_options opt;
    opt.cwd = dir;
    const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "qw.in", "-outputdirectory", "a;b"}, opt);
    EXPECT_TRUE(has_line(r.out, " Using the output directory: 'a;b'")) << r.out;
    // The input driver creates the output directory right after the global
    // settings, under exactly the given name: nothing splits it at the ";".
    ASSERT_NE(r.out.find("Processing of input file finished."), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_directory(dir / "a;b"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "b"));
    test_support::remove_scratch_dir(dir);
}

TEST(CommandLineRun, StartWithoutArgumentsUsesTheDefaults) {
    const auto r = run_program(SEMQUILL3_EXE, {});
    EXPECT_TRUE(has_line(r.out, " number of command arguments =   0")) << r.out;
    EXPECT_EQ(r.out.find(" Using "), std::string::npos);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

// In a folder that holds the data files, an input file "device.in", a folder
// "sub" and a plain file "plain": an argument that is no option and no
// option's value is ignored with a warning, and the run goes on; "-h" and
// "--help" print the usage and end with status 0 before anything is read;
// a file that cannot be opened, or an output directory that cannot be made,
// stops (status 1) with its own lines and then the reason.
TEST(CommandLineRun, WrongArgumentsAndNamesSayWhatIsWrong) {
    const auto dir = test_support::fresh_dir("wrong_arguments");
    for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
        fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / "semquill3" / name, dir / name);
    fs::copy_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_well_1d.in", dir / "device.in");
    fs::create_directory(dir / "sub");
    test_support::write_file(dir / "plain", "x\n");
    const std::string usage =
        " Usage: semquill3 [-inputfile FILE] [-database FILE] [-outputdirectory DIR] [-threads N]";
    const auto ignored = [](const std::string& a) {
        return " Warning: The argument '" + a +
               "' is neither an option nor an option's value; it is ignored.";
    };
    const auto cannot_open = [](const std::string& name, const std::string& reason) {
        return std::vector<std::string>{" Error: Cannot OPEN file = " + name,
                                        " File doesn't exist or unit 10 is already connected!", reason};
    };
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string not_made = " Error DirectoryExist: I was not successful in creating this directory: ";
    const std::string create_manually = " Please create it manually and start the executable again.";
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines; // printed, in this order
        bool usage;                     // the usage follows them
    } rows[] = {
        {{"-bogus", "-inputfile", "absent.in"},
         1,
         joined({ignored("-bogus"), " Reading in input file:      'absent.in'"},
                cannot_open("absent.in", " The file was not found.")),
         false},
        {{"-inputfile", "device.in", "-threads", "2", "extra"},
         0,
         {ignored("extra"), " Using     2 parallel threads (useful for multi-core CPUs).",
          " Reading in input file:      'device.in'", " Processing of input file finished."},
         false},
        {{"-h"}, 0, {}, true},
        {{"--help"}, 0, {}, true},
        {{"-threads", "2", "--help"}, 0, {}, true},
        {{"extra", "-h"}, 0, {ignored("extra")}, true},
        // A bare file name is no input file: the run reads the default one.
        {{"device.in"},
         1,
         joined({ignored("device.in"),
                 " semquill3 reads its input file only through an option: use -inputfile device.in"},
                cannot_open("input.in", " The file was not found.")),
         false},
        {{}, 1, cannot_open("input.in", " The file was not found."), false},
        {{"-inputfile", "sub"}, 1, cannot_open("sub", " It is a directory, not a file."), false},
        {{"-inputfile", "device.in", "-outputdirectory", "plain"},
         1,
         {" The directory       'plain/' does not exist yet.", " A file of that name is in the way.",
          " Trying to create:   'plain/'", not_made, " plain/", create_manually,
          " The system says: Not a directory"},
         false},
        {{"-inputfile", "device.in", "-outputdirectory", "plain/run/"},
         1,
         {" The directory       'plain/run/' does not exist yet.", not_made, " plain/run/", create_manually,
          " The system says: Not a directory"},
         false},
    };
    test_support::run_options opt;
    opt.cwd = dir;
    opt.timeout_seconds = 60;
    for (const auto& row : rows) {
        std::string label;
        for (const auto& a : row.args)
            label += a + " ";
        const auto r = run_program(SEMQUILL3_EXE, row.args, opt);
        EXPECT_EQ(r.status, row.status) << label << r.out;
        EXPECT_EQ(r.err, "") << label;
        const auto lines = lines_of(r.out);
        auto at = lines.begin();
        for (const auto& expected : row.lines) {
            at = std::find(at, lines.end(), expected);
            ASSERT_NE(at, lines.end()) << label << ": no line '" << expected << "' in order in\n" << r.out;
        }
        const auto u = std::find(lines.begin(), lines.end(), usage);
        EXPECT_EQ(u != lines.end(), row.usage) << label << r.out;
        if (row.usage) {
            EXPECT_TRUE(row.lines.empty() || u > at) << label << r.out;
            // The usage names every option it knows and ends the output.
            for (const char* option : {"-inputfile", "-database", "-outputdirectory", "-threads",
                                       "-debuglevel", "-system", "-version", "-h, --help"})
                EXPECT_NE(r.out.find(std::string("   ") + option), std::string::npos) << label << option;
            EXPECT_EQ(test_support::printed_line(lines, -1),
                      "   -h, --help             prints this usage and stops")
                << label;
        }
        // A request for help ends the run before the input is read.
        if (row.usage) {
            EXPECT_EQ(r.out.find("Reading in input file"), std::string::npos) << label;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "plain"));
    test_support::remove_scratch_dir(dir);
}
