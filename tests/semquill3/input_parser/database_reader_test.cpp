// The material-database reader on whole files: its file-name step, the
// structural reports, the value rules with the database's wording, the widths
// it enforces and its accessors.
#include "database_fixture.hpp"
#include "text_edit.hpp"

#include <vector>

namespace {

// Definitions used by most tests: $kw with the separating specifier sep.
const char* const keys = "$default-database-file optional\n"
                         "test.db character optional\n"
                         "$end_default-database-file optional\n"
                         "$kw optional\n"
                         "sep integer required\n"
                         "r real optional\n"
                         "d double optional\n"
                         "l logical optional\n"
                         "t character optional\n"
                         "list integer_array optional\n"
                         "$end_kw optional\n"
                         "$req required\n"
                         "a double required\n"
                         "$end_req required\n";

const char* const req_block = "$req a = 1d0 $end_req\n";

// Definitions of an input file read beside the database: $in with n.
const char* const input_keys = "$default-input-file optional\n"
                               "test.in character optional\n"
                               "$end_default-input-file optional\n"
                               "$in optional\n"
                               "n integer required\n"
                               "list integer_array optional\n"
                               "$end_in optional\n";

TEST_F(DatabaseTest, StructuralReports) {
    struct report_case {
        const char* what;
        std::string database;
        bool stops;
        std::string expected; // consecutive lines of the report
    };
    const std::string banner = " >>>>>>>> ERROR <<<<<<<<  >>>>>>>>> ERROR <<<<<<<<<<<<\n";
    // The unterminated block gives three keywords, hence the odd number. In the nonmatching case
    // $kw is closed by $end_req, which is reported but does not end the run. In the last case $kw
    // opens with r, although sep, the first specifier defined for it, has to start every entry.
    const std::vector<report_case> cases = {
        {"no keyword", "just some text\nsep = 1\n", true, banner + " found no keywords in database.\n"},
        {"unterminated last block", std::string(req_block) + "$kw sep = 1\n", true,
         banner +
             " odd number of keywords in database.\n"
             " Unix/Linux: Maybe a carriage return (End of Line) in the last line of the file is missing.\n"},
        // Reading goes on: the next keyword opens a block again.
        {"nonmatching end", "$kw sep = 1 $end_req\n$req a = 2d0 $end_req\n", false,
         banner + " nonmatching end keyword  >$end_req<  in line number = 1\n"
                  " expected end keyword was >$end_kw<\n"},
        {"required keyword absent", "$kw sep = 1 $end_kw\n", true,
         banner + " Couldn`t find keyword = $req\n"
                  " This keyword was defined to be required, but it\n"
                  " doesn`t show up in your database = test.db !\n"
                  "\n"},
        {"block not opened by its separating specifier", "$req a = 1d0 $end_req\n$kw r = 1. $end_kw\n", true,
         banner + " First specifier after keyword = $kw\n"
                  " must be separating specifier = sep\n"
                  " Actual specifier in line number = 2\n"
                  " of database was >r<\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader keeps what it has read in run-wide state, so every case has to begin from the
        // start state.
        reset_all();
        // Both helpers return the printed text; the one for stops also fails the test when the run
        // is not ended.
        const std::string out = c.stops ? read_db_stops(keys, c.database) : read_db(keys, c.database);
        EXPECT_TRUE(contains(out, c.expected)) << out;
    }
    // The block behind the nonmatching end was read.
    double a = 0.0;
    bool present = false, last = false;
    int line = 0;
    // The state still belongs to the last case of the loop, which stopped, so the database of
    // interest is read once more.
    reset_all();
    read_db(keys, "$kw sep = 1 $end_req\n$req a = 2d0 $end_req\n");
    // The first flag starts at the first entry of the keyword, the second would step on to the
    // next one. The value, its presence, its line and whether this is the last entry come back
    // through the arguments.
    sq3::d_get_spec_datab_xd("$req", true, "a", false, a, present, line, last);
    EXPECT_TRUE(present);
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(line, 2);
}

TEST_F(DatabaseTest, MissingRequiredSpecifierIsReported) {
    // These definitions differ from the common ones in that a specifier other than the separating
    // one is required: the entry opens correctly with sep and still lacks v.
    const std::string out = read_db_stops("$default-database-file optional\n"
                                          "test.db character optional\n"
                                          "$end_default-database-file optional\n"
                                          "$k optional\n"
                                          "sep integer required\n"
                                          "v double required\n"
                                          "$end_k optional\n",
                                          "$k sep = 1 $end_k\n");
    EXPECT_TRUE(contains(out, " Couldn't find required input for:\n"
                              " Keyword   = $k\n"
                              " Specifier =  v\n"))
        << out;
}

TEST_F(DatabaseTest, ValueRulesNameTheDatabase) {
    struct value_case {
        const char* specifier;
        const char* text;
        bool accepted;
    };
    // A real needs a decimal point or an exponent with "e", so "5" is refused, and "1.5d0" is
    // refused for its "d". A double needs an exponent, written with "d" or "E", so "1.5" is
    // refused. A logical has to be spelled out between points, in upper or lower case.
    const std::vector<value_case> cases = {
        {"r", "5.", true},      {"r", ".5", true},  {"r", "5e0", true},   {"r", "-5.0E+2", true},
        {"r", "5", false},      {"r", "e5", false}, {"r", "1..0", false}, {"r", "1.5d0", false},
        {"d", "1.5d0", true},   {"d", "2E0", true}, {"d", "1.5", false},  {"l", ".TRUE.", true},
        {"l", ".false.", true}, {"l", "T", false},  {"l", "yes", false},
    };
    // The order is tied to the choice of the index below, which goes by the first letter of the
    // specifier.
    const char* type_of[] = {"real", "double", "logical"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.specifier) + " = " + c.text);
        reset_all();
        const std::string database =
            std::string(req_block) + "$kw sep = 1\n " + c.specifier + " = " + c.text + "\n$end_kw\n";
        if (c.accepted) {
            // An accepted value needs no check here: a stop would leave read_db as an exception
            // and fail the test.
            read_db(keys, database);
            continue;
        }
        const std::string out = read_db_stops(keys, database);
        const char* type = type_of[c.specifier[0] == 'r' ? 0 : c.specifier[0] == 'd' ? 1 : 2];
        EXPECT_TRUE(contains(out, " In internal SUBROUTINE string_to_value called by: database\n"
                                  " SUBROUTINE value_to_queue. Inconsistency of value for\n"))
            << out;
        EXPECT_TRUE(contains(out, std::string(" expected data type = ") + type + "\n")) << out;
        EXPECT_TRUE(contains(out, " Input was found in line number = 3 of database.\n")) << out;
    }

    // The accepted texts become the values they spell.
    reset_all();
    read_db(keys, std::string(req_block) + "$kw sep = 1 r = -5.0E+2 d = 2E0 l = .false. $end_kw\n");
    float r = 0;
    double d = 0;
    // The logical starts as true, so the false expected below can only come from the database.
    bool l = true, present = false, last = false;
    int line = 0;
    // A real goes into a float through the accessor ending in "xs", a double through "xd". The
    // calls after this one pass false for both flags and so stay in the same entry.
    sq3::d_get_spec_datab_xs("$kw", true, "r", false, r, present, line, last);
    EXPECT_EQ(r, -500.0f);
    sq3::d_get_spec_datab_xd("$kw", false, "d", false, d, present, line, last);
    EXPECT_EQ(d, 2.0);
    sq3::d_get_spec_datab_lo("$kw", false, "l", false, l, present, line, last);
    EXPECT_FALSE(l);
}

TEST_F(DatabaseTest, FileNameComesFromDbKeysOrTheCommandLine) {
    // Default: the first word of the first specifier line of "db_keys.in".
    write("db_keys.in", keys);
    write("test.db", std::string(req_block));
    {
        sq3::out::capture cap;
        // With an empty name and false the reader takes the name from the definitions, where
        // "test.db" is the first line that is neither a keyword nor a comment.
        sq3::d_read_and_analyze_input("", false);
        EXPECT_TRUE(contains(
            cap.str(), "\n"
                       " ------------------------------------------------------------------------------\n"
                       " Reading in database:   'test.db'\n"))
            << cap.str();
        EXPECT_TRUE(contains(cap.str(),
                             " test.db: Build up input queue for all database entries.\n"
                             " test.db: Build up input queue for all database entries. (finished)\n"))
            << cap.str();
    }
    // A name given on the command line replaces it; "db_keys.in" is read all the same.
    reset_all();
    write("other.db", std::string(req_block));
    {
        // Every part has a capture of its own, so a check cannot be met by text printed in an
        // earlier part.
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("other.db", true);
        EXPECT_TRUE(contains(cap.str(), " Reading in database:   'other.db'\n")) << cap.str();
        // The name given is also kept in the run-wide parameters, where other code can look it up.
        EXPECT_EQ(sq3::d_parameters::input_filenamec, "other.db");
    }
    // A name longer than the reader takes is refused, not cut.
    reset_all();
    {
        sq3::out::capture cap;
        // 988 is one more than the limit of 987. No such file exists, but the expected message is
        // about the length: the name is checked before any attempt to open it.
        EXPECT_THROW(sq3::d_read_and_analyze_input(std::string(988, 'n'), true), sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(),
                             " Error d_read_and_analyze_input: The name of the database may hold at most "
                             "987 characters, but holds 988."))
            << cap.str();
    }
}

TEST_F(DatabaseTest, MissingOrNamelessDbKeysStops) {
    {
        // No file has been written yet. The reader opens its definitions before the database, so
        // "db_keys.in" is the file reported, even though a database name is given.
        sq3::out::capture cap;
        EXPECT_THROW(sq3::d_read_and_analyze_input("test.db", true), sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(), " ERROR in OPEN file = db_keys.in\n"
                                        " File doesn't exist or unit 10 is already connected!\n"
                                        " The file was not found.\n"))
            << cap.str();
    }
    // Only keyword lines and comments: no line names the database.
    write("db_keys.in", "! comment\n$kw optional\n$end_kw optional\n");
    {
        sq3::out::capture cap;
        // Without a name from the command line the definitions have to supply one, and here they
        // hold nothing but keyword lines and a comment.
        EXPECT_THROW(sq3::d_read_and_analyze_input("", false), sq3::stop_exception);
        EXPECT_TRUE(
            contains(cap.str(), " Error getinputfilename: No line of db_keys.in names the default database."))
            << cap.str();
    }
    // The database itself is missing.
    write("db_keys.in", keys);
    {
        sq3::out::capture cap;
        // The definitions are found this time, so the database is the file that fails to open; its
        // message begins with other words than that for "db_keys.in".
        EXPECT_THROW(sq3::d_read_and_analyze_input("absent.db", true), sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(), " Error: Cannot OPEN file = absent.db\n"
                                        " File doesn't exist or unit 10 is already connected!\n"
                                        " The file was not found.\n"))
            << cap.str();
    }
}

TEST_F(DatabaseTest, OverLongLinesAndTextsStopWithTheirPlace) {
    // 267 columns in front of a long comment pass ...
    std::string full = "list = 12";
    // "list = 12" has 9 characters and each round adds 2, so the line is 9 + 129 * 2 = 267
    // characters long, the greatest length allowed.
    for (int i = 0; i < 129; ++i)
        full += " 1";
    ASSERT_EQ(full.size(), 267u);
    // The 300 characters of the comment, and the blank in front of it, do not count towards the
    // length.
    std::string out = read_db(keys, std::string(req_block) + "$kw sep = 1\n" + full + " ! " +
                                        std::string(300, 'c') + "\n$end_kw\n");
    const std::vector<int>* list = nullptr;
    bool present = false, last = false;
    int line = 0;
    sq3::d_get_spec_datab_inar("$kw", true, "list", false, list, present, line, last);
    ASSERT_NE(list, nullptr);
    // The 12 and the 129 ones: nothing was lost at the end of the line.
    EXPECT_EQ(list->size(), 130u);
    // ... one column more stops.
    reset_all();
    // "t = " and 264 characters make 268. The text is also far over the 89 a value may hold, yet
    // the line is what gets reported, so its length is checked first.
    out = read_db_stops(keys, std::string(req_block) + "$kw sep = 1\n" + "t = " + std::string(264, 'x') +
                                  "\n$end_kw\n");
    EXPECT_TRUE(contains(out, " Input too long: line in file test.db\n")) << out;
    EXPECT_TRUE(contains(out, " line number =           3\n")) << out;
    EXPECT_TRUE(contains(out, " keyword     = $kw\n")) << out;
    EXPECT_TRUE(contains(out, " specifier   = t\n")) << out;
    EXPECT_TRUE(contains(out, "At most 267 characters are allowed here, but 268 were given.")) << out;

    // A text value holds at most 89 characters.
    reset_all();
    // The longest value allowed just has to pass; a stop would fail the test as an exception.
    read_db(keys, std::string(req_block) + "$kw sep = 1 t = " + std::string(89, 'a') + " $end_kw\n");
    reset_all();
    out = read_db_stops(keys,
                        std::string(req_block) + "$kw sep = 1 t = " + std::string(90, 'a') + " $end_kw\n");
    // The line is short enough in this case, so the report speaks of the value and not of the
    // line.
    EXPECT_TRUE(contains(out, " Input too long: value in file test.db\n")) << out;
    EXPECT_TRUE(contains(out, " specifier   = t\n")) << out;
    EXPECT_TRUE(contains(out, "At most 89 characters are allowed here, but 90 were given.")) << out;
}

TEST_F(DatabaseTest, AccessorsStepThroughEntries) {
    read_db(keys, std::string(req_block) + "$kw sep = 1 t = first list = 1 2\n"
                                           "3 sep = 2\n"
                                           "$end_kw\n"
                                           "$kw sep = 3 list = 4 $end_kw\n");
    // Three entries over two blocks, in file order.
    std::vector<int> seps;
    std::vector<bool> lasts;
    bool newl = true, present = false, last = false;
    int line = 0;
    // Reads first and tests afterwards, because `last` describes the entry just read. The first
    // call starts at the first entry and the later ones step on, which is why the two flags are
    // always opposite here.
    while (!last) {
        int sep = 0;
        sq3::d_get_spec_datab_in("$kw", newl, "sep", !newl, sep, present, line, last);
        seps.push_back(sep);
        lasts.push_back(last);
        newl = false;
    }
    // The step from 2 to 3 crosses from one $kw block into the next: to the accessors both blocks
    // are one sequence, and only the very last entry is marked as last.
    EXPECT_EQ(seps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lasts, (std::vector<bool>{false, false, true}));

    // Stepping past the last entry stops.
    {
        int sep = 0;
        sq3::out::capture cap;
        // The loop has left the position on the third entry, so one more step finds nothing.
        // Callers have to look at `last` before they step.
        EXPECT_THROW(sq3::d_get_spec_datab_in("$kw", false, "sep", true, sep, present, line, last),
                     sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(), " >>>>>>> ERROR in<< >>>>> ERROR <<<< >>> database <<<\n"
                                        " In SUBROUTINE get_data                                 \n"
                                        " Couldn`t find requested specifier = sep\n"))
            << cap.str();
    }

    // Arrays point into the store, with the line of their last element; a
    // text comes back whole.
    const std::vector<int>* list = nullptr;
    // Starting afresh goes back to the first entry, also after the failed step above.
    sq3::d_get_spec_datab_inar("$kw", true, "list", false, list, present, line, last);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(line, 3);
    std::string t = "old";
    sq3::d_get_spec_datab_ca("$kw", false, "t", false, t, present, line, last);
    EXPECT_EQ(t, "first");
    sq3::d_get_spec_datab_inar("$kw", false, "list", true, list, present, line, last);
    EXPECT_FALSE(present);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(line, 0);
    // Still in the second entry, which has no t either; the text held "first" until here.
    sq3::d_get_spec_datab_ca("$kw", false, "t", false, t, present, line, last);
    EXPECT_EQ(t, ""); // blanked when absent

    // A keyword the database lacks: present false, line -1, last true, value kept.
    int kept = 7;
    sq3::d_get_spec_datab_in("$nothing", true, "sep", false, kept, present, line, last);
    EXPECT_FALSE(present);
    // The line tells the two kinds of absence apart: -1 when the keyword is missing altogether, 0
    // when only the specifier is missing in its entry.
    EXPECT_EQ(line, -1);
    // A loop that runs until `last` is set therefore ends after this one call.
    EXPECT_TRUE(last);
    EXPECT_EQ(kept, 7);
    // ... and the next call must start afresh.
    {
        sq3::out::capture cap;
        // The failed lookup has left no current keyword, so there is no entry to go on from. The
        // report shows the old keyword as empty.
        EXPECT_THROW(sq3::d_get_spec_datab_in("$kw", false, "sep", false, kept, present, line, last),
                     sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(), " Occured in SUBROUTINE get_data: database\n"
                                        " You specified to reuse old keyword = \n"
                                        " However, the keyword = $kw in the dummy\n"))
            << cap.str();
    }
    // Asking a real through the double accessor finds no slot.
    {
        double r = 0;
        sq3::out::capture cap;
        // A value that is merely absent would give `present` = false, as the list did above.
        // Asking with the wrong type ends the run instead, so the accessor has to match the type
        // in the definitions.
        EXPECT_THROW(sq3::d_get_spec_datab_xd("$kw", true, "r", false, r, present, line, last),
                     sq3::stop_exception);
        EXPECT_TRUE(contains(cap.str(), " >>>>>>> ERROR xd<<< >>>>> ERROR <<<< >>> database <<<\n"))
            << cap.str();
    }
}

// A list specifier assigned again in one entry (an old line left above its
// corrected copy) joins the values it holds, as continuation lines do, and
// is warned naming both lines and the values the run takes; continuation
// lines, a list given once in each entry of a block and a list given again
// in the input file (read by the twin of this reader) are not warned.
TEST_F(DatabaseTest, ListGivenAgainInItsEntryIsWarnedAndJoinsItsValues) {
    const std::string out = read_db(keys, std::string(req_block) + "$kw sep = 1 list = 1 2\n"
                                                                   " list = 3 4 5\n"
                                                                   " sep = 2 list = 6\n"
                                                                   "  7 8\n"
                                                                   " sep = 3 list = 9\n"
                                                                   "$end_kw\n");
    // One warning in all: the continuation line and the lists of the other two entries must not
    // add to it.
    EXPECT_EQ(test_support::count_of(out, " Warning: database"), 1u) << out;
    // The entry is named by its separating specifier and the line it opens on, which is how a user
    // finds it among many entries of one keyword.
    EXPECT_TRUE(contains(out,
                         " Warning: database test.db, $kw, entry sep = 1 (line 2): list stands on line 2 "
                         "and again on line 3.\n"
                         " The run takes the values of both lines as one list, as it takes continuation "
                         "lines: the 2 values given from line 2, then those of line 3 after them; line 3 "
                         "does not replace line 2.\n"))
        << out;
    const std::vector<std::vector<int>> lists{{1, 2, 3, 4, 5}, {6, 7, 8}, {9}};
    bool present = false, last = false;
    int line = 0;
    for (std::size_t n = 0; n < lists.size(); ++n) {
        int sep = 0;
        // The index sets the flags: the first round starts at the first entry, later rounds step
        // to the next. The list is then fetched with both flags false, from the entry reached
        // here.
        sq3::d_get_spec_datab_in("$kw", n == 0, "sep", n > 0, sep, present, line, last);
        const std::vector<int>* list = nullptr;
        sq3::d_get_spec_datab_inar("$kw", false, "list", false, list, present, line, last);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(*list, lists[n]);
    }

    write("keywords.in", input_keys);
    write("test.in", "$in n = 1 list = 1 2\n list = 3\n$end_in\n");
    sq3::out::capture cap;
    // The input assigns its list twice in one entry as well, and this reader must stay silent
    // about it.
    sq3::read_and_analyze_input("test.in", true, false);
    EXPECT_FALSE(contains(cap.str(), "Warning")) << cap.str();
}

TEST_F(DatabaseTest, DatabaseAndInputPositionsAreSeparate) {
    read_db(keys, std::string(req_block) + "$kw sep = 1 $end_kw $kw sep = 2 $end_kw\n");
    write("keywords.in", input_keys);
    write("test.in", "$in n = 10 $end_in $in n = 20 $end_in\n");
    {
        sq3::out::capture cap;
        sq3::read_and_analyze_input("test.in", true, false);
    }
    int v = 0, line = 0;
    bool present = false, last = false;
    // The calls below take turns between the two readers. Each must go on from its own entry: if
    // they shared one position, the step in $kw would follow a read of $in and meet the wrong
    // keyword.
    sq3::d_get_spec_datab_in("$kw", true, "sep", false, v, present, line, last);
    EXPECT_EQ(v, 1);
    sq3::get_spec_data_in("$in", true, "n", false, v, present, line, last);
    EXPECT_EQ(v, 10);
    // Steps from 1 to 2 although the input was read in between.
    sq3::d_get_spec_datab_in("$kw", false, "sep", true, v, present, line, last);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(last);
    sq3::get_spec_data_in("$in", false, "n", true, v, present, line, last);
    EXPECT_EQ(v, 20);
}

TEST_F(DatabaseTest, ShippedDatabaseReadsWithoutComplaint) {
    // Read without a name, so this also checks that the shipped definitions name "database.in" as
    // the default.
    const std::string out = read_shipped_db();
    EXPECT_TRUE(contains(out, " Reading in database:   'database.in'\n")) << out;
    // The searches mind upper and lower case: the reader's error reports use capitals, while the
    // warning about a list given twice is spelled "Warning" and needs a check of its own.
    EXPECT_FALSE(contains(out, "ERROR")) << out;
    EXPECT_FALSE(contains(out, "WARNING")) << out;
    EXPECT_FALSE(contains(out, " Warning: database")) << out;
    // Every strain model with its number.
    std::vector<std::string> names;
    bool newl = true, present = false, last = false;
    int line = 0;
    while (!last) {
        // No position is -1, so a number that was not filled in fails the comparison below.
        int number = -1;
        std::string name;
        sq3::d_get_spec_datab_in("$strain-calculation-models", newl, "model-type-number", !newl, number,
                                 present, line, last);
        // Stays in the entry the number came from, so that number and name belong together.
        sq3::d_get_spec_datab_ca("$strain-calculation-models", false, "model-name", false, name, present,
                                 line, last);
        // The numbers run from 0 in file order without gaps: before the push the size of `names`
        // is the position of the current entry, so the first must be 0 and the fifth 4.
        EXPECT_EQ(number, static_cast<int>(names.size()));
        names.push_back(name);
        newl = false;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"zero-strain-amorphous", "homogeneous-strain", "strain-minimization",
                                        "raw-strain-in", "hydrostatic-strain"}));
}

} // namespace
