// The engine's data-file layer: units, the label search and its matching
// rules, the single-value readers and their stops, the integer-to-text
// helpers and the error stops with their exact message lines.
#include "electronic_structure/TightBinding/lacewright/errors.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using test_support::lines;
using test_support::run_captured;

// Each test gets its own scratch directory and a freshly reset run state. file() puts a text on
// disk and returns its path, and open_text() hands that path to the engine and returns the unit
// number the readers work on. A test that opens several texts in turn must close each unit first,
// because open_file stops the run on a name that is still open.
class LacewrightFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Unit numbers are part of what is tested: UnitsSkipTheStandardStreams expects the first
        // one to be 1, so no unit of an earlier test may still count as open here.
        sq3::run_state::reset_all();
        // The test's name in the path keeps the directories of this fixture's tests apart, so the
        // removal in one TearDown cannot take away the files of another test.
        dir_ = std::filesystem::temp_directory_path() /
               ("lacewright_io_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // UnitsSkipTheStandardStreams ends with units still open, so the run state is reset before
        // the files under them are removed.
        sq3::run_state::reset_all();
        std::filesystem::remove_all(dir_);
    }
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the text is complete on disk before the path is returned. A second call
        // with the same name replaces the old text.
        std::ofstream(path) << text;
        return path;
    }
    // Opens a file holding `text` for reading, without the announcement.
    int open_text(const std::string& text) {
        // The fixed name means only one text can be open at a time.
        return lw::open_file(file("data.in", text), "read", true, false);
    }
    std::filesystem::path dir_;
};

// Shows where a search left the stream: the text from the current position up to the newline,
// which is consumed but not returned.
std::string rest_of_line(int unit) {
    std::string s;
    std::getline(lw::unit_stream(unit), s);
    return s;
}

TEST_F(LacewrightFiles, LabelSearchMatchingRules) {
    struct label_case {
        std::string text, label;
        bool missing;
        std::string rest; // the rest of the label's line in same-line mode
    };
    // A single blank in the label matches a run of blanks in the file, but not a tab and not the
    // absence of a blank, so "pairs= 3" misses. The label must begin in the first column and its
    // case counts. It matches as a prefix: "pair 1" is found in "pair 12 = Ga As" and leaves "2 =
    // Ga As", and only the longer "pair 1 =" tells the two apart. Of two matching lines the first
    // is taken.
    const std::vector<label_case> cases = {
        {"number   of  pairs   = 3\n", "number of pairs =", false, " 3"},
        {" number of pairs = 3\n", "number of pairs =", true, ""},
        {"number of pairs= 3\n", "number of pairs =", true, ""},
        {"pair 12 = Ga As\n", "pair 1", false, "2 = Ga As"},
        {"pair 12 = Ga As\n", "pair 1 =", true, ""},
        {"xx\ncount = 1\ncount = 2\n", "count =", false, " 1"},
        {"Count = 1\n", "count =", true, ""},
        {"tab\t= 1\n", "tab =", true, ""},
        {"count = 1\n", "count =   ", false, " 1"}, // trailing blanks of the label do not count
        {"", "count =", true, ""},
    };
    for (const label_case& c : cases) {
        const int unit = open_text(c.text);
        // The return value is true when the label is missing, not when it is found. The "no" keeps
        // the stream just behind the label instead of moving it to the next line.
        EXPECT_EQ(lw::label_in_file(unit, c.label, "no"), c.missing) << c.label << " in '" << c.text << "'";
        if (!c.missing) {
            EXPECT_EQ(rest_of_line(unit), c.rest) << c.label << " in '" << c.text << "'";
        }
        // The next case opens the same file name again, which is refused while this unit is open.
        lw::close_file(unit);
    }
}

TEST_F(LacewrightFiles, NextLineModeAndLabelAsLastText) {
    int unit = open_text("head = x\n1 2 3\n");
    // Without the third argument the stream moves to the line after the label, so the remaining "
    // = x" is passed over and "1 2 3" comes next.
    EXPECT_FALSE(lw::label_in_file(unit, "head"));
    EXPECT_EQ(rest_of_line(unit), "1 2 3");
    lw::close_file(unit);

    unit = open_text("a\nend label");
    // A label that ends the file without a newline is still found; only the read after it fails.
    // That read leaves the stream in a failed state, which must not keep later searches from
    // working.
    EXPECT_FALSE(lw::label_in_file(unit, "end label"));
    int value = 0;
    EXPECT_FALSE(lw::unit_stream(unit) >> value);
    // A new search starts from the top again, after the failed read.
    EXPECT_FALSE(lw::label_in_file(unit, "a"));
    EXPECT_TRUE(lw::label_in_file(unit, "b"));
    lw::close_file(unit);
}

TEST_F(LacewrightFiles, IntAndFlagReaders) {
    // The readers take the bare name, without the "=" that label_in_file needs spelled out. An
    // integer may stand on a later line than its label, as 42 does, and ends at a comma, so "-7,
    // 8" gives -7. A flag is accepted as a single letter in either case or in the dotted form.
    int unit = open_text("n =\n   42\nm = -7, 8\nf1 =   .true.\nf2 = f\nf3 =         T\n");
    EXPECT_EQ(lw::int_in_file("data.in", unit, "n"), 42);
    EXPECT_EQ(lw::int_in_file("data.in", unit, "m"), -7);
    EXPECT_TRUE(lw::flag_in_file("data.in", unit, "f1"));
    EXPECT_FALSE(lw::flag_in_file("data.in", unit, "f2"));
    EXPECT_TRUE(lw::flag_in_file("data.in", unit, "f3")); // nine blanks: the letter is the tenth character
    lw::close_file(unit);
}

TEST_F(LacewrightFiles, BadValuesStopNamingFileLabelLineAndValue) {
    const std::vector<std::string> integer_stop = {
        "", "SYNTAX ERROR in file 'pf.in' :", "An integer value is required for data 'n' .", ""};
    const std::vector<std::string> logical_stop = {
        "", "SYNTAX ERROR in file 'pf.in' :", "A logical flag value is required for data 'f' .", ""};
    const std::vector<std::string> missing = {"", "SYNTAX ERROR in file 'pf.in' :", "Data list 'n' missing.",
                                              ""};
    struct stop_case {
        std::string text;
        bool flag;
        std::vector<std::string> expected;
        std::string where; // the line naming the place and the value; empty for none
    };
    std::vector<std::string> missing_then_integer = missing;
    // A missing label does not end with its own message: the block about the missing list is
    // followed by the one about the integer, and no line names a place.
    missing_then_integer.insert(missing_then_integer.end(), integer_stop.begin(), integer_stop.end());
    const std::vector<stop_case> cases = {
        {"x = 1\nn = 3.5\n", false, integer_stop, "Line 2 : value '3.5'."},
        {"n = three\n", false, integer_stop, "Line 1 : value 'three'."},
        {"n =\n\n   4x\n", false, integer_stop, "Line 3 : value '4x'."},
        {"n =\n", false, integer_stop, "Line 1 : no value."},
        {"x = 1\n", false, missing_then_integer, ""},
        {"f =          t\n", true, logical_stop, "Line 1 : no value."}, // ten blanks: the field is blank
        {"a\nf = yes\n", true, logical_stop, "Line 2 : value 'yes'."},
        {"f =\n", true, logical_stop, "Line 1 : no value."},
    };
    for (const stop_case& c : cases) {
        const int unit = open_text(c.text);
        // The unit is open on data.in, yet the messages name pf.in: the readers report the file
        // name they are given, so a caller has to pass the one that belongs to the unit.
        auto r = run_captured([&] {
            if (c.flag)
                lw::flag_in_file("pf.in", unit, "f");
            else
                lw::int_in_file("pf.in", unit, "n");
        });
        EXPECT_EQ(r.status, 1) << c.text;
        std::vector<std::string> expected = c.expected;
        // The line naming the place comes after the error block and is followed by a blank line of
        // its own.
        if (!c.where.empty()) {
            expected.push_back(c.where);
            expected.emplace_back("");
        }
        EXPECT_EQ(lines(r.out), expected) << c.text;
        lw::close_file(unit);
    }
}

TEST_F(LacewrightFiles, OpenAppendsReplacesAndRefusesAnOpenName) {
    const std::string path = file("out.dat", "first\n");
    // The last argument chooses between keeping and replacing: false appends to the existing text,
    // while true, as in the next opening, starts from an empty file.
    int unit = lw::open_file(path, "write", true, false, false);
    lw::unit_stream(unit) << "second\n";
    lw::close_file(unit);
    EXPECT_EQ(test_support::read_file(path), "first\nsecond\n");
    unit = lw::open_file(path, "write", true, false, true);
    lw::unit_stream(unit) << "third\n";
    lw::close_file(unit);
    EXPECT_EQ(test_support::read_file(path), "third\n");

    // Leaving out the fourth argument turns the announcement on. The unit is stored from inside
    // the lambda because the file must stay open for the refused second opening and be closed
    // after it.
    auto announced = run_captured([&] { unit = lw::open_file(path, "read", true); });
    EXPECT_EQ(lines(announced.out), (std::vector<std::string>{"", "Open file : " + path + " ..."}));
    // The refusal prints two messages, the specific one about the open name and then the general
    // one that an absent file ends with too.
    auto twice = run_captured([&] { lw::open_file(path, "read", true, false); });
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(lines(twice.out), (std::vector<std::string>{
                                    "", "ERROR : file '" + path + "' is already opened.", "",
                                    "Opening of file '" + path + "' failed.", "Check file name / path."}));
    lw::close_file(unit);

    auto absent = run_captured([&] { lw::open_file((dir_ / "none.dat").string(), "read", true, false); });
    EXPECT_EQ(absent.status, 1);
    EXPECT_TRUE(test_support::has_line(absent.out, "Check file name / path."));
}

// A file written through a unit that cannot be written completely (here
// /dev/full, which takes every write with ENOSPC, as a full disk does) stops
// the run naming it when the unit is closed; before, the close lost it. A
// unit read from closes without a look.
TEST_F(LacewrightFiles, AFileThatCannotBeWrittenStopsItsClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    const std::string path = (dir_ / "eigenvalues.dat").string();
    // The link gives the device an ordinary path inside the scratch directory, so the message can
    // be checked for that name. Removing the directory deletes the link, not the device.
    std::filesystem::create_symlink("/dev/full", path);
    int unit = lw::open_file(path, "write", true, false, true);
    // So short a text fits in the stream's buffer, so the device's refusal need not show here and
    // can first appear when closing flushes it.
    lw::unit_stream(unit) << "  1.5\n";
    const auto closed = run_captured([&] { lw::close_file(unit); });
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.message, "Error: cannot write the file '" + path + "' (No space left on device).");
    unit = open_text("1\n");
    EXPECT_FALSE(run_captured([&] { lw::close_file(unit); }).stopped());
}

TEST_F(LacewrightFiles, UnitsSkipTheStandardStreams) {
    std::vector<int> opened;
    for (int i = 1; i <= 6; ++i)
        opened.push_back(lw::open_file(file("f" + std::to_string(i), ""), "read", true, false));
    // Numbers 5 and 6 are never handed out, so the fifth file gets 7. The lowest free number is
    // used, which is why closing 2 makes it the next one given.
    EXPECT_EQ(opened, (std::vector<int>{1, 2, 3, 4, 7, 8}));
    lw::close_file(2);
    EXPECT_EQ(lw::open_file(file("g", ""), "read", true, false), 2);
}

TEST(LacewrightIntegerText, IntToCharIntFormatWriteInt) {
    // The text is always ten characters wide and left-aligned, which the largest int just fills.
    // Zero and negative numbers give ten blanks, not a digit or a sign.
    const std::vector<std::pair<int, std::string>> chars = {{0, "          "},
                                                            {-5, "          "},
                                                            {7, "7         "},
                                                            {100, "100       "},
                                                            {2147483647, "2147483647"}};
    for (const auto& [n, text] : chars)
        EXPECT_EQ(lw::int_to_char(n), text) << n;
    // The width is the number of digits up to seven; everything longer gets i8, even the nine
    // digits of 123456789. Negative numbers also get i8, whatever their length, while zero counts
    // as one digit.
    const std::vector<std::pair<int, std::string>> formats = {
        {9, "i1"},    {10, "i2"},      {-1, "i8"},       {0, "i1"},        {999, "i3"},
        {1000, "i4"}, {9999999, "i7"}, {10000000, "i8"}, {123456789, "i8"}};
    for (const auto& [n, format] : formats)
        EXPECT_EQ(lw::int_format(n), format) << n;
    // The result is a format, not the finished text: 4096 only sets the width i4 and has to be
    // passed again when the format is used. The three blanks ending the text are reduced to one.
    const std::string format = lw::write_int("=> Number of atoms in the supercell :   ", 4096);
    EXPECT_EQ(format, "(\"=> Number of atoms in the supercell : \",i4)");
    EXPECT_EQ(sq3::out::sformat(format, {4096}), "=> Number of atoms in the supercell : 4096");
}

TEST(LacewrightErrors, MessagesAndStops) {
    struct error_case {
        std::function<void()> call;
        std::vector<std::string> expected;
    };
    // Trailing blanks of file and list names are dropped in the messages. The kind of error is
    // matched exactly, so "Missing" and "other" print nothing, but they still end the run with
    // status 1.
    const std::vector<error_case> cases = {
        {[] { lw::read_errors("missing", "mat.dat  ", "number of pairs  "); },
         {"", "SYNTAX ERROR in file 'mat.dat' :", "Data list 'number of pairs' missing.", ""}},
        {[] { lw::read_errors("bad pairs", "mat.dat", "pairs"); },
         {"", "SYNTAX ERROR in file 'mat.dat' :", "Data list 'pairs' should have the form :",
          "pair index <blank> names of pair atoms <blank> number of TB couplings.", ""}},
        {[] { lw::read_errors("bad point", "p.in", "start"); },
         {"", "SYNTAX ERROR in file 'p.in' :",
          "Data list should have the form :   'start coordinates of point'.", ""}},
        {[] { lw::read_errors("bad type", "p.in", "objects"); },
         {"", "DATA ERROR in file 'p.in' :", "wrong type in list 'objects'.", ""}},
        {[] { lw::read_errors("Missing", "p.in", "objects"); }, {}},
        {[] { lw::alloc_error("parameter", "super_cell", "basis%coord"); },
         {"", "ALLOCATION ERROR in module 'parameter' - routine 'super_cell' : ",
          "allocation of 'basis%coord' failed.", ""}},
        {[] { lw::lattice_errors("exceed limit", "latt_max", 1); },
         {"", "PARAMETER ERROR - file 'parameter' :",
          "Parameter 'latt_max' may be too small for the number of nearest neighbours and/or stars "
          "requested.",
          "Increase its value beyond the value 1."}},
        {[] { lw::lattice_errors("zero distance", "", 0); },
         {"", "ERROR : at least one distance in a star should be non zero. Check data."}},
        {[] { lw::lattice_errors("other", "latt_max", 1); }, {}},
    };
    for (const error_case& c : cases) {
        auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1);
        // These stops write their text to the output and leave the stop's own message empty,
        // unlike the failed close of a unit, which carries its text in the message.
        EXPECT_TRUE(r.message.empty());
        EXPECT_EQ(lines(r.out), c.expected);
    }
}

} // namespace
