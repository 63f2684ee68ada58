// Grammar and evaluation of the input language: precedence, strings, lists, and the errors of the
// evaluation with the line they report.
#include <gtest/gtest.h>

#include <cmath>

#include "parse_helpers.hpp"

using semquill::InputTree;
using semquill::Symbol;
using sq_test::inputError;
using sq_test::parsed;
using sq_test::parseStop;

namespace {

// Feeds short texts to the parser and checks the values it computes, or the message and line it
// stops with. Expressions are evaluated while the text is read, so the order of statements matters
// and an error ends the parse at once. valueOf and listText reduce a parsed item to a number or to
// its printed form, which lets the tests run through tables of texts. The last tests cover the
// nesting limits and the statements that print.
double valueOf(const std::string& text, const std::string& name = "x") {
    auto tree = parsed(text);
    const Symbol* s = tree->findSymbol(name, true);
    EXPECT_NE(s, nullptr) << text;
    EXPECT_TRUE(s && s->isNumber()) << text;
    // A failed EXPECT does not leave the function, so a missing item still has to be handled here;
    // NAN compares equal to nothing and makes the caller's comparison fail too.
    return s ? s->number : NAN;
}

std::string listText(const Symbol& s) {
    // Output to stdout during the printing is captured and dropped; only the text in the stream is
    // returned. gtest allows one capture at a time, so this helper must not be called inside
    // another.
    testing::internal::CaptureStdout();
    std::ostringstream os;
    semquill::printSymbolValue(os, s);
    testing::internal::GetCapturedStdout();
    return os.str();
}

} // namespace

TEST(Evaluation, ArithmeticFollowsPrecedenceAndAssociativity) {
    // The sign rule, traced: 2^-1*4 is 2^(-(1*4)) = 0.0625, 8/-2/2 is 8/(-(2/2)) = -8, and 2^-1+4
    // is (2^-1)+4 = 4.5, since '+' ends the operand. The round values are those of floor(x + 0.5):
    // -2.5 gives floor(-2) = -2, and 0.49999999999999994 + 0.5 is rounded to 1 in double.
    // std::round would give -3 and 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"x = 1 + 2 * 3", 7},
        {"x = -2^2", -4},
        {"x = 2^3^2", 512},
        {"x = 7 - 2 - 1", 4},
        {"x = 8 / 2 / 2", 2},
        {"x = 2*-3", -6},
        {"x = 2^-1", 0.5},
        // A sign binds like the binary '+' and '-': it takes the whole product or power after it.
        {"x = 2^-1*4", 0.0625},
        {"x = 8/-2/2", -8},
        {"x = 2/-4*2", -0.25},
        {"x = 2^-1^2", 0.5},
        {"x = 2^-1+4", 4.5},
        {"x = -3*2+1", -5},
        {"x = 2*-3+1", -5},
        {"x = 1 - -2*3", 7},
        {"x = -(1 - 3) * 2", 4},
        {"x = +3 - -2", 5},
        {"x = 5e3 + .5 + 5.0E-3", 5000.505},
        {"$a = 2  x = $a * 3", 6},
        {"x = round(2.5)", 3},
        {"x = round(-2.5)", -2},
        {"x = round(0.49999999999999994)", 1},
        {"x = sin(0)", 0},
        {"x = sqrt(16) + abs(-2) + log10(100) + exp(0) + log(1)", 9},
        {"x = ceil(1.2) + floor(-1.2)", 0},
        {"x = (((1)))", 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(valueOf(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(valueOf("x = $PI"), 3.141592653589793);
}

TEST(Evaluation, VariablesCanBeReassignedAndStatementsNeedNoSeparator) {
    // Only names with '$' may be assigned again; a second 'a = 2' is an error in the table of
    // errors below. Here b takes the value $a has when b is evaluated.
    auto tree = parsed("$a = 1 $a = 2 b = $a c = 3");
    EXPECT_EQ(tree->findSymbol("$a", true)->number, 2);
    EXPECT_EQ(tree->findSymbol("b", true)->number, 2);
    EXPECT_EQ(tree->findSymbol("c", true)->number, 3);
    // Items keep the line of their definition.
    auto lines = parsed("a = 1\n\nb =\n 2");
    EXPECT_EQ(lines->findSymbol("a", true)->line, 1);
    EXPECT_EQ(lines->findSymbol("b", true)->line, 3);
}

TEST(Evaluation, StringExpressionsJoinWords) {
    // Words are joined by one blank, blanks at the ends of a quoted text are dropped, and an empty
    // word adds no blank of its own. A backslash is an ordinary character: "\\" in these C++
    // literals is a single one in the parsed text.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"s = alpha beta", "alpha beta"},
        {"s = \"a\" \"b\"", "a b"},
        {"s = abc \"def\"", "abc def"},
        {"s = \" a b \"", "a b"},
        {"s = \"\" x", "x"},
        {"s = GaAs", "GaAs"},
        {"s = \"GaAs\"", "GaAs"},
        {"s = \"C:\\data\\run 1/x.in\"", "C:\\data\\run 1/x.in"},
        {"$t = word s = $t", "word"},
    };
    for (const auto& c : cases) {
        auto tree = parsed(c.text);
        const Symbol* s = tree->findSymbol("s", true);
        ASSERT_TRUE(s && s->isString()) << c.text;
        EXPECT_EQ(s->text, c.value) << c.text;
    }
}

TEST(Evaluation, ListsNestToTheRightAndOneElementListsUnwrap) {
    // A list is built from its right end. A number is put in front of the elements of a list to
    // its right, so [5, 6, $u] becomes [6, 1, 2] and then [5, 6, 1, 2]. A list in front of a list
    // makes a pair: $v and $w give [[3, 4], [5, 6]], and $u is then paired with that.
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"v = [1, 2, 3]", "[ 1, 2, 3 ]"},
        {"$v = [2, 3] v = [1, $v]", "[ 1, 2, 3 ]"},
        {"$u = [1, 2] $v = [3, 4] v = [$u, $v]", "[ [ 1, 2 ], [ 3, 4 ] ]"},
        {"$u = [1, 2] v = [$u, 5]", "[ [ 1, 2 ], 5 ]"},
        {"$u = [1, 2] $v = [3, 4] $w = [5, 6] v = [$u, $v, $w]", "[ [ 1, 2 ], [ [ 3, 4 ], [ 5, 6 ] ] ]"},
        // A list operand on the right takes the elements in front of it.
        {"$u = [1, 2] v = [5, 6, $u]", "[ 5, 6, 1, 2 ]"},
        {"v = [-1, 2*3, (4)]", "[ -1, 6, 4 ]"},
        {"v = [4]", "4"},
        {"$s = text v = [$s]", "\"text\""},
    };
    for (const auto& c : cases) {
        auto tree = parsed(c.text);
        const Symbol* v = tree->findSymbol("v", true);
        ASSERT_NE(v, nullptr) << c.text;
        EXPECT_EQ(listText(*v), c.printed) << c.text;
    }
}

TEST(Evaluation, LongListsStayFlat) {
    std::string text = "v = [0";
    for (int i = 1; i < 4000; ++i)
        text += ", " + std::to_string(i);
    text += "]";
    auto tree = parsed(text);
    const Symbol* v = tree->findSymbol("v", true);
    ASSERT_TRUE(v && v->isList());
    // Must be an ASSERT, because the loop below indexes 4000 elements.
    ASSERT_EQ(v->elements.size(), 4000u);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(v->elements[i].number, i);
}

TEST(Evaluation, ErrorsReportMessageFileAndLine) {
    const struct {
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"x = 1/0", "Division by zero,", 1},
        {"x = 1/(1-1)", "Division by zero,", 1},
        // An expression ends with the token after it, so the error is reported on that token's line.
        {"x = 1/0\ny = 2", "Division by zero,", 2},
        {"x = 10^400", "Exponention has invalid result", 1},
        {"x = 1e300 * 1e300", "Multiplication has invalid result", 1},
        {"x = sqrt(-1)\n", "Function evaluation has invalid result", 1},
        {"x = log(0)", "Function evaluation has invalid result", 1},
        {"$s = abc x = $s + 1", "Illegal use of String variable", 1},
        {"$s = abc x = -$s", "Illegal use of String variable", 1},
        {"$s = abc x = ($s)", "Illegal use of String variable", 1},
        {"$s = abc v = [1, $s]", "Illegal use of String variable", 1},
        {"$v = [1, 2] x = sin($v)", "Illegal use of List variable", 1},
        {"$v = [1, 2] x = 1 / $v", "Division by zero,", 1},
        {"v = [1, \"a\"]", "syntax error", 1},
        {"v = []", "syntax error", 1},
        {"v = ( 1, 2 )", "syntax error", 1},
        {"v = [[1]]", "syntax error", 1},
        {"f = sin (1)", "syntax error", 1},
        {"x = 1 +\n", "syntax error", 1},
        {"x = 1/0\n", "Division by zero,", 1},
        {"x = 1/0\r\n\n\n", "Division by zero,", 1},
        {"a = 1\nx = 1/0\n\n", "Division by zero,", 2},
        {"g {\n x = 1/0\n", "Division by zero,", 2},
        {"x = 1\ny = 2 +\n\n", "syntax error", 2},
        {"x = 1)", "syntax error", 1},
        {"5", "syntax error", 1},
        {"x = (1/0 ]", "Division by zero,", 1},
        {"}", "Cannot end group. Already at top level.", 1},
        {"a = 1\na = 2", "Illegal attempt to redefine item 'a'", 2},
    };
    for (const auto& c : cases) {
        const auto r = parseStop(c.text);
        EXPECT_TRUE(r.stopped) << c.text;
        EXPECT_EQ(r.code, semquill::FATAL_EXIT_CODE) << c.text;
        EXPECT_EQ(r.text, inputError(c.message, c.line)) << c.text;
    }
}

TEST(Evaluation, ListOperandsTakeTheMathErrorPath) {
    // These messages carry neither the file nor a line, so they are compared as literals and not
    // through inputError.
    EXPECT_EQ(parseStop("$v = [1, 2] x = $v + 1").text,
              "\nParser math error: >>> Corrupt addition statement\n.\n");
    EXPECT_EQ(parseStop("$v = [1, 2] x = 2 ^ $v").text,
              "\nParser math error: >>> Corrupt exponentiation statement\n.\n");
    EXPECT_EQ(parseStop("$v = [1, 2] x = -$v").text, "Corrupt negation statement\n");
    // Unary plus and parentheses pass a list on.
    auto tree = parsed("$v = [1, 2] x = +($v)");
    EXPECT_TRUE(tree->findSymbol("x", true)->isList());
}

TEST(Evaluation, DeepNestingEndsWithMemoryExhausted) {
    auto nested = [](int n) { return "x = " + std::string(n, '(') + "1" + std::string(n, ')'); };
    // 5000 levels are accepted and 10001 are not; the test leaves open where between them the
    // limit lies.
    EXPECT_DOUBLE_EQ(valueOf(nested(5000)), 1);
    EXPECT_EQ(parseStop(nested(10001)).text, inputError("memory exhausted", 1));
}

TEST(Evaluation, GroupNestingIsBounded) {
    auto nested = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "g {\n";
        return text + std::string(static_cast<std::size_t>(n), '}');
    };
    EXPECT_FALSE(parseStop(nested(1000)).stopped);
    EXPECT_EQ(parseStop(nested(1001)).text, inputError("Groups are nested too deeply", 1001));
}

TEST(Evaluation, PrintStatementsWriteVariablesAndTable) {
    // The capture has to start before parsing, because the print statements write while the text
    // is read.
    testing::internal::CaptureStdout();
    parsed("$w = 2\ng { b = x }\n!VARS\n!TABLE");
    const std::string out = testing::internal::GetCapturedStdout();
    // Printed with six significant digits, although the stored constant has full double precision.
    // Only pieces of the output are matched, so the rest of the table is left open.
    EXPECT_NE(out.find("\nVariables in line 3 :\n   $PI = 3.14159\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   $w = 2\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nTable in line 4 :\n\nFUNCTION sqrt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("$w = 2\n\ng{\n    b = \"x\"\n}\n\n"), std::string::npos) << out;
}
