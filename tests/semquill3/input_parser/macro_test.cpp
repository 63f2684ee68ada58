// Input macros: substitution, the function parser behind
// "%FunctionParser = yes", and the definitions that must not loop.
#include "input_parser/macroforinputfile.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(contains(e.out, " Find:    x = %a ! uses %a\n Replace: x = 5 ! uses %a\n")) << e.out;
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

} // namespace
