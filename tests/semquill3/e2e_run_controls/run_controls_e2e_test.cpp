// Runs the built program in a temporary directory that holds the shipped
// "keywords.in", "db_keys.in" and "database.in", and checks the material
// database reader and the first run controls from the outside: what they
// print and how the run ends.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test starts the program through the inherited run() and judges it by its printed text and
// exit status. Tests that need other data files change the contents of dir first, because the
// program looks for them there when it starts.
class RunControlsRun : public sq3_run_fixture {
  protected:
    RunControlsRun() : sq3_run_fixture("e2e_run_controls_") {}

    // The shipped database with one text replaced, written as "changed.db".
    void changed_database(const std::string& from, const std::string& to) {
        // The edit starts from the shipped text and goes to a new name, so "database.in" in the
        // run directory stays as it was. A test sees the change only if it passes "-database
        // changed.db".
        std::string db = shipped_data_file("database.in");
        const auto p = db.find(from);
        // Only the first occurrence is replaced, and a text that is not found must stop here,
        // since replace() at npos would throw. ASSERT_NE returns from the enclosing function,
        // which therefore has to be void.
        ASSERT_NE(p, std::string::npos) << from;
        db.replace(p, from.size(), to);
        test_support::write_file(dir / "changed.db", db);
    }
};

// Sets neither global settings nor a domain, so the defaults apply and a run that gets through the
// database and the constants ends at the dimension check.
const char* const plain_input = "$warnings warnings = .TRUE. $end_warnings\n";

// Empty output gives an empty string, because back() on an empty vector is undefined.
std::string last_line(const std::string& out) {
    const auto lines = lines_of(out);
    return lines.empty() ? std::string() : lines.back();
}

TEST_F(RunControlsRun, DefaultsWithoutGlobalSettings) {
    const auto r = run(plain_input);
    EXPECT_TRUE(contains(r.out, " Reading in database:   'database.in'\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " Processing input file.\n")) << r.out;
    EXPECT_TRUE(
        contains(r.out, " Using debug-level =     0 (no debug information is printed out) (default)\n"))
        << r.out;
    // 64 * 1024 * 1024 = 67108864 bytes, which is the 64.000 MB printed behind it.
    EXPECT_TRUE(contains(r.out, " Stacksize for OpenMP: OMP_STACKSIZE =       67108864 bytes (default) =    "
                                "64.000 MB (MiB)(default) \n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Warnings are switched on.\n")) << r.out;
    EXPECT_TRUE(fs::is_directory(dir / "output")); // the default output directory is made
    // The constants and the temperature pass silently; the domain reader finds no dimension.
    EXPECT_EQ(last_line(r.out), " domain dimension must be >            0");
    EXPECT_EQ(r.status, 1);
}

TEST_F(RunControlsRun, MissingDbKeysStops) {
    fs::remove(dir / "db_keys.in");
    const auto r = run(plain_input);
    const auto lines = lines_of(r.out);
    // Guards the unsigned subtraction below: with fewer than four lines, size() - 4 would wrap to
    // a huge index.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], " ERROR in OPEN file = db_keys.in");
    EXPECT_EQ(lines[lines.size() - 3], " File doesn't exist or unit 10 is already connected!");
    EXPECT_EQ(lines[lines.size() - 2], " The file was not found.");
    EXPECT_EQ(lines.back(), test_support::data_folder_line());
    EXPECT_EQ(r.status, 1);
}

TEST_F(RunControlsRun, DatabaseOptionNamesTheFile) {
    test_support::write_file(dir / "other.db", shipped_data_file("database.in"));
    // With the default file gone, a run that ignored the option could not reach the dimension
    // message.
    fs::remove(dir / "database.in");
    const auto r = run(plain_input, {"-database", "other.db"});
    EXPECT_TRUE(contains(r.out, " Reading in database:   'other.db'\n")) << r.out;
    EXPECT_EQ(last_line(r.out), " domain dimension must be >            0");
}

TEST_F(RunControlsRun, SettingsStopTheRunWithTheirMessage) {
    struct stop_case {
        const char* what;
        std::string input;
        std::vector<std::string> last;
    };
    // `last` holds the final lines of the output in order. The expected line numbers count from 1:
    // number-of-parallel-threads and temperature-sweep-active both stand on the third line of
    // their inputs.
    const std::vector<stop_case> cases = {
        {"no threads",
         "$global-settings\n output-directory = out/\n number-of-parallel-threads = "
         "0\n$end_global-settings\n",
         {" Error input file: $global-settings", "                    number-of-parallel-threads",
          " line:            3", " The number of parallel threads must be >= 1."}},
        {"sweep flag yEs",
         "$global-parameters\n lattice-temperature = 300.0d0\n temperature-sweep-active = yEs\n"
         "$end_global-parameters\n",
         {" Input for this flag should be either 'yes' or 'no'.", " Line:            3",
          " Keyword:  $global-parameters", " Specifier: temperature-sweep-active"}},
        {"too cold",
         "$global-parameters lattice-temperature = 0.5d0 $end_global-parameters\n",
         {" It is too cold in this device to start any work.",
          " Lattice temperature must be >= 1.0000000000000000 K", " Keyword   = $program_restrictions",
          " Specifier = lowest-temperature-allowed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(c.input);
        EXPECT_EQ(r.status, 1);
        auto lines = lines_of(r.out);
        // A report that begins with this line may follow the stop message. It is cut off with all
        // that comes after it, so that the message is again the tail that gets compared.
        const auto frozen = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind(" Frozen entry was found in line no. ", 0) == 0;
        });
        if (frozen != lines.end()) lines.erase(frozen, lines.end());
        ASSERT_GE(lines.size(), c.last.size()) << r.out;
        // Compares as many lines from the end as the case lists, here four for each. The size
        // check above keeps the start of the range inside the vector.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.last.size()), lines.end()),
                  c.last)
            << r.out;
    }
}

TEST_F(RunControlsRun, DebugLevelElevenPrintsTheConstants) {
    const auto r = run("$global-settings output-directory = ./ debug-level = 11 $end_global-settings\n");
    EXPECT_TRUE(contains(r.out, " Using the output directory: ''\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " Using debug-level =    11 (special debug option)\n")) << r.out;
    std::string rydberg, h2b2m;
    for (const auto& l : lines_of(r.out)) {
        if (l.rfind(" hydrogen_ionization_energy_eV   = ", 0) == 0) rydberg = l;
        if (l.rfind(" h2b2m_eVAA2 (h_bar^2/2m0)       = ", 0) == 0) h2b2m = l;
    }
    ASSERT_FALSE(rydberg.empty()) << r.out;
    ASSERT_FALSE(h2b2m.empty()) << r.out;
    // Both labels are 35 characters long up to and including the blank after "=", so substr(35)
    // starts at the value. stod stops at the unit behind the number.
    EXPECT_NEAR(std::stod(rydberg.substr(35)), 13.6057, 1e-4);
    EXPECT_TRUE(rydberg.ends_with(" [eV]")) << rydberg;
    EXPECT_NEAR(std::stod(h2b2m.substr(35)), 3.80998, 1e-5);
}

TEST_F(RunControlsRun, DatabaseWithoutSpeedOfLightStops) {
    // The text includes its newline, so the whole entry disappears and no blank line is left in
    // its place.
    changed_database(" speed-of-light      = 2.99792458d8      ! m/s (exact)\n", "");
    const auto r = run(plain_input, {"-database", "changed.db"});
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], " Could not find required entry in database!");
    // The comparison is exact, trailing blanks included. Both names are padded to 89 characters:
    // 19 + 70 for the keyword and 14 + 75 for the specifier.
    EXPECT_EQ(lines[lines.size() - 2],
              " Keyword   = " + std::string("$physical-constants") + std::string(70, ' '));
    EXPECT_EQ(lines.back(), " Specifier = speed-of-light" + std::string(75, ' '));
}

} // namespace
