// Input macros: substitution, the function parser behind
// "%FunctionParser = yes", and the definitions that must not loop.
#include "input_parser/macroforinputfile.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sq3::macroforinputfile::applymacro;

struct expanded {
    std::vector<std::string> lines;
    int flag = -1;
    std::string out;
};

expanded expand(std::vector<std::string> lines) {
    expanded e;
    sq3::out::capture cap;
    applymacro("%", "!", 0, static_cast<int>(lines.size()), lines, e.flag);
    e.lines = lines;
    e.out = cap.str();
    return e;
}

std::string expand_stops(std::vector<std::string> lines) {
    sq3::out::capture cap;
    int flag = 0;
    EXPECT_THROW(applymacro("%", "!", 0, static_cast<int>(lines.size()), lines, flag), sq3::stop_exception);
    return cap.str();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Macros, NamesAreReplacedEverywhereButInComments) {
    auto e = expand({"%a = 5", "x = %a ! uses %a", "  ! %a", "%unused = 1"});
    EXPECT_EQ(e.flag, 1);
    EXPECT_EQ(e.lines, (std::vector<std::string>{"!***macro*** %a = 5 (2 replacements)", "x = 5 ! uses 5",
                                                 "  ! %a", "!***macro*** %unused = 1 (0 replacements)"}));
    EXPECT_TRUE(
        contains(e.out, " Macro status: Macro definition found in input file. # variables defined =     2\n"))
        << e.out;
    EXPECT_TRUE(contains(e.out, " definition variable #1: %a <== 5\n")) << e.out;
    // Each changed line is echoed once, with all its uses replaced.
    EXPECT_TRUE(contains(e.out, " Find:    x = %a ! uses %a\n Replace: x = 5 ! uses 5\n")) << e.out;
}

TEST(Macros, FileWithoutMacrosIsLeftAlone) {
    auto e = expand({"x = 1", "y = 2"});
    EXPECT_EQ(e.flag, 0);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.lines, (std::vector<std::string>{"x = 1", "y = 2"}));
}

TEST(Macros, ValuesAreTakenBeforeAnySubstitution) {
    EXPECT_EQ(expand({"%a = 5", "%b = %a", "x = %b"}).lines[2], "x = %a");
    EXPECT_EQ(expand({"%b = %a", "%a = 5", "x = %b"}).lines[2], "x = 5");
}

TEST(Macros, LongestNameWins) {
    auto e = expand({"%n = 5", "%n2 = 7", "y = %n2 %n %n22"});
    EXPECT_EQ(e.lines[2], "y = 7 5 72");
    EXPECT_EQ(e.lines[1], "!***macro*** %n2 = 7 (2 replacements)");
    EXPECT_EQ(e.lines[0], "!***macro*** %n = 5 (1 replacement)");
    // A value that holds a longer name that begins with its own is no loop.
    EXPECT_EQ(expand({"%n = %n2", "%n2 = 7", "y = %n"}).lines[2], "y = 7");
}

TEST(Macros, FunctionParserEvaluatesTheMacrosBehindTheSwitch) {
    // Macros in front of the switch keep their text; one that is not a plain
    // number enters the expressions as 0.
    auto e = expand({"%name = GaAs", "%before = 1+1", "%FunctionParser = yes", "%a = 2", "%b = 2*%a+1",
                     "%INT(m) = %b/2", "%z = %name+1", "x = %a %b %INT(m) %before %z"});
    EXPECT_EQ(e.lines.back(), "x = 2.00000000e0 5.00000000e0 3 1+1 1.00000000e0");
    EXPECT_TRUE(contains(e.out, " Macro function parser: The following variables are evaluated: (4,...,7)\n"))
        << e.out;
    EXPECT_TRUE(contains(e.out, " variable #5: %b = 2*%a+1 = 5.00000000e0 (evaluated and replaced)\n"))
        << e.out;

    auto none = expand({"%a = 2", "x = %a"});
    EXPECT_TRUE(contains(none.out,
                         " Macro function parser: No variables are evaluated because '%FunctionParser = "
                         "yes' was not present.\n"))
        << none.out;
}

TEST(Macros, EvaluationErrorKeepsTheExpression) {
    auto e = expand({"%FunctionParser = yes", "%z = 1/0", "v = %z"});
    EXPECT_TRUE(contains(e.out, " *** Error: Division by zero")) << e.out;
    EXPECT_EQ(e.lines.back(), "v = 1/0");
}

TEST(Macros, SyntaxErrorOfAnExpressionStops) {
    std::string out = expand_stops({"%FunctionParser = yes", "%c = (2", "v = %c"});
    EXPECT_TRUE(contains(out, " *** Error in syntax of function string: Missing )\n\n (2\n   ?\n")) << out;
}

TEST(Macros, DefinitionsThatWouldLoopStopWithTheirPlace) {
    struct row {
        std::vector<std::string> lines;
        const char* message;
    };
    for (const row& r : std::vector<row>{
             {{"x = 1", "%noequal"}, "Macro line 1 in line number = 2 of input file"},
             {{"% = 5"}, "A macro line must read %name = value."},
             {{"%a = %a+1", "x = %a"}, "The value of a macro must not contain the macro's own name."},
             {{"%a = 1%a", "x = %a"}, "defined in line number = 1 of input file"}}) {
        std::string out = expand_stops(r.lines);
        EXPECT_TRUE(contains(out, r.message)) << r.lines[0] << "\n" << out;
    }
}

TEST(Macros, TooManyVariablesForTheFunctionParserStop) {
    std::vector<std::string> lines{"%FunctionParser = yes"};
    for (int k = 1; k <= 127; ++k)
        lines.push_back(std::string("%v").append(std::to_string(k)).append(" = 1"));
    std::string out = expand_stops(lines);
    EXPECT_TRUE(contains(out, "The function parser takes at most 127 macro variables,")) << out;
}

// Ten characters, so that line lengths are easy to count.
const std::string ten = "1234567890";

TEST(Macros, ExpandedLinesAreHeldToTheLineWidth) {
    // "t = " and 98 uses of %a give 4 + 980 characters in front of the rest.
    std::string uses, values;
    for (int k = 0; k < 98; ++k) {
        uses += "%a";
        values += ten;
    }
    const std::string full = "t = " + values + "abc"; // 987 characters
    struct row {
        std::string line;     // line 3, behind "%a = <ten>" and "$abc sep = 1"
        std::string expanded; // empty: the run stops
        int length;           // then: the text in front of the comment so far
    };
    for (const row& r :
         std::vector<row>{{"t = " + uses + "abc", full, 0},
                          {"t = " + uses + "abc   ! a comment may run past the width",
                           full + "   ! a comment may run past the width", 0},
                          // A use in the comment is left when it would carry the line past the width.
                          {"t = " + uses + "abc ! %a", full + " ! %a", 0},
                          {"t = " + uses + "abcd", "", 988},
                          {"t = " + uses + uses, "", 988}}) {
        std::vector<std::string> lines{"%a = " + ten, "$abc sep = 1", r.line};
        if (!r.expanded.empty()) {
            EXPECT_EQ(expand(lines).lines[2], r.expanded);
            continue;
        }
        std::string out = expand_stops(lines);
        EXPECT_TRUE(contains(out, " Input too long: line in file")) << out;
        EXPECT_TRUE(contains(out, " line number =           3\n keyword     = $abc\n specifier   = t\n"))
            << out;
        EXPECT_TRUE(contains(out, "but " + std::to_string(r.length) + " were given.")) << out;
    }
}

TEST(Macros, ChainedMacrosStopAtTheWidthWithLittleOutput) {
    // Each macro stands for ten copies of the next: the line would reach ten
    // thousand characters, and each step of it used to be echoed. (A longer
    // chain runs end to end, with limits on time and output.)
    std::vector<std::string> lines;
    for (char c = 'a'; c < 'd'; ++c) {
        std::string value;
        for (int k = 0; k < 10; ++k)
            value += std::string("%") + static_cast<char>(c + 1);
        lines.push_back(std::string("%") + c + " = " + value);
    }
    lines.push_back("%d = xxxxxxxxxx");
    lines.push_back("$abc sep = 1");
    lines.push_back(" t = %a");
    lines.push_back("$end_abc");
    std::string out = expand_stops(lines);
    EXPECT_TRUE(contains(out, " line number =           6\n keyword     = $abc\n specifier   = t\n")) << out;
    EXPECT_LT(out.size(), 20000u);

    // The same chain in a comment expands as far as the width and stops there.
    lines[5] = " t = 1 ! %a";
    auto e = expand(lines);
    EXPECT_EQ(e.lines[5].substr(0, 9), " t = 1 ! ");
    EXPECT_LE(e.lines[5].size(), 987u);
    EXPECT_GT(e.lines[5].size(), 900u);
    EXPECT_LT(e.out.size(), 20000u);

    // A macro line whose own text runs past the width stops as well.
    out = expand_stops({"%a = " + std::string(983, 'x'), "x = %a"});
    EXPECT_TRUE(contains(out, " line number =           1\n keyword     = -\n specifier   = -\n")) << out;
}

// A substituted result as the reader of the input reads a double.
double number_of(std::string text) {
    for (char& c : text)
        if (c == 'd' || c == 'D') c = 'e';
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return v;
}

TEST(Macros, SubstitutedNumbersReadBackAsTheirValues) {
    // Three-digit exponents used to lose their letter ("0.100000000+201e0"),
    // and a later macro read such a value as 0.
    auto e = expand({"%FunctionParser = yes", "%a = 1d200", "%b = %a/1d150", "%c = -2.5d-150", "%d = 1d100",
                     "%e = %d*%d*1d-100", "%f = 2/3", "x = %a %b %c %d %e %f"});
    std::vector<std::string> words;
    std::string line = e.lines.back().substr(4);
    for (size_t p = 0; p < line.size();) {
        size_t q = line.find(' ', p);
        if (q == std::string::npos) q = line.size();
        words.push_back(line.substr(p, q - p));
        p = q + 1;
    }
    ASSERT_EQ(words.size(), 6u) << e.lines.back();
    EXPECT_EQ(words[0], "0.100000000E+201");
    const std::vector<double> expected{1e200, 1e50, -2.5e-150, 1e100, 1e100, 0.666666667};
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(number_of(words[k]), expected[k], 1e-15 * std::abs(expected[k])) << words[k];
}

TEST(Macros, ValuesBeyondTheRealNumbersStopWithTheirPlace) {
    struct row {
        std::vector<std::string> lines;
        std::vector<std::string> messages;
    };
    for (const row& r : std::vector<row>{
             {{"%FunctionParser = yes", "%z = exp(1000)", "v = %z"},
              {"The value of macro %z is not a finite number:", "%z = exp(1000) = +Infinity (overflow)",
               "defined in line number = 2 of input file"}},
             {{"%FunctionParser = yes", "%a = 1d200", "%z = -%a*%a", "v = %z"},
              {"%z = -%a*%a = -Infinity (overflow)", "defined in line number = 3 of input file"}},
             {{"%FunctionParser = yes", "%z = (-8)^(1/3)"}, {"%z = (-8)^(1/3) = NaN (undefined)"}},
             {{"%big = 1d400", "%FunctionParser = yes", "%z = 2"},
              {"The value of macro %big = 1d400 lies beyond the largest real number.",
               "defined in line number = 1 of input file"}},
             {{"%FunctionParser = yes", "%INT(n) = 3d9"},
              {"The value of macro %INT(n) = 3d9 =", "does not fit an integer",
               "defined in line number = 2 of input file"}}}) {
        std::string out = expand_stops(r.lines);
        for (const std::string& m : r.messages)
            EXPECT_TRUE(contains(out, m)) << r.lines[1] << "\n" << out;
    }
}

} // namespace
