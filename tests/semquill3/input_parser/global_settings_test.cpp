// The global settings and the warnings switch, read from an input file
// against the shipped "keywords.in" and from a database.
#include "database_fixture.hpp"

#include "input_parser/global_settings.hpp"

#include <vector>

namespace {

namespace ssm = sq3::system_specific_module;

// The settings live in variables of a namespace, so they outlast a call. The helper does not reset
// them itself: a test that reads twice calls reset_all() in between, and a test may preset values
// before the read.
class GlobalSettingsTest : public DatabaseTest {
  protected:
    std::string settings(const std::string& input) {
        read_input(input);
        // Capturing starts only after the input has been read, so the returned text holds what
        // read_global_settings prints and nothing from read_input.
        sq3::out::capture cap;
        sq3::read_global_settings();
        return cap.str();
    }
};

TEST_F(GlobalSettingsTest, SettingsAndTheirLines) {
    struct settings_case {
        const char* what;
        std::string input;
        // Fragments looked for anywhere in the output; neither their order nor the text around
        // them is checked.
        std::vector<std::string> expected;
    };
    // Sizes are shown in units of 1024 * 1024 bytes: the default 67108864 prints as 64.000 and the
    // given 1048576 as 1.000. The first input holds another block, so the defaults are tested on a
    // file that has content but no $global-settings.
    const std::vector<settings_case> cases = {
        {"no block",
         "$warnings warnings = .TRUE. $end_warnings\n",
         {" Using debug-level =     0 (no debug information is printed out) (default)\n"
          " Stacksize for OpenMP: OMP_STACKSIZE =       67108864 bytes (default) =    64.000 MB "
          "(MiB)(default) \n"}},
        {"working directory",
         "$global-settings output-directory = ./ $end_global-settings\n",
         {" Using the output directory: ''\n"}},
        {"one thread",
         "$global-settings output-directory = out/ number-of-parallel-threads = 1 $end_global-settings\n",
         {" Using the output directory: 'out/'\n",
          " Using     1 parallel thread (useful for multi-core CPUs).\n"}},
        {"four threads on one",
         "$global-settings output-directory = out/ number-of-parallel-threads = 4 $end_global-settings\n",
         {" Using     4 parallel threads (useful for multi-core CPUs).\n"
          " INFO:       number of parallel threads  > 1   but OpenMP not supported in this executable.\n"
          " ==> Setting number of parallel threads to 1.\n"}},
        {"special debug level",
         "$global-settings output-directory = out/ debug-level = 5 $end_global-settings\n",
         {" Using debug-level =     5 (special debug option)\n"}},
        {"stack size given",
         "$global-settings output-directory = out/ OpenMP-stacksize = 1048576 $end_global-settings\n",
         {" Stacksize for OpenMP: OMP_STACKSIZE =        1048576 bytes (default) =     1.000 MB (MiB)        "
          "  \n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, a directory or stack size from the previous case could still be set
        // and hide a missing default.
        reset_all();
        const std::string out = settings(c.input);
        for (const auto& e : c.expected)
            EXPECT_TRUE(contains(out, e)) << out;
    }
    // The values of the last case: a block without threads gives one thread.
    EXPECT_EQ(ssm::outputdirc, "out/");
    EXPECT_EQ(ssm::numberofthreads, 1);
    EXPECT_EQ(ssm::openmp_stacksize, 1048576);

    // A block that leaves out the stack size gets the same 67108864 as a file with no block at
    // all. The directory "./" is stored as an empty string, which is why the table above expects
    // '' in the printed line. The checks on the last case have to come before this reset.
    reset_all();
    settings("$global-settings output-directory = ./ debug-level = 5 $end_global-settings\n");
    EXPECT_EQ(ssm::outputdirc, "");
    EXPECT_EQ(ssm::debuglevel, 5);
    EXPECT_EQ(ssm::openmp_stacksize, 67108864);
}

// Each value has its own flag saying that it came from the command line. Both are set before the
// read, so the block's in/ and 1 must leave cmd/ and 3 as they are.
TEST_F(GlobalSettingsTest, CommandLineWins) {
    ssm::outputdirc = "cmd/";
    ssm::setoutputdirviacommandlinel = true;
    ssm::debuglevel = 3;
    ssm::setdebuglevelviacommandlinel = true;
    const std::string out =
        settings("$global-settings output-directory = in/ debug-level = 1 $end_global-settings\n");
    EXPECT_EQ(ssm::outputdirc, "cmd/");
    EXPECT_EQ(ssm::debuglevel, 3);
    // The fragments carry no value, so this fails if either the kept or the ignored setting is
    // reported.
    EXPECT_FALSE(contains(out, "output directory")) << out;
    EXPECT_FALSE(contains(out, "debug-level")) << out;
}

TEST_F(GlobalSettingsTest, BadSettingsStop) {
    read_input(
        "$global-settings output-directory = out/\n number-of-parallel-threads = 0 $end_global-settings\n");
    {
        // The capture is declared outside the throwing call, so its text can still be read after
        // the stop. The braces end it before the state is reset and the next capture begins.
        sq3::out::capture cap;
        EXPECT_THROW(sq3::read_global_settings(), sq3::stop_exception);
        EXPECT_TRUE(
            contains(cap.str(), " line:            2\n The number of parallel threads must be >= 1.\n"))
            << cap.str();
    }
    // A directory name longer than the reader's 89 characters is not cut.
    reset_all();
    // 90 letters and the slash make 91 characters, two more than fit. Reading the file itself must
    // succeed; the stop comes when the setting is fetched, and it names the keyword and the
    // specifier.
    read_input("$global-settings output-directory = " + std::string(90, 'd') + "/ $end_global-settings\n");
    {
        sq3::out::capture cap;
        EXPECT_THROW(sq3::read_global_settings(), sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(), " Input too long: value in file test.in\n")) << cap.str();
        EXPECT_TRUE(contains(cap.str(), " keyword     = $global-settings\n specifier   = output-directory\n"))
            << cap.str();
    }
}

TEST_F(GlobalSettingsTest, WarningsSwitch) {
    // Key definitions for the database of this test, used in place of the shipped ones. $warnings
    // is optional, so a database may omit it, and $other gives such a database some content.
    const std::string db_keys = "$default-database-file optional\n"
                                "test.db character optional\n"
                                "$end_default-database-file optional\n"
                                "$warnings optional\n"
                                "warnings logical required\n"
                                "$end_warnings optional\n"
                                "$other optional\n"
                                "x integer required\n"
                                "$end_other optional\n";
    struct switch_case {
        const char* what;
        std::string input;
        std::string database;
        bool expected;
        std::vector<std::string> lines;
    };
    // The cases fix the order of precedence: the input file, then the database, then on. Within
    // one source the last entry counts, whether the entries stand in two blocks (.TRUE. then
    // .FALSE. in the input gives off) or in a single one (.false. then .true. in the database
    // gives on). Both kinds of repetition also print the number of entries found.
    const std::vector<switch_case> cases = {
        {"input twice",
         "$warnings warnings = .TRUE. $end_warnings $warnings warnings = .FALSE. $end_warnings\n",
         "$other x = 1 $end_other\n",
         false,
         {" -------WARNING about WARNING - WARNING about WARNING--------\n"
          " Found            2  entries for warning switch. I`ll take the   \n"
          " last one, i.e. warning =  F\n"
          " Warnings are switched off.\n"}},
        {"neither gives it",
         "$global-settings output-directory = out/ $end_global-settings\n",
         "$other x = 1 $end_other\n",
         true,
         {" Warnings are switched on.\n"}},
        {"from the database",
         "$global-settings output-directory = out/ $end_global-settings\n",
         "$warnings warnings = .false. $end_warnings\n",
         false,
         {" Warnings are switched off.\n"}},
        {"database twice",
         "$global-settings output-directory = out/ $end_global-settings\n",
         "$warnings warnings = .false. warnings = .true. $end_warnings\n",
         true,
         {"              ... don`t corrupt my database!                \n"
          " Found            2  entries for warning switch in data base.    \n",
          " Warnings are switched on.\n"}},
        {"input wins",
         "$warnings warnings = .TRUE. $end_warnings\n",
         "$warnings warnings = .false. $end_warnings\n",
         true,
         {" Warnings are switched on.\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        read_input(c.input);
        read_db(db_keys, c.database);
        // Starts from the opposite of the expected value, so a call that leaves its argument
        // untouched fails, also in the case where neither source gives the switch.
        bool warning = !c.expected;
        sq3::out::capture cap;
        sq3::warnings_on_off(warning);
        EXPECT_EQ(warning, c.expected);
        for (const auto& l : c.lines)
            EXPECT_TRUE(contains(cap.str(), l)) << cap.str();
    }
}

} // namespace
