/*
 * Exercises the path building, directory creation, file checks and line reading on a real scratch
 * directory, comparing the printed text as well as the result on disk. The fixture gives a test
 * its own directory and a reset global state, and tests then change the output directory, system
 * conventions or debug level through the shared module variables. Fatal paths end in an exception,
 * which a helper turns into the text printed before it. That text is compared word for word in
 * most cases, so a change of blanks or line breaks in a message fails here.
 */
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
namespace ssm = sq3::system_specific_module;
using namespace sq3::directoryfileexist;

namespace {

// Resets the run state on both sides of a test, because the tests overwrite global settings such
// as the output directory and would otherwise influence the next one. The scratch directory takes
// the name of the running test, which keeps tests of this suite apart.
class FilesAndDirectories : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir = test_support::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The trailing slash lets tests append a name directly, as in root + "plain".
        root = dir.string() + "/";
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        test_support::remove_scratch_dir(dir);
    }
    // Runs f, expects a plain fatal stop and returns what was printed.
    static std::string stop_text(const std::function<void()>& f) {
        // A capture of its own keeps the stop's text separate from what the calling test has
        // captured so far.
        sq3::out::capture cap;
        try {
            f();
        } catch (const sq3::stop_exception& e) {
            EXPECT_EQ(e.status(), 1);
            return cap.str();
        }
        // Reached only if f returned normally. ADD_FAILURE records the failure and carries on, so
        // a value must still be returned.
        ADD_FAILURE() << "no stop";
        return cap.str();
    }
    fs::path dir;
    std::string root;
};

} // namespace

TEST_F(FilesAndDirectories, NamesBelowTheOutputDirectory) {
    const struct {
        const char* outputdir;
        const char* name;
        const char* expected;
    } rows[] = {
        {"output/", "bandedges.dat", "output/bandedges.dat"},
        {"", "bandedges.dat", "bandedges.dat"},
        {"output/", "", "output/"},
        {"a;b", "", "a;b/"}, // a separator is put between directory and name
        {"out", "x.dat", "out/x.dat"},
        {"out\\", "x.dat", "out\\x.dat"},
    };
    // A separator is added when the directory lacks one, even if the name is empty. An empty
    // output directory gets none, since "/bandedges.dat" would point to the root of the file
    // system. A final backslash already counts as a separator, so "out\" gains no slash.
    for (const auto& r : rows) {
        ssm::outputdirc = r.outputdir;
        EXPECT_EQ(getglobaldirectoryname(r.name), r.expected) << r.outputdir << " + " << r.name;
    }
    // With the Windows conventions the added separator is a backslash, so the same "out" now gives
    // "out\x.dat".
    ssm::currentsystem = ssm::windows;
    ssm::outputdirc = "out";
    EXPECT_EQ(getglobaldirectoryname("x.dat"), "out\\x.dat");
}

TEST_F(FilesAndDirectories, OverlongPathStopsInsteadOfBeingCut) {
    // 980 letters and the slash make 981 characters, and "file.dat" adds 8, giving 989, just above
    // the limit of 987.
    ssm::outputdirc = std::string(980, 'd') + "/";
    const std::string text = stop_text([] { getglobaldirectoryname("file.dat"); });
    EXPECT_NE(text.find("Error GetGlobalDirectoryName: The path is longer than 987 characters:"),
              std::string::npos);
}

TEST_F(FilesAndDirectories, DebugLevel100ShowsTheParts) {
    ssm::debuglevel = 100;
    ssm::outputdirc = "out/";
    sq3::out::capture cap;
    getglobaldirectoryname("x.dat");
    EXPECT_EQ(cap.str(), "                OutputDirC   = out/\n"
                         " LEN(TRIM(      OutputDirC)) =     4\n"
                         "                directoryC   = x.dat\n"
                         " LEN(TRIM(      directoryC)) =     5\n"
                         "          GlobalDirectoryC   = out/x.dat\n"
                         " LEN(TRIM(GlobalDirectoryC)) =     9\n");
}

TEST_F(FilesAndDirectories, ExistingDirectoryIsLeftAlone) {
    sq3::out::capture cap;
    directoryexist(root);
    // An empty name counts as nothing to create: no message and no stop.
    directoryexist("");
    EXPECT_EQ(cap.str(), "");
}

TEST_F(FilesAndDirectories, DirectoryIsCreatedWithItsNameTakenLiterally) {
    const std::string target = root + "a;b/";
    sq3::out::capture cap;
    directoryexist(target);
    EXPECT_TRUE(fs::is_directory(dir / "a;b"));
    // The semicolon would end a command in a shell. Finding neither "a" nor "b" shows that the
    // name was not split there.
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "b"));
    const std::string trimmed = root + "a;b/";
    EXPECT_EQ(cap.str(), " The directory       '" + trimmed + "' does not exist yet.\n" +
                             " Trying to create:   '" + trimmed + "'\n" + " CALL system: 'mkdir \"" +
                             trimmed + "\"'\n" + " CALL system: 'mkdir \"" + trimmed + "\"' finished.\n");
}

TEST_F(FilesAndDirectories, NameWithoutFinalSeparatorCreatesItsDirectoryPart) {
    sq3::out::capture cap;
    // Without a final separator, what follows the last slash is taken as a file name: "out/run1"
    // creates "out" and leaves "run1" out.
    createdirectory(root + "out/run1");
    EXPECT_TRUE(fs::is_directory(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "out" / "run1"));
    const std::string path = root + "out/run1";
    // The second length is that of the part kept, the root plus the four characters of "out/".
    // Both numbers are printed right-justified in five columns.
    const std::string expected =
        " Trying to create:   '" + path + "'\n" + " Warning CreateDirectory:\n" +
        " Last character of directory name should be equal to slash '/' or backslash '\\'.\n" +
        "  directory name = " + path + "    (directory that should be created)\n" +
        "  directory name = " + root + "out/    (directory that will be created)\n" +
        "  string length of directory name = " + sq3::out::sformat("(I5)", {static_cast<int>(path.size())}) +
        "\n" + "  But I only use the first " +
        sq3::out::sformat("(I5)", {static_cast<int>(root.size() + 4)}) + " characters.\n" +
        " CALL system: 'mkdir \"" + root + "out/\"'\n" + " CALL system: 'mkdir \"" + root +
        "out/\"' finished.\n";
    EXPECT_EQ(cap.str(), expected);
}

TEST_F(FilesAndDirectories, WindowsConventionsNameWithBackslashesButCreateNatively) {
    ssm::currentsystem = ssm::windows;
    sq3::out::capture cap;
    createdirectory(root + "out/run1/");
    // Neither "out" nor "run1" existed, so one call has to create both levels. The path on disk
    // keeps its native slashes while only the printed one shows backslashes.
    EXPECT_TRUE(fs::is_directory(dir / "out" / "run1"));
    std::string shown = root + "out/run1/";
    for (auto& c : shown)
        if (c == '/') c = '\\';
    EXPECT_NE(cap.str().find(" CALL system: 'mkdir \"" + shown + "\"'"), std::string::npos);
}

TEST_F(FilesAndDirectories, NumberedDirectories) {
    sq3::out::capture cap;
    // The index is padded to three digits, 3 becoming "003". The call returns the name with a
    // final separator and also creates the directory.
    EXPECT_EQ(getdirectoryname_int_to_char999(root, "sweep_", 3), root + "sweep_003/");
    EXPECT_TRUE(fs::is_directory(dir / "sweep_003"));
    EXPECT_EQ(stop_text([&] { getdirectoryname_int_to_char999(root, "sweep_", -1); }),
              " Error GetDirectoryName_int_to_char999: index < 0\n directoryC = " + root +
                  "\n labelC     = sweep_\n index      =           -1\n");
    // 1000 passes the check for negative values and is stopped later by the conversion to three
    // digits, hence the different message.
    EXPECT_EQ(stop_text([&] { getdirectoryname_int_to_char999(root, "sweep_", 1000); }),
              " Error int_to_char999: Only integers 0 <= x <= 999 are allowed.\n i =         1000\n");
}

// A name that a file holds is no directory: the check says so after its own
// line. Creating the directory then fails, and the stop adds the system's
// reason after its own lines; the file is left as it is.
TEST_F(FilesAndDirectories, UncreatableDirectoryStops) {
    test_support::write_file(dir / "plain", "x");
    fs::create_directory(dir / "made");
    const std::string in_the_way = " A file of that name is in the way.\n";
    const struct {
        std::string name;
        bool exists;
        std::string lines; // what the check prints
    } checks[] = {
        {"made/", true, ""},
        {"absent/", false, "' does not exist yet.\n"},
        {"plain/", false, "' does not exist yet.\n" + in_the_way},
        {"plain", false, "' does not exist yet.\n" + in_the_way},
        {"plain/sub/", false, "' does not exist yet.\n"},
    };
    // The in-the-way line appears only when the file holds the checked name itself, with or
    // without a final slash. For "plain/sub/" the file holds the parent's name, so just the first
    // line is printed.
    for (const auto& c : checks) {
        sq3::out::capture cap;
        EXPECT_EQ(checkdirectoryexists(root + c.name), c.exists) << c.name;
        EXPECT_EQ(cap.str(), c.lines.empty() ? "" : " The directory       '" + root + c.name + c.lines)
            << c.name;
    }

    // The "finished" line is expected even when the creation failed. Failure shows only in the
    // check that follows.
    const auto create_lines = [&](const std::string& name) {
        return " Trying to create:   '" + root + name + "'\n CALL system: 'mkdir \"" + root + name +
               "\"'\n CALL system: 'mkdir \"" + root + name + "\"' finished.\n";
    };
    const auto failure = [&](const std::string& name, const std::string& reason) {
        return " Error DirectoryExist: I was not successful in creating this directory: \n " + root + name +
               "\n Please create it manually and start the executable again.\n The system says: " + reason +
               "\n";
    };
    // The missing-directory line occurs twice because existence is checked before the attempt and
    // again after it; the second check decides whether to stop.
    const struct {
        std::string name, expected;
    } stops[] = {
        {"plain/sub/", " The directory       '" + root + "plain/sub/' does not exist yet.\n" +
                           create_lines("plain/sub/") + " The directory       '" + root +
                           "plain/sub/' does not exist yet.\n" + failure("plain/sub/", "Not a directory")},
        {"plain/", " The directory       '" + root + "plain/' does not exist yet.\n" + in_the_way +
                       create_lines("plain/") + " The directory       '" + root +
                       "plain/' does not exist yet.\n" + in_the_way + failure("plain/", "Not a directory")},
    };
    for (const auto& c : stops) {
        EXPECT_EQ(stop_text([&] { directoryexist(root + c.name); }), c.expected) << c.name;
        EXPECT_EQ(test_support::read_file(dir / "plain"), "x");
    }
}

TEST_F(FilesAndDirectories, ReadCheckExplainsMissingFile) {
    // The argument 2 selects the extra lines about the keywords. The call further down omits it
    // and checks just the general sentence.
    EXPECT_EQ(stop_text([&] { fileexistread(root + "missing.dat", 2); }),
              " Error FileExistREAD: File " + root +
                  "missing.dat does not exist.\n"
                  " Please check if either directory or filename is wrong.\n"
                  " Error in keyword '$import-data-on-material-grid' or '$doping-function':\n"
                  " A file containing data to be read in must exist.\n");
    // The root exists but is a directory, and a directory doesn't pass as a file to read.
    EXPECT_NE(stop_text([&] { fileexistread(root); }).find("does not exist."), std::string::npos);
    test_support::write_file(dir / "there.dat", "1\n");
    sq3::out::capture cap;
    fileexistread(root + "there.dat");
    directoryfileexistread(dir.string(), "there.dat"); // separator put in between
    EXPECT_EQ(cap.str(), "");
    EXPECT_EQ(stop_text([&] { directoryfileexistread(root, "gone.dat"); }),
              " Error DirectoryFileExistREAD: File gone.dat does\n not exist in directory: " + root +
                  "\n Please check if either directory or filename is wrong.\n");
}

TEST_F(FilesAndDirectories, WriteCheckKeepsExistingFilesAndCreatesNothing) {
    test_support::write_file(dir / "old.dat", "keep me\n");
    // The write check must neither truncate a file that is there nor leave an empty one behind, so
    // both cases are looked at on disk afterwards.
    fileexistwrite(root + "old.dat");
    EXPECT_EQ(test_support::read_file(dir / "old.dat"), "keep me\n");
    fileexistwrite(root + "new.dat");
    EXPECT_FALSE(fs::exists(dir / "new.dat"));
    EXPECT_EQ(stop_text([&] { fileexistwrite(root + "nodir/new.dat"); }),
              " Error FileExistWRITE: Unable to open the file:\n '" + root +
                  "nodir/new.dat'\n Please check if directory exists.\n");
}

TEST_F(FilesAndDirectories, ErrorMessageKinds) {
    sq3::out::capture cap;
    errormessage(4);
    // A number without a text of its own prints the placeholder line, which has no leading blank,
    // and returns instead of stopping.
    errormessage(3);
    EXPECT_EQ(cap.str(), " Error macro: A macro file must exist if you want to read in a macro from a file.\n"
                         "[No specific error message defined.]\n");
}

TEST_F(FilesAndDirectories, CountsAndReadsLines) {
    const struct {
        const char* content;
        int lines;
    } rows[] = {{"", 0}, {"a\n", 1}, {"a\nb", 2}, {"a\n\nb\n", 3}};
    // A last line without a newline still counts, so "a\nb" gives 2, and blank lines count too, so
    // "a\n\nb\n" gives 3.
    for (const auto& r : rows) {
        test_support::write_file(dir / "f.txt", r.content);
        EXPECT_EQ(countlinesinfile(root + "f.txt"), r.lines) << r.content;
    }
    test_support::write_file(dir / "f.txt", "first\r\nsecond line that is long\n");
    std::vector<std::string> lines = {"x", "y", "z"};
    readfileandstorelines(root + "f.txt", lines);
    // The carriage return of "first\r\n" is dropped. The file has two lines for three slots, so
    // the third keeps its old "z".
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second line that is long", "z"}));

    // An open failure prints its two lines, then why the file cannot be read.
    const std::string unit = "File doesn't exist or unit 10 is already connected!\n";
    EXPECT_EQ(stop_text([&] { countlinesinfile(root); }),
              " Error: Cannot OPEN file = " + root + "\n " + unit + " It is a directory, not a file.\n");
    EXPECT_EQ(stop_text([&] { countlinesinfile(root + "none.txt"); }),
              " Error: Cannot OPEN file = " + root + "none.txt\n " + unit + " The file was not found.\n");
    // This reader indents its message lines by one blank more than the line counter does.
    EXPECT_EQ(stop_text([&] { readfileandstorelines(root + "none.txt", lines); }),
              "  Error ReadFileAndStoreLines: Cannot OPEN file = " + root + "none.txt\n  " + unit +
                  "  The file was not found.\n");
}

TEST(FileLabels, SeparatorsAndControlCharactersBecomeUnderscores) {
    struct row {
        std::string label, file_name;
    };
    // In "../../x" the dots stay and the two slashes become underscores, giving ".._.._x". The
    // null character is appended separately because a literal converted to std::string would end
    // at it; it and the \x7f before it give the two underscores in "As__1".
    const row rows[] = {
        {"../../x", ".._.._x"},
        {"a/b", "a_b"},
        {"..\\..\\x", ".._.._x"},
        {std::string("cb\tGa\nAs\x7f") + '\0' + "1", "cb_Ga_As__1"},
        // The documented characters and inner blanks stay; trailing blanks go.
        {"Al0.3Ga0.7As, x = 0.300  ", "Al0.3Ga0.7As, x = 0.300"},
        {"..", ".."},
    };
    for (const row& c : rows)
        EXPECT_EQ(file_label(c.label), c.file_name) << c.label;
}
