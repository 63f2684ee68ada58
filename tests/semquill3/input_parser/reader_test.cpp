// The input reader on whole files: the language, the entries it builds and
// the reports of bad input.
#include "reader_fixture.hpp"

#include <vector>

namespace {

using sq3::get_spec_data_ca;
using sq3::get_spec_data_in;
using sq3::get_spec_data_xd;
using sq3::get_spec_data_xdar;

// The integer value of a specifier in every entry of a keyword, by the
// readers' usual walk; -999 where an entry leaves it out.
std::vector<int> ints(const std::string& keyword, const std::string& specifier) {
    std::vector<int> values;
    // The second argument of the getter starts at the first entry of the keyword, the fourth moves
    // on to the next one. The first call therefore passes true and false, the later calls false
    // and true. With both false a call stays on the current entry, which the tests below use to
    // read several specifiers of one entry.
    bool newl = true, last = false;
    while (!last) {
        // Set anew for each entry, because the getter leaves the value alone when the specifier is
        // absent.
        int v = -999, line = 0;
        bool present = false;
        get_spec_data_in(keyword, newl, specifier, !newl, v, present, line, last);
        // Line -1 means that the keyword is not in the input at all. Leaving here returns an empty
        // list, where going on would add one -999 for an entry that does not exist.
        if (line == -1) break;
        values.push_back(present ? v : -999);
        newl = false;
    }
    return values;
}

// The smallest complete input, with the whole block on one line. It fixes what the getters report
// for a present and for an absent item, which the other tests rely on.
TEST_F(ReaderTest, OneLineBlockGivesTypedValues) {
    std::string out = read("$abc sep = 1 width = 1.5d0 2.5e0 $end_abc\n");
    EXPECT_TRUE(contains(out, " Reading in input file: 'test.in'")) << out;

    int sep = 0, line = 0;
    bool present = false, last = false;
    get_spec_data_in("$abc", true, "sep", false, sep, present, line, last);
    EXPECT_EQ(sep, 1);
    EXPECT_TRUE(present);
    EXPECT_EQ(line, 1);
    // There is one entry, so the first call already reports it as the last; a walk over the
    // entries ends after one round.
    EXPECT_TRUE(last);

    const std::vector<double>* width = nullptr;
    // Both flags are false, so this reads from the entry that the call for sep has found. The
    // array getter hands back a pointer, which has to be checked before it is used. The exponents
    // d and e are both read as double.
    get_spec_data_xdar("$abc", false, "width", false, width, present, line, last);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(*width, (std::vector<double>{1.5, 2.5}));

    // An absent keyword: present false, line -1, last true, value untouched.
    int untouched = 7;
    // sep is not even a specifier of $def; for a keyword missing from the input the getter reports
    // absence and does not stop.
    get_spec_data_in("$def", true, "sep", false, untouched, present, line, last);
    EXPECT_FALSE(present);
    EXPECT_EQ(line, -1);
    EXPECT_TRUE(last);
    EXPECT_EQ(untouched, 7);
}

// Line breaks do not end an assignment, and the separating specifier, not the block, starts a new
// entry. The three blocks below therefore hold four entries.
TEST_F(ReaderTest, AssignmentsSpreadOverLines) {
    read("$abc\n"
         "sep = 1  x\n" // a name at the end of a line ...
         "= 5\n"        // ... takes the value behind the "=" of the next
         "list = 1 2\n"
         "3 4  r = 2.\n" // words in front of the first name continue list
         "width =\n"
         "1d0 2d0\n"
         "$end_abc\n"
         "$abc sep = 2 x = 6 sep = 3 $end_abc\n" // two entries on one line
         "$abc sep = 4\n"
         " x = 8 $end_abc\n"); // values in front of a closing keyword
    // The block on one line gives both 2 and 3, as its second sep opens another entry.
    EXPECT_EQ(ints("$abc", "sep"), (std::vector<int>{1, 2, 3, 4}));
    // The x in front of sep = 3 belongs to the entry of sep = 2. The entry of sep = 3 has none,
    // hence the -999.
    EXPECT_EQ(ints("$abc", "x"), (std::vector<int>{5, 6, -999, 8}));

    const std::vector<int>* list = nullptr;
    const std::vector<double>* width = nullptr;
    bool present = false, last = false;
    int line = 0;
    // Has to start at the first entry again, because the walks above have left the reader at the
    // fourth. The calls for width and r then stay on this entry.
    sq3::get_spec_data_inar("$abc", true, "list", false, list, present, line, last);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(line, 5); // the line of the last element
    get_spec_data_xdar("$abc", false, "width", false, width, present, line, last);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(*width, (std::vector<double>{1.0, 2.0}));
    float r = 0.0f;
    sq3::get_spec_data_xs("$abc", false, "r", false, r, present, line, last);
    EXPECT_EQ(r, 2.0f);
}

// Both kinds of quotation marks are tried, and a closing mark in the middle and at the end of a
// line. The blank inside must not split the value in two.
TEST_F(ReaderTest, QuotedValuesKeepTheirBlanks) {
    std::string out = read("$def name = \"a b\" v = 1d0 $end_def\n"
                           "$def name = 'c d'\n"
                           "$end_def\n"
                           "$def name = \"ef\"\n" // closed at the end of its line
                           "$end_def\n");
    // The reader prints the entry twice, first with its quotation marks and then without them.
    EXPECT_TRUE(contains(out, " specifier entry = \"a b\"\n")) << out;
    EXPECT_TRUE(contains(out, " specifier entry =  a b\n")) << out;
    std::vector<std::string> names;
    bool newl = true, last = false;
    while (!last) {
        std::string name;
        bool present = false;
        int line = 0;
        // The same walk as in ints, for text. It needs no check for line -1, as the input is known
        // to hold $def.
        get_spec_data_ca("$def", newl, "name", !newl, name, present, line, last);
        names.push_back(name);
        newl = false;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a b", "c d", "ef"}));
}

// The input is reported but accepted: the helper expects the run to go on, so an open quotation
// mark is a warning and not a stop.
TEST_F(ReaderTest, UnclosedQuoteIsReportedAndKept) {
    std::string out = read("$def name = \"a b $end_def\n");
    EXPECT_TRUE(contains(out, " Some inconsistency when using quotation marks occured in your input file."))
        << out;
    EXPECT_TRUE(contains(out, " line number          = 1")) << out;
}

// Had the text behind a "!" been read, "note" would be an unknown specifier and the run would
// stop. The mark behind the "!" in the x line must not open a quoted value either, or the second
// "!" would count as text.
TEST_F(ReaderTest, CommentsTabsAndEmptyLinesAreDropped) {
    read("! a comment line\n"
         "\n"
         "$abc\tsep = 1 ! note = 5\n"
         "   \t  \n"
         "x = 3 ! \"quoted ! also cut\n"
         "$end_abc\n");
    int x = 0, line = 0;
    bool present = false, last = false;
    get_spec_data_in("$abc", true, "x", false, x, present, line, last);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(line, 5); // lines keep their numbers in the file
}

// Both files get line ends of two characters. A carriage return left on a value would make "2" an
// invalid integer and "word" a different text, so the two values checked at the end cover both
// effects.
TEST_F(ReaderTest, WindowsLineEndsReadLikeUnixOnes) {
    // Replaces the definitions written by SetUp; the reader has not opened them yet.
    write("keywords.in", [] {
        std::string k = test_keywords;
        std::string crlf;
        for (char c : k)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return crlf;
    }());
    read("$abc sep = 1\r\nx = 2\r\nt = word\r\n$end_abc\r\n");
    std::string t;
    int x = 0, line = 0;
    bool present = false, last = false;
    get_spec_data_in("$abc", true, "x", false, x, present, line, last);
    get_spec_data_ca("$abc", false, "t", false, t, present, line, last);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(t, "word");
}

TEST_F(ReaderTest, RepeatedScalarWarnsAndKeepsTheLast) {
    std::string out = read("$abc sep = 1\n x = 7\n x = 8\n$end_abc\n");
    EXPECT_TRUE(contains(out, " >>>> WARNING <<<< >>>> WARNING <<<< >>>> WARNING <<<<<<")) << out;
    EXPECT_TRUE(contains(out, " Specifier used is x = 8\n")) << out;
    EXPECT_TRUE(contains(out, " Actual line number of input file = 3\n")) << out;
    EXPECT_EQ(ints("$abc", "x"), (std::vector<int>{8}));
}

// The value kinds are told apart by their spelling. A double needs an exponent, so 2.5 is refused
// but 15D-1 accepted even without a point; a real needs a point, and no d exponent. An integer may
// have a sign in front but must have digits, and 99999999999 is beyond the 32-bit limit of
// 2147483647.
TEST_F(ReaderTest, TypeRulesOfTheValueKinds) {
    struct row {
        const char* assignment;
        bool accepted;
        // Looked at only for refused rows, where the report has to name the expected type.
        const char* type;
    };
    for (const row& r : std::vector<row>{{"d = 2.5", false, "double"},
                                         {"d = 2.5e3", true, "double"},
                                         {"d = 15D-1", true, "double"},
                                         {"r = 3", false, "real"},
                                         {"r = 3.", true, "real"},
                                         {"r = 1.5d0", false, "real"},
                                         {"r = 1e5.3", false, "real"},
                                         {"flag = .TRUE.", true, "logical"},
                                         {"flag = .false.", true, "logical"},
                                         {"flag = yes", false, "logical"},
                                         {"x = +5", true, "integer"},
                                         {"x = 5+", false, "integer"},
                                         {"x = 1.0", false, "integer"},
                                         {"x = +", false, "integer"},
                                         {"x = 99999999999", false, "integer"}}) {
        // Each row starts with a reset reader and its own keywords.in, so a row that stopped
        // midway leaves nothing to the next.
        reset_all();
        write("keywords.in", test_keywords);
        std::string input = std::string("$abc sep = 1\n") + r.assignment + "\n$end_abc\n";
        if (r.accepted) {
            // An accepted row only has to get through the reader; its value is not looked at here.
            read(input);
            continue;
        }
        std::string out = read_stops(input);
        EXPECT_TRUE(contains(out, std::string(" expected data type = ") + r.type + "\n"))
            << r.assignment << out;
        EXPECT_TRUE(contains(out, " Input was found in line number = 2 of input file.\n")) << out;
    }
    // The report shows the value as it was checked.
    reset_all();
    write("keywords.in", test_keywords);
    // The value is written with e but reported with d, because the exponent letter is turned into
    // d before the check. It fails for want of digits behind the letter.
    std::string out = read_stops("$abc sep = 1 d = 2.5e flag = 1 $end_abc\n");
    EXPECT_TRUE(contains(out, " specifier d = 2.5d with \n")) << out;

    reset_all();
    write("keywords.in", test_keywords);
    // The same spelling with digits, read back to see that the change of letter keeps the value:
    // 2.5 times 1000.
    read("$abc sep = 1 d = 2.5e3 $end_abc\n");
    double d = 0.0;
    int line = 0;
    bool present = false, last = false;
    get_spec_data_xd("$abc", true, "d", false, d, present, line, last);
    EXPECT_EQ(d, 2500.0);
}

// The comparison runs from the first error mark to the end of the output, so it fixes each line of
// the report and allows nothing behind it. The block is named together with the line where it was
// opened.
TEST_F(ReaderTest, LastBlockWithoutEndStopsWithTheHint) {
    std::string out = read_stops("$abc sep = 1\n");
    EXPECT_EQ(
        out.substr(out.find(" >>>>>>>> ERROR")),
        " >>>>>>>> ERROR <<<<<<<<  >>>>>>>>> ERROR <<<<<<<<<<<<\n"
        " Odd number of keywords in input file.\n"
        " Unix/Linux: Maybe a carriage return (End of Line) in the last line of the file is missing.\n"
        " The keyword $abc in line 1 of test.in is left open: no \"$end_abc\" line follows it before the end "
        "of the file.\n");
}

// The bad keyword does not end the reading at once: one run has to report it as well as the bad
// specifier of the other block, so a user sees both together.
TEST_F(ReaderTest, InvalidKeywordAndInvalidSpecifierAreBothReported) {
    std::string out = read_stops("$abc sep = 1 wrong = 2 $end_abc\n"
                                 "$xyz a = 1 $end_xyz\n");
    EXPECT_TRUE(contains(out, " got invalid keyword >$xyz< in line number = 2\n")) << out;
    EXPECT_TRUE(contains(out, " got invalid specifier = >wrong<  in line number = 1\n")) << out;
    EXPECT_TRUE(contains(out, " invalid keywords in input file.\n")) << out;
}

// Each row breaks the layout of a block in one way and names one line of its report. Rows two and
// three use the same input to check two lines. In the last row the x behind $end_abc is a valid
// specifier of $abc, while the y behind $end_def joins $def, which has no such specifier.
TEST_F(ReaderTest, StructuralReports) {
    struct row {
        const char* input;
        const char* expected;
    };
    for (const row& r :
         std::vector<row>{{"no keyword here\n", " found no keywords in input file.\n"},
                          {"$abc x = 1 $end_abc\n", " must be separating specifier = sep\n"},
                          {"$abc x = 1 $end_abc\n", " of input file was >x<\n"},
                          {"$abc\n 1 2\n$end_abc\n", " Couldn`t find specifier after keyword = $abc\n"},
                          {"$abc\n 1 sep = 2\n$end_abc\n", " input file. Neither in line number = 1\n"},
                          {"$def v = 1d0 name = a $end_def\n", " First specifier after keyword = $def\n"},
                          {"$abc sep = 1 $end_abc\nx = 1\n$def name = a $end_def\ny = 2\n",
                           " Got illegal specifier = y\n"}}) {
        reset_all();
        write("keywords.in", test_keywords);
        std::string out = read_stops(r.input);
        EXPECT_TRUE(contains(out, r.expected)) << r.input << out;
    }
}

// The wrong end keyword still closes the block. The message tells what was found and what was
// expected, and the entry is stored as usual.
TEST_F(ReaderTest, NonmatchingEndKeywordIsReportedAndReadingGoesOn) {
    std::string out = read("$abc sep = 1 $end_def\n");
    EXPECT_TRUE(contains(out, " nonmatching end keyword  >$end_def<  in line number = 1\n"
                              " expected end keyword was >$end_abc<\n"))
        << out;
    EXPECT_EQ(ints("$abc", "sep"), (std::vector<int>{1}));
}

TEST_F(ReaderTest, MissingRequiredInputIsListedForEveryEntry) {
    // name is the separating specifier of $def, so leaving it out is reported as a wrong first
    // specifier and not as missing required input. The same holds for the $abc block without sep
    // below.
    std::string out = read_stops("$def v = 1d0 $end_def\n"); // name is required ...
    EXPECT_TRUE(contains(out, " First specifier after keyword")) << out;

    reset_all();
    write("keywords.in", test_keywords);
    out = read_stops("$abc sep = 1 $end_abc\n$def name = a $end_def\n$def name = b\n$end_def\n"
                     "$abc sep = 2 $end_abc\n$abc x = 1 $end_abc\n");
    EXPECT_TRUE(contains(out, " must be separating specifier = sep")) << out;

    // A block whose separating specifier is given but another required one is not.
    reset_all();
    // To reach the report on missing input, a keyword needs a second required specifier besides
    // the separating one, which the common test definitions do not have.
    write("keywords.in", "$abc optional\nsep integer required\nneed double required\n$end_abc optional\n");
    // need is given in the second entry only, so the first and the third each have to be reported.
    out = read_stops("$abc sep = 1 $end_abc\n$abc sep = 2 need = 1d0 $end_abc\n$abc sep = 3 $end_abc\n");
    const std::string report = " >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<<\n"
                               " Couldn't find required input for:\n"
                               " Keyword   = $abc\n"
                               " Specifier =  need\n"
                               " Input for this specifier was defined to be not optional.\n";
    // The second search starts one character behind the first hit and so finds a separate copy of
    // the same report.
    size_t first = out.find(report);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(report, first + 1), std::string::npos) << "one report per entry\n" << out;
}

// The definitions make $abc required, and the input is correct in itself but holds only $def. The
// check thus concerns the whole file, and the message names the file and not a line.
TEST_F(ReaderTest, MissingRequiredKeywordNamesTheInputFile) {
    write("keywords.in", "$abc required\nsep integer required\n$end_abc required\n"
                         "$def optional\nname character required\n$end_def optional\n");
    std::string out = read_stops("$def name = a $end_def\n");
    EXPECT_TRUE(contains(out, " Couldn`t find keyword = $abc\n"
                              " This keyword was defined to be required, but it\n"
                              " doesn`t show up in your input file = test.in !\n"))
        << out;
}

// With an empty name and the second argument false, the reader takes the file name from
// keywords.in. Here it is the specifier defined below $start; the comment and the keyword line in
// front are not taken for it. The same word is an ordinary specifier too, so device.in can assign
// to it.
TEST_F(ReaderTest, DefaultInputFileComesFromKeywordsIn) {
    write("keywords.in", "! comment\n$start optional\ndevice.in character optional\n$end_start optional\n");
    write("device.in", "$start device.in = x $end_start\n");
    sq3::out::capture cap;
    sq3::read_and_analyze_input("", false, false);
    EXPECT_TRUE(contains(cap.str(), " Reading in input file: 'device.in'")) << cap.str();
    EXPECT_EQ(sq3::parameters::input_filenamec, "device.in");
}

TEST_F(ReaderTest, MissingOrNamelessKeywordsInStops) {
    // SetUp has written the file, so it has to be removed to get this stop. The output is compared
    // as a whole: nothing else may be printed before the error.
    std::filesystem::remove(dir / "keywords.in");
    std::string out = read_stops("$abc sep = 1 $end_abc\n");
    EXPECT_EQ(out, " ERROR in OPEN file = keywords.in\n"
                   " File doesn't exist or unit 10 is already connected!\n"
                   " The file was not found.\n" +
                       test_support::data_folder_line() + "\n");

    // A comment and a keyword are not enough, as the name of the default input file is looked for
    // in a specifier line.
    write("keywords.in", "! only comments\n$abc optional\n");
    out = read_stops("$abc sep = 1 $end_abc\n");
    EXPECT_TRUE(
        contains(out, " Error getinputfilename: No line of keywords.in names the default input file."))
        << out;

    write("keywords.in", test_keywords);
    out = read_stops(""); // name given, but the file is missing
    std::filesystem::remove(dir / "test.in");
    // The reader is called directly and its output captured here, because the helpers write the
    // input file first and so cannot ask for one that does not exist.
    sq3::out::capture cap;
    EXPECT_THROW(sq3::read_and_analyze_input("absent.in", true, false), sq3::stop_exception);
    EXPECT_TRUE(contains(cap.str(), " Error: Cannot OPEN file = absent.in\n"
                                    " File doesn't exist or unit 10 is already connected!\n"
                                    " The file was not found.\n"))
        << cap.str();
}

TEST_F(ReaderTest, OverLongTextStopsWithItsPlace) {
    // The text in front of a comment may hold 987 characters; a comment may run past them.
    std::string fits =
        "$abc sep = 1 x = 2" + std::string(987 - 18, ' ') + "! " + std::string(100, 'c') + "\n$end_abc\n";
    // The part in front of the "!" is exactly at the limit: the 18 characters of the assignments
    // and 969 blanks make 987. The comment behind it is 102 characters longer, and the line still
    // has to be read.
    read(fits);

    reset_all();
    write("keywords.in", test_keywords);
    std::string too_long = "$abc sep = 1\nx = 2" + std::string(990, ' ') + "3\n$end_abc\n";
    std::string out = read_stops(too_long);
    EXPECT_TRUE(contains(out, " Input too long: line in file test.in\n")) << out;
    EXPECT_TRUE(contains(out, " line number =           2\n")) << out;
    EXPECT_TRUE(contains(out, " keyword     = $abc\n")) << out;
    EXPECT_TRUE(contains(out, " specifier   = x\n")) << out;

    reset_all();
    write("keywords.in", test_keywords);
    // The line itself is short enough this time; it is the single value of 268 characters that is
    // refused, with its length in the message.
    out = read_stops("$abc sep = 1 t = " + std::string(268, 'a') + " $end_abc\n");
    EXPECT_TRUE(contains(out, " Input too long: value in file test.in\n")) << out;
    EXPECT_TRUE(contains(out, " specifier   = t\n")) << out;
    EXPECT_TRUE(contains(out, "but 268 were given.")) << out;
}

// The third argument of the second call keeps the keyword definitions of the first reading, while
// the entries are built anew. The results must come from the second input alone, with no trace of
// sep = 1.
TEST_F(ReaderTest, SecondReadingReusesDefinitionsAndRebuildsTheStore) {
    read("$abc sep = 1 $end_abc\n");
    const std::vector<int>* list = nullptr;
    // These definitions do not know $abc. Reading them would turn the next input into one with an
    // invalid keyword, so success shows that the old definitions were used.
    write("keywords.in", "$other optional\nq integer optional\n$end_other optional\n"); // not read again
    write("test.in", "$abc sep = 5 list = 1 2 $end_abc\n$abc sep = 6 $end_abc\n");
    {
        // The capture ends with this block, before the checks below run.
        sq3::out::capture cap;
        sq3::read_and_analyze_input("test.in", true, true);
    }
    EXPECT_EQ(ints("$abc", "sep"), (std::vector<int>{5, 6}));
    bool present = false, last = false;
    int line = 0;
    sq3::get_spec_data_inar("$abc", true, "list", false, list, present, line, last);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<int>{1, 2}));
}

TEST_F(ReaderTest, TextOutsideBlocksJoinsTheLastBlock) {
    // The x line follows the end keyword but still belongs to the entry of sep = 1. It adds no
    // entry, because it has no separating specifier.
    read("$abc sep = 1 $end_abc\nx = 4\n");
    EXPECT_EQ(ints("$abc", "x"), (std::vector<int>{4}));
    // A later block on the same line does not add entries to the earlier one.
    reset_all();
    // Both keywords use the same specifier name, so a value credited to the wrong block would not
    // be caught as an invalid specifier but would show up as an additional entry in the lists
    // below.
    write("keywords.in", "$a optional\nn integer required\n$end_a optional\n"
                         "$b optional\nn integer required\n$end_b optional\n");
    std::string out = read("$a n = 1 $end_a $b n = 2 $end_b\n");
    EXPECT_FALSE(contains(out, "invalid specifier")) << out;
    EXPECT_EQ(ints("$a", "n"), (std::vector<int>{1}));
    EXPECT_EQ(ints("$b", "n"), (std::vector<int>{2}));
}

TEST_F(ReaderTest, TextInFrontOfTheFirstKeywordIsReportedOnItsLine) {
    // Such text used to be read under the file's last keyword and blamed on it.
    struct row {
        std::string input;
        std::vector<std::string> last;
    };
    // The line numbers count comments and empty lines, which gives 3 in the second row. The text
    // is shown as the reader sees it: without the comment and the leading blanks, and with %v
    // already replaced by its value 2. The line that defines %v is not itself stray text.
    for (const row& r : std::vector<row>{
             {"stray\n$abc sep = 1 $end_abc\n",
              {" found text in front of the first keyword in line number = 1 of input file:", " stray"}},
             {"! a comment\n\n   x = 4 ! four\n$abc sep = 1 $end_abc\n$def name = a $end_def\n",
              {" found text in front of the first keyword in line number = 3 of input file:", " x = 4"}},
             {"%v = 2\nv %v\n$abc sep = 1 $end_abc\n",
              {" found text in front of the first keyword in line number = 2 of input file:", " v 2"}}}) {
        reset_all();
        write("keywords.in", test_keywords);
        std::string out = read_stops(r.input);
        EXPECT_FALSE(contains(out, "illegal specifier")) << out;
        std::vector<std::string> last = r.last;
        // The closing advice is the same for each row, so it is added here; r is constant, hence
        // the copy.
        last.push_back(" Specifiers and values must stand inside a keyword block.");
        // Compares the last three lines of the output, so the report must be the end of the run
        // and no later message may follow it.
        EXPECT_EQ(tail(out, 3), last) << out;
    }
}

// Left in place, the three bytes would become part of the first word of the file, and neither a
// keyword, a "%" definition nor a "!" would be recognized at its start. The inputs below try one
// of each.
TEST_F(ReaderTest, ByteOrderMarkIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    // In the keyword definitions too, saved with Windows line ends as well.
    std::string definitions = bom;
    for (char c : std::string(test_keywords))
        definitions += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The second input has the mark directly in front of the definition of %s. If the definition
    // were missed, sep would get no valid integer and the entry would not come out as 1.
    for (const std::string& input :
         {bom + "$abc sep = 1 $end_abc\r\n", bom + "%s = 1\n$abc sep = %s $end_abc\n",
          bom + "! a comment\n$abc sep = 1 $end_abc\n"}) {
        reset_all();
        write("keywords.in", definitions);
        std::string out = read(input);
        EXPECT_FALSE(contains(out, "invalid keyword")) << out;
        EXPECT_EQ(ints("$abc", "sep"), (std::vector<int>{1})) << input;
    }
}

} // namespace
