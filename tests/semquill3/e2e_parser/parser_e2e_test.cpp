// Runs the built program on small input files in a temporary directory that
// holds a "keywords.in", and checks where the run goes and what it reports.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const keywords = "$default-input-file optional\n"
                             "input.in character optional\n"
                             "$end_default-input-file optional\n"
                             "$abc optional\n"
                             "sep integer required\n"
                             "width double_array optional\n"
                             "d double optional\n"
                             "t character optional\n"
                             "$end_abc optional\n"
                             "$def optional\n"
                             "name character required\n"
                             "$end_def optional\n";

// The directory holds the keyword definitions above only.
class ParserRun : public sq3_run_fixture {
  protected:
    ParserRun() : sq3_run_fixture("e2e_parser_", false) {}

    void SetUp() override {
        sq3_run_fixture::SetUp();
        test_support::write_file(dir / "keywords.in", keywords);
    }

    // Writes `input` as the file `name` and runs the program on it.
    test_support::run_result run(const std::string& input, const std::string& name = "run.in") {
        test_support::write_file(dir / name, input);
        return run_file(name);
    }

    // The same for an input that may make the program hang or flood its
    // output: it is killed after 20 s or 4 MB.
    test_support::run_result run_limited(const std::string& input) {
        test_support::write_file(dir / "run.in", input);
        test_support::run_options opt;
        opt.cwd = dir;
        opt.timeout_seconds = 20;
        opt.output_limit = 4 << 20;
        return run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    }
};

TEST_F(ParserRun, ValidInputGoesOnToTheDatabaseReader) {
    auto r = run("! a device\n"
                 "$abc sep = 1 width = 1.5d0 2.5e0\n"
                 "     t = \"two words\"\n"
                 "$end_abc\n");
    EXPECT_TRUE(contains(r.out, " Reading in input file: 'run.in'\n")) << r.out;
    EXPECT_EQ(test_support::printed_line(r.out, -4), " ERROR in OPEN file = db_keys.in");
    EXPECT_EQ(r.status, 1);
}

TEST_F(ParserRun, WindowsLineEndsReadTheSame) {
    std::string keywords_crlf;
    for (char c : std::string(keywords))
        keywords_crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    test_support::write_file(dir / "keywords.in", keywords_crlf);
    auto r = run("$abc sep = 1\r\n d = 2d0\r\n$end_abc\r\n");
    EXPECT_EQ(test_support::printed_line(r.out, -4), " ERROR in OPEN file = db_keys.in") << r.out;
}

TEST_F(ParserRun, DefaultInputFileComesFromKeywordsIn) {
    test_support::write_file(dir / "input.in", "$abc sep = 1 $end_abc\n");
    test_support::run_options opt;
    opt.cwd = dir;
    auto r = run_program(SEMQUILL3_EXE, {}, opt);
    EXPECT_TRUE(contains(r.out, " Reading in input file: 'input.in'\n")) << r.out;
    EXPECT_EQ(test_support::printed_line(r.out, -4), " ERROR in OPEN file = db_keys.in");
}

TEST_F(ParserRun, LocatedErrorsEndTheRun) {
    struct row {
        const char* input;
        std::vector<std::string> last;
    };
    for (const row& c : std::vector<row>{
             {"$abc sep = 1\n",
              {" >>>>>>>> ERROR <<<<<<<<  >>>>>>>>> ERROR <<<<<<<<<<<<",
               " Odd number of keywords in input file.",
               " Unix/Linux: Maybe a carriage return (End of Line) in the last line of the file is "
               "missing.",
               " The keyword $abc in line 1 of run.in is left open: no \"$end_abc\" line follows it "
               "before the end of the file."}},
             {"$abc sep = 1\n d = 2.5\n$end_abc\n",
              {" expected data type = double", " Input was found in line number = 2 of input file."}},
             {"$def\n name = a\n$end_def\n$def $end_def\n",
              {" nor in line number = 5 a valid", " specifier  appears at the expected position."}},
             {"$abc sep = 1 $end_abc\n$abc sep = 2 t = x $end_abc\n$abc\nsep = 3\n$end_abc\n$def name = b "
              "$end_def\n"
              "$def name = c $end_def\n$abc d = 1d0 $end_abc\n",
              {" First specifier after keyword = $abc", " must be separating specifier = sep",
               " Actual specifier in line number = 8", " of input file was >d<"}}}) {
        auto r = run(c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(tail(r.out, c.last.size()), c.last) << c.input << r.out;
    }
}

TEST_F(ParserRun, MissingRequiredSpecifierIsReported) {
    test_support::write_file(dir / "keywords.in",
                             std::string(keywords) +
                                 "$ghi optional\nkey integer required\nneed double required\n"
                                 "note integer optional\n$end_ghi optional\n");
    // The second entry lacks it; a line after the report names the entry and the line it starts on.
    auto r = run("$ghi\n key = 1 need = 2.5d0\n\n key = 2\n note = 7\n$end_ghi\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tail(r.out, 7),
              (std::vector<std::string>{
                  " >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<<",
                  " Couldn't find required input for:", " Keyword   = $ghi", " Specifier =  need",
                  " Input for this specifier was defined to be not optional.",
                  " >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<<",
                  " Entry 2 of $ghi, which starts on line 4 of run.in, gives no need."}));
}

TEST_F(ParserRun, InvalidKeywordAndInvalidSpecifierAreBothListed) {
    auto r = run("$abc sep = 1 colour = red $end_abc\n$xyz a = 1 $end_xyz\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " got invalid keyword >$xyz< in line number = 2\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " got invalid specifier = >colour<  in line number = 1\n")) << r.out;
    EXPECT_EQ(test_support::printed_line(r.out, -1), " invalid keywords in input file.");
}

TEST_F(ParserRun, MissingKeywordsInStops) {
    fs::remove(dir / "keywords.in");
    auto r = run("$abc sep = 1 $end_abc\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tail(r.out, 4),
              (std::vector<std::string>{" ERROR in OPEN file = keywords.in",
                                        " File doesn't exist or unit 10 is already connected!",
                                        " The file was not found.", test_support::data_folder_line()}));
}

TEST_F(ParserRun, MacrosWithTheFunctionParser) {
    auto r = run("%FunctionParser = yes\n"
                 "%a = 2\n"
                 "%b = 2*%a+1\n"
                 "$abc sep = 1 d = %b $end_abc\n");
    EXPECT_TRUE(contains(r.out, " variable #3: %b = 2*%a+1 = 5.00000000e0 (evaluated and replaced)\n"))
        << r.out;
    EXPECT_EQ(test_support::read_file(dir / "run.in.no_macro"),
              "!***macro*** %FunctionParser = yes (0 replacements)\n"
              "!***macro*** %a = 2 (1 replacement)\n"
              "!***macro*** %b = 2*2.00000000e0+1 (1 replacement)\n"
              "$abc sep = 1 d = 5.00000000e0 $end_abc\n");
    EXPECT_EQ(test_support::printed_line(r.out, -4), " ERROR in OPEN file = db_keys.in");

    r = run("%FunctionParser = yes\n%c = (x\n$abc sep = 1 $end_abc\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tail(r.out, 4),
              (std::vector<std::string>{" *** Error in syntax of function string: Invalid element: x", "",
                                        " (x", "  ?"}));
    r = run("%FunctionParser = yes\n%c = (2\n$abc sep = 1 $end_abc\n");
    EXPECT_EQ(tail(r.out, 4), (std::vector<std::string>{" *** Error in syntax of function string: Missing )",
                                                        "", " (2", "   ?"}));
}

TEST_F(ParserRun, OverLongLineNamesItsPlace) {
    auto r = run("$abc sep = 1\n t = " + std::string(1000, 'a') + "\n$end_abc\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " Input too long: line in file run.in\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " keyword     = $abc\n specifier   = t\n")) << r.out;
}

TEST_F(ParserRun, OverLongLineOfGluedKeywordsStopsBeforeAnyEcho) {
    // Every "$" starts a keyword word that runs to the next blank, and each
    // was reported with the whole rest of its line: a 40 KB line of "$a"
    // wrote 1.2 GB. The line is refused before the keywords are looked at.
    std::string glued;
    for (int k = 0; k < 20000; ++k)
        glued += "$a";
    struct row {
        std::string input;
        const char* line;
        const char* specifier;
        std::size_t length; // the line's text, leading blanks included
    };
    for (const row& c : {row{"$abc sep = 1 " + glued + "\n$end_abc\n", " line number =           1",
                             " specifier   = sep", 13 + glued.size()},
                         row{"$abc sep = 1\n t = " + glued + "\n$end_abc\n", " line number =           2",
                             " specifier   = t", 5 + glued.size()}}) {
        auto r = run_limited(c.input);
        EXPECT_FALSE(r.stopped) << "killed after " << r.seconds << " s with " << r.out.size() << " bytes";
        // 0.02 s of processor time, where the echo of every keyword took minutes; the bound holds the
        // slower checked build too.
        EXPECT_LT(r.cpu_seconds, 10.0);
        EXPECT_LT(r.out.size() + r.err.size(), 100u << 10);
        EXPECT_EQ(r.status, 1);
        const auto last = tail(r.out, 7);
        ASSERT_EQ(last.size(), 7u);
        EXPECT_EQ(last[1], " Input too long: line in file run.in") << r.out.substr(0, 2000);
        EXPECT_EQ(last[2], c.line);
        // The keyword opened last in front of the width: a glued one, shown up to the width.
        EXPECT_EQ(last[3].substr(0, 19), " keyword     = $a$a");
        EXPECT_LE(last[3].size(), 15u + 987u);
        EXPECT_EQ(last[4], c.specifier);
        EXPECT_EQ(last[5], " At most 987 characters are allowed here, but " + std::to_string(c.length) +
                               " were given.");
    }

    // A line of glued keywords that fits the width gets its reports, each
    // echoing at most the line's width (987) inside its message text.
    auto r = run_limited("$abc sep = 1 " + glued.substr(0, 960) + "\n$end_abc\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " got invalid keyword >$a$a")) << r.out.substr(0, 2000);
    for (const std::string& l : lines_of(r.out))
        EXPECT_LE(l.size(), 987u + 45u);
}

TEST_F(ParserRun, GrowingExpansionsStopAtTheLineWidthAtOnce) {
    // Six macros, each standing for ten copies of the next: the line would
    // reach a million characters, and each step of it was echoed (gigabytes).
    std::string chain;
    for (char c = 'a'; c < 'f'; ++c) {
        chain += std::string("%") + c + " =";
        for (int k = 0; k < 10; ++k)
            chain += std::string(" %") + static_cast<char>(c + 1);
        chain += "\n";
    }
    chain += "%f = xxxxxxxxxx\n$abc sep = 1\n t = %a\n$end_abc\n";
    // A find-and-replace group of 19 texts, each doubling the letter of the
    // one before, over a file of 3 KB: every replacement rescanned the line
    // (minutes).
    std::string group = "&macrofilename\n";
    for (int n = 1; n <= 19; ++n) {
        group += " find_and_replace_" + std::to_string(n) + "%stringtofindc = '" +
                 std::string(1, static_cast<char>('A' + n - 1)) + "'\n";
        group += " find_and_replace_" + std::to_string(n) + "%stringtoreplacec = '" +
                 std::string(2, static_cast<char>('A' + n)) + "'\n";
    }
    group += "/\n$abc sep = 1\n";
    for (int k = 0; k < 25; ++k)
        group += " t = " + std::string(90, 'A') + "\n";
    group += "$end_abc\n";
    ASSERT_GT(group.size(), 3000u);

    struct row {
        const std::string& input;
        const char* line; // the located over-long line
    };
    for (const row& c :
         {row{chain, " line number =           8"}, row{group, " line number =           2"}}) {
        auto r = run_limited(c.input);
        EXPECT_FALSE(r.stopped) << "killed after " << r.seconds << " s with " << r.out.size() << " bytes";
        EXPECT_LT(r.cpu_seconds, 10.0);
        EXPECT_LT(r.out.size(), 1u << 20);
        EXPECT_EQ(r.status, 1);
        // The message, and the empty line that closes it.
        const auto last = tail(r.out, 7);
        ASSERT_EQ(last.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(last.begin(), last.begin() + 5),
                  (std::vector<std::string>{" >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<",
                                            " Input too long: line in file run.in", c.line,
                                            " keyword     = $abc", " specifier   = t"}))
            << r.out.substr(0, 2000);
        EXPECT_EQ(last[5].substr(0, 46), " At most 987 characters are allowed here, but ");
        EXPECT_EQ(last[6], "");
    }
}

} // namespace
