// The keyword-definition file, keyword and assignment positions of a line,
// and the find-and-replace group of the input file.
#include "input_parser/collected_input.hpp"
#include "input_parser/keyword_definitions.hpp"
#include "input_parser/line_scan.hpp"

#include "reader_fixture.hpp"

#include <vector>

namespace {

using namespace sq3::input_parser;

// Hands one definition line to add_keyword and returns what was printed before the stop. The
// capture has to exist before the call, or the message text is lost. EXPECT_THROW doesn't end the
// test, so a line that is accepted by mistake still returns its output and the caller's text
// checks fail as well.
std::string add_stops(keyword_queue& q, const std::string& line) {
    sq3::out::capture cap;
    EXPECT_THROW(add_keyword(q, line, input_file_source, 3), sq3::stop_exception) << line;
    return cap.str();
}

TEST(Definitions, KeywordLines) {
    keyword_queue q;
    // A keyword line is one word starting with "$" and a control word; the blanks in front and the
    // "!" comment don't count. "$end_abc" is stored as a keyword of its own, which is why two
    // entries are expected after these four lines.
    add_keyword(q, "  $abc    required   ! comment", input_file_source);
    add_keyword(q, "sep integer required", input_file_source);
    // Words behind the control word of a specifier line are ignored. The same surplus on a keyword
    // line stops, as the row "$x required yes" below shows.
    add_keyword(q, "w double_array optional extra words", input_file_source);
    add_keyword(q, "$end_abc optional", input_file_source);
    ASSERT_EQ(q.keywords.size(), 2u);
    EXPECT_TRUE(q.keywords[0].required);
    // Specifiers belong to the latest keyword line before them, so both hang on entry 0 and
    // "$end_abc" takes none of them.
    ASSERT_EQ(q.keywords[0].specifiers.size(), 2u);
    EXPECT_EQ(q.keywords[0].specifiers[1].data_type, "double_array");
    EXPECT_TRUE(q.keywords[0].specifiers[1].optional);

    struct row {
        const char* line;
        const char* case_line;
    };
    // The tab row gets the same message as a bare "$x": a tab doesn't separate words here, so no
    // control word is found. "Required" is found but not valid, because the comparison minds upper
    // and lower case.
    for (const row& r :
         std::vector<row>{{"$x", "Couldn`t find control string after keyword"},
                          {"$x\trequired", "Couldn`t find control string after keyword"},
                          {"$x Required", "Couldn`t find valid control string after keyword"},
                          {"$x required yes", "Couldn`t find valid control string after keyword"}}) {
        std::string out = add_stops(q, r.line);
        EXPECT_TRUE(contains(out, std::string(" ") + pad55(r.case_line) + "\n")) << out;
        EXPECT_TRUE(contains(out, " What I got to analyze is the following:\n")) << out;
    }
    // The queue already holds keywords at this point, so the specifier line gets past the check
    // for a preceding keyword and fails on its control word.
    std::string out = add_stops(q, "sep integer mandatory");
    EXPECT_TRUE(contains(out, " Error add_specifier:\n Unknown control string in keyword definition file!\n"
                              " Don't know what you mean with -> mandatory\n"))
        << out;
}

TEST(Definitions, RejectedDefinitions) {
    keyword_queue q;
    // The line is well formed, so the empty queue alone makes it stop. The keyword added next
    // gives the later specifier lines an owner, and those then stop for their length.
    std::string out = add_stops(q, "sep integer required");
    EXPECT_TRUE(contains(out, "A specifier line stands in front of the first keyword line")) << out;
    add_keyword(q, "$abc optional", input_file_source);
    out = add_stops(q, std::string(90, 's') + " integer required");
    EXPECT_TRUE(contains(out, " Input too long: specifier name in file keywords.in\n")) << out;
    // The line has 21 + 260 = 281 characters and no comment. The line accepted below is longer, 22
    // + 300 = 322, but all behind its "!" is left out of the measure.
    out = add_stops(q, "sep integer required " + std::string(260, 'x'));
    EXPECT_TRUE(contains(out, " Input too long: line in file keywords.in\n")) << out;
    // A comment may run past the width.
    add_keyword(q, "sep integer required !" + std::string(300, 'c'), input_file_source);
}

TEST(Definitions, QueriesOfTheQueue) {
    keyword_queue q;
    for (const char* line : {"$abc optional", "sep integer required", "w real optional", "$end_abc optional"})
        add_keyword(q, line, input_file_source);
    std::vector<std::string> names;
    // The caller passes no cursor and makes fresh variables in each round, so the position is
    // remembered between the calls. Two specifiers take two calls, the third reports the end, and
    // the fourth starts again at "sep". A walk broken off early would therefore leave the next one
    // in the middle.
    for (int call = 0; call < 4; ++call) {
        std::string name, type;
        bool optional = false, end = false;
        get_key_info(q, "$abc", name, type, optional, end);
        names.push_back(end ? "<end>" : name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"sep", "w", "<end>", "sep"}));

    // Both outputs start with values that differ from the expected ones, so a call that leaves
    // them untouched fails. A failed search does move the cursor: it ends on index 1, and callers
    // have to look at found before they use it.
    bool found = true;
    int cursor = -1;
    check_keyword(q, "$none", found, cursor);
    EXPECT_FALSE(found);
    EXPECT_EQ(cursor, 1); // the last keyword
    check_keyword(q, "$abc  ", found, cursor);
    EXPECT_TRUE(found);
    EXPECT_EQ(cursor, 0);

    bool spec_found = false, optional = false;
    std::string type;
    EXPECT_TRUE(string_in_list(q, "$abc", "w", spec_found, type, optional));
    EXPECT_TRUE(spec_found);
    EXPECT_EQ(type, "real");
    // Keyword names are compared with their case. spec_found is still true from the call above, so
    // this also shows that a failed lookup clears it.
    EXPECT_FALSE(string_in_list(q, "$ABC", "w", spec_found, type, optional));
    EXPECT_FALSE(spec_found);
}

// A specifier looked up under the cursor of its keyword: found with its type
// and optional flag, trailing blanks of the name ignored; a name of another
// keyword, an unknown name and a cursor outside the queue clear all three.
TEST(Definitions, SpecifierUnderAKeywordCursor) {
    keyword_queue q;
    for (const char* line : {"$abc optional", "sep integer required", "w real optional", "$end_abc optional",
                             "$def required", "x character optional", "$end_def optional"})
        add_keyword(q, line, input_file_source);
    const auto cursor = [&](const char* keyword) {
        bool found = false;
        int c = -1;
        check_keyword(q, keyword, found, c);
        EXPECT_TRUE(found) << keyword;
        return c;
    };
    // The four keyword lines give "$abc" index 0, "$end_abc" 1, "$def" 2 and "$end_def" 3. The
    // size, 4, is thus the first cursor behind the queue, and the table adds -1 for the other
    // side.
    const int abc = cursor("$abc"), def = cursor("$def"), beyond = static_cast<int>(q.keywords.size());
    const struct {
        int cursor;
        const char* name;
        bool found;
        const char* type;
        bool optional;
    } cases[] = {
        {abc, "sep", true, "integer", false}, {abc, "w  ", true, "real", true},
        {def, "x", true, "character", true},  {abc, "x", false, "", false},
        {def, "sep", false, "", false},       {abc, "SEP", false, "", false},
        {beyond, "sep", false, "", false},    {-1, "sep", false, "", false},
    };
    for (const auto& c : cases) {
        // Flags start as the opposite of what is expected and the type as "stale", so an output
        // that check_specifier doesn't write shows up as a failure.
        bool found = !c.found, optional = !c.optional;
        std::string type = "stale";
        check_specifier(q, c.name, found, type, optional, c.cursor);
        EXPECT_EQ(found, c.found) << c.cursor << " " << c.name;
        EXPECT_EQ(type, c.type) << c.cursor << " " << c.name;
        EXPECT_EQ(optional, c.optional) << c.cursor << " " << c.name;
    }
}

// The walks of the queue: keywords in their order, last set on the final
// one and never cleared; the specifiers of the keyword under the cursor in
// their order, then end with a cleared name, type and flag.
TEST(Definitions, WalksOverKeywordsAndTheirSpecifiers) {
    keyword_queue q;
    for (const char* line : {"$abc optional", "sep integer required", "w real optional", "$end_abc optional",
                             "$def required", "x character optional", "$end_def optional"})
        add_keyword(q, line, input_file_source);
    std::vector<std::string> keywords;
    std::vector<bool> lasts;
    bool start = true, last = false;
    int cursor = -1;
    // One call more than there are keywords: the fourth returns "$end_def" together with last, the
    // fifth an empty name with last still set. A loop that tests last must therefore use the name
    // first, or it drops the final keyword.
    for (int call = 0; call < 5; ++call) {
        std::string name = "stale";
        get_keyword(q, name, start, last, cursor);
        keywords.push_back(name);
        lasts.push_back(last);
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"$abc", "$end_abc", "$def", "$end_def", ""}));
    EXPECT_EQ(lasts, (std::vector<bool>{false, false, false, true, true}));

    // The keyword field is a cursor into the queue: 0 is "$abc", 2 is "$def", 1 is an end keyword
    // without specifiers, and 9 lies outside. The last two end on the first call.
    const struct {
        int keyword;
        std::vector<std::string> walk; // name:type:optional, then <end>
    } cases[] = {
        {0, {"sep:integer:0", "w:real:1", "<end>"}},
        {2, {"x:character:1", "<end>"}},
        {1, {"<end>"}},
        {9, {"<end>"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        bool first = true, end = false;
        while (!end) {
            std::string name = "stale", type = "stale";
            bool optional = true;
            get_specifier(q, name, type, optional, first, end, c.keyword);
            // Unlike the keyword walk, end comes with no specifier of its own, so the outputs have
            // to be empty here and the last real specifier was delivered one call earlier.
            if (end) {
                EXPECT_TRUE(name.empty() && type.empty() && !optional) << c.keyword;
                got.push_back("<end>");
            } else {
                got.push_back(name + ":" + type + ":" + (optional ? "1" : "0"));
            }
            // Keeps a walk that never reports its end from looping forever; the longest expected
            // one has three items.
            ASSERT_LT(got.size(), 10u);
        }
        EXPECT_EQ(got, c.walk) << c.keyword;
        // The call clears first even when the walk ends at once, as for keywords 1 and 9.
        EXPECT_FALSE(first);
    }
}

// add_keyword stores "float" without a look at the type word. The word is judged when add_inp_spec
// sets up the specifiers of an entry, so a bad definition file can load and stop later.
TEST(Definitions, UnknownTypeWordStopsWhenTheFirstEntryStarts) {
    keyword_queue q;
    for (const char* line : {"$abc optional", "sep float required", "$end_abc optional"})
        add_keyword(q, line, input_file_source);
    input_key_queue store;
    bool fresh = true;
    input_built_up(store, "$abc", fresh);
    sq3::out::capture cap;
    EXPECT_THROW(add_inp_spec(store, q, "$abc", input_file_source), sq3::stop_exception);
    // The type word is printed in a field of 5 + 84 = 89 characters, padded with blanks.
    EXPECT_TRUE(contains(cap.str(), " Got illegal data type = float" + std::string(84, ' ') + "\n"))
        << cap.str();
}

TEST(LineScan, KeywordAndAssignmentPositions) {
    struct row {
        const char* line;
        std::vector<std::pair<int, int>> keys;
    };
    // Columns count from 1 and the end is included. A key runs from its "$" to the next blank or
    // the end of the line, and another "$" doesn't close it: "$ab$cd" gives 1 to 6 and also 4 to
    // 6.
    for (const row& r :
         std::vector<row>{{"$abc", {{1, 4}}},
                          {"x $abc y", {{3, 6}}},
                          {"$ab$cd", {{1, 6}, {4, 6}}},
                          {"  $physical-constants   $end_physical-constants", {{3, 21}, {25, 47}}},
                          {"no keyword", {}}}) {
        std::vector<std::pair<int, int>> got;
        for (const key_position& k : key_positions(r.line))
            got.emplace_back(k.start, k.end);
        EXPECT_EQ(got, r.keys) << r.line;
    }
    auto specs = spec_positions("a = 1 bb= 2  = 3", "");
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].equal, 3);
    EXPECT_EQ(specs[0].start, 1);
    EXPECT_EQ(specs[1].start, 7);
    EXPECT_EQ(specs[2].start, 11); // the word in front of the "=" is its name
    // The second argument is the text that follows the line. Its "=" has no column in the first
    // line, so it is reported at 10, where its name "x" stands as the last character.
    specs = spec_positions("sep = 1  x", "= 5");
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[1].equal, 10);
    EXPECT_EQ(specs[1].start, 10);
}

TEST_F(ReaderTest, FindAndReplaceGroupChangesTheLinesBehindIt) {
    std::string out = read("ignored text in front\n"
                           "&macrofilename\n"
                           " find_and_replace_1%stringtofindc = 'AAA',\n"
                           " find_and_replace_1%stringtoreplacec = \"5\"\n"
                           "/\n"
                           "$abc sep = AAA x = AAA $end_abc\n");
    EXPECT_TRUE(contains(out, " Macro status: Macro definition found in input file.\n")) << out;
    EXPECT_TRUE(contains(out, "\n AAA ==> 5\n")) << out;
    EXPECT_TRUE(contains(out,
                         " Find:    $abc sep = AAA x = AAA $end_abc\n"
                         " Replace: $abc sep = 5 x = 5 $end_abc ! 'AAA' ==> '5' (line number        1)\n"))
        << out;
    // The copy holds neither the text in front nor the group, and the note about the replacement
    // appears in the printed report but not here.
    EXPECT_EQ(test_support::read_file(dir / "test.in.no_macro"), "$abc sep = 5 x = 5 $end_abc\n");
    int x = 0, line = 0;
    bool present = false, last = false;
    // Reads "x", the second use of AAA, which shows that replacing goes on behind the first hit in
    // a line.
    sq3::get_spec_data_in("$abc", true, "x", false, x, present, line, last);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(line, 1); // counted from behind the group
}

TEST_F(ReaderTest, FindAndReplaceGroupFromItsOwnFile) {
    // The group name may be written in mixed case, the whole group may stand on one line, and
    // index 2 works without an index 1.
    write("replace.nml", "&MacroFileName find_and_replace_2%stringtofindc='B', "
                         "find_and_replace_2%stringtoreplacec='7' /\n");
    read("&macrofilename filename = 'replace.nml' /\n$abc sep = B $end_abc\n");
    int sep = 0, line = 0;
    bool present = false, last = false;
    sq3::get_spec_data_in("$abc", true, "sep", false, sep, present, line, last);
    EXPECT_EQ(sep, 7);

    reset_all();
    write("keywords.in", test_keywords);
    std::string out = read_stops("&macrofilename filename = 'absent.nml' /\n$abc sep = B $end_abc\n");
    EXPECT_TRUE(
        contains(out, " Error macro: A macro file must exist if you want to read in a macro from a file."))
        << out;
}

TEST_F(ReaderTest, FindAndReplaceIsHeldToTheLineWidth) {
    // Each "X" becomes 9 characters, so a use grows by 8. The line under test has 219 characters
    // before the replacement in the first row, and 967 + 20 = 987 after it.
    const std::string group = "&macrofilename\n"
                              " find_and_replace_1%stringtofindc = 'X'\n"
                              " find_and_replace_1%stringtoreplacec = '1 2 3 4 5'\n"
                              "/\n"
                              "$abc sep = 1\n";
    // "list = " and 96 times "X " grow to 7 + 960 characters.
    std::string uses;
    for (int k = 0; k < 96; ++k)
        uses += "X ";
    struct row {
        std::string line;   // line 2 behind the group
        std::string start;  // of the line as replaced, when it fits
        std::size_t length; // of the text in front of the comment when it stops; 0: fits
    };
    // 987 characters fit and 988 stop. With 192 uses the text is built from the left: 98 uses give
    // 7 + 980 = 987, and the 99th adds 9, so 996 is reported and the rest isn't counted.
    for (const row& r :
         std::vector<row>{{"list = " + uses + "123456 123456 123456", "list = 1 2 3 4 5 1 2", 0},
                          {"list = " + uses + "123456 123456 1234567", "", 988},
                          {"list = " + uses + uses, "", 996}, // stops at the use that passes
                          // A comment grows up to the width, no further.
                          {"list = 1 ! " + uses + uses, "list = 1 ! 1 2 3 4 5 1 2", 0}}) {
        reset_all();
        write("keywords.in", test_keywords);
        const std::string input = group + r.line + "\n$end_abc\n";
        if (r.length == 0) {
            read(input);
            const auto copy = test_support::lines_of(test_support::read_file(dir / "test.in.no_macro"));
            // Keyword line, list line and end line; the group is gone, so index 1 is the line
            // under test.
            ASSERT_EQ(copy.size(), 3u);
            EXPECT_EQ(copy[1].substr(0, r.start.size()), r.start);
            EXPECT_LE(copy[1].size(), 987u);
            EXPECT_GT(copy[1].size(), 980u);
            continue;
        }
        std::string out = read_stops(input);
        EXPECT_TRUE(contains(out, " Input too long: line in file test.in\n")) << out;
        EXPECT_TRUE(contains(out, " line number =           2\n keyword     = $abc\n specifier   = list\n"))
            << out;
        EXPECT_TRUE(contains(out, "but " + std::to_string(r.length) + " were given.")) << out;
    }
}

TEST_F(ReaderTest, MacrosWriteTheExpandedCopy) {
    // The definition line stays in the copy as a comment, so the lines behind it keep their
    // numbers.
    read("%s = 3\n$abc sep = %s $end_abc\n");
    EXPECT_EQ(test_support::read_file(dir / "test.in.no_macro"),
              "!***macro*** %s = 3 (1 replacement)\n$abc sep = 3 $end_abc\n");
    // Without macros no copy is written.
    std::filesystem::remove(dir / "test.in.no_macro");
    reset_all();
    write("keywords.in", test_keywords);
    read("$abc sep = 3 $end_abc\n");
    // The copy from the first read was deleted above, so a file found here could only come from
    // the second.
    EXPECT_FALSE(std::filesystem::exists(dir / "test.in.no_macro"));
}

} // namespace

namespace {

TEST(LineQueue, KeepsNumberedLinesAndWalksBothWays) {
    using namespace sq3::input_parser;
    queue_type q;
    std::string line;
    int n = -1;
    bool start = true, end = false;
    line_cursor cursor;
    get_next_line(q, line, n, start, end, cursor);
    EXPECT_TRUE(end); // an empty queue ends at once

    // Numbering starts at 1 because the call on the empty queue left n at -1. The number 4
    // expected for "y = 2" depends on that. Comment lines and blank lines use up a number but get
    // no entry.
    for (const char* text : {"  x = 1 ! note", "! only a comment", "   ", "y = 2"})
        push(q, text, ++n + 1, "!");
    ASSERT_EQ(q.lines.size(), 2u);
    EXPECT_EQ(q.lines[0].text, "x = 1");
    EXPECT_EQ(q.lines[1].line_number, 4);

    // Setting start again makes the next call ignore the old cursor; get_prev_line then begins at
    // the last entry.
    start = true;
    get_prev_line(q, line, n, start, end, cursor);
    EXPECT_EQ(line, "y = 2");
    get_prev_line(q, line, n, start, end, cursor);
    EXPECT_EQ(line, "x = 1");
    EXPECT_EQ(n, 1);
    get_prev_line(q, line, n, start, end, cursor);
    EXPECT_TRUE(end);
    EXPECT_EQ(n, 1); // the line number stays
    // Running off the front left the cursor on "x = 1", so the step forward gives "y = 2" and not
    // the first line again.
    get_next_line(q, line, n, start, end, cursor);
    EXPECT_EQ(line, "y = 2");
}

} // namespace
