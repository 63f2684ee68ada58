/*
 * Exercises the formula parser through its call order: initf sets how many functions there are,
 * parsef translates a text into one of them, and evalf computes it from the variable values.
 * Syntax errors print a report and throw stop_exception, while evaluation errors return 0 and
 * leave a code in evalerrtype and a text in evalerrmsg. That error state is shared by all
 * evaluations, so it has to be read before the next evalf.
 */
#include "input_parser/fparser.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <string>
#include <vector>

namespace {

using sq3::fparser::evalerrmsg;
using sq3::fparser::evalerrtype;
using sq3::fparser::evalf;
using sq3::fparser::initf;
using sq3::fparser::parsef;

// Values are matched to names by position. initf has to come first, because parsef refuses a
// function number above the count given there.
double eval(const std::string& text, const std::vector<std::string>& names = {},
            const std::vector<double>& values = {}) {
    initf(1);
    parsef(1, text, names);
    return evalf(1, values);
}

// The lines the parser prints before it stops on a syntax error.
std::string syntax_report(const std::string& text, const std::vector<std::string>& names = {"x", "y"}) {
    // The capture must exist before parsef runs, since the report is printed before the exception
    // is thrown. EXPECT_THROW swallows the exception, so the text can still be read afterwards.
    sq3::out::capture cap;
    initf(1);
    EXPECT_THROW(parsef(1, text, names), sq3::stop_exception) << text;
    return cap.str();
}

TEST(Fparser, ValuesFollowPrecedenceAndGrouping) {
    struct row {
        const char* text;
        double expected;
    };
    // The name x1e is there for the row "x1e-3", which must read as the variable minus 3, 10 - 3 =
    // 7, and not as a number with an exponent.
    const std::vector<std::string> names = {"x", "a", "b", "c", "x1e"};
    const std::vector<double> values = {2.0, 8.0, 4.0, 2.0, 10.0};
    // Powers group from the left, so 2^3^2 is 8^2 = 64 and not 2^9 = 512. A leading minus binds
    // weaker than the power, giving -(2^2) = -4. Blanks inside a number are dropped, D works as an
    // exponent letter, and a number too small for a double becomes 0 without an error.
    for (const row& r : std::vector<row>{{"2**3", 8.0},       {"2 ^ 3", 8.0},
                                         {"2^3^2", 64.0},     {"-2^2", -4.0},
                                         {"-(1+2)*3", -9.0},  {"SIN(0)+cos(0)", 1.0},
                                         {"1.5D+2", 150.0},   {".5", 0.5},
                                         {"1.5e-3*x", 0.003}, {"a-b-c", 2.0},
                                         {"a/b/c", 1.0},      {"x1e-3", 7.0},
                                         {"-sqrt(4)", -2.0},  {"exp(0)+log10(100)", 3.0},
                                         {"2*(-3)", -6.0},    {"+x", 2.0},
                                         {"1 000", 1000.0},   {"-a*b", -32.0},
                                         {"abs(-x)", 2.0},    {"(((x)))", 2.0},
                                         {"a-b+c", 6.0},      {"log(exp(2))", 2.0},
                                         {"1e-400", 0.0}}) {
        EXPECT_NEAR(eval(r.text, names, values), r.expected, 1e-12) << r.text;
        // A failed evaluation also returns 0, so the value alone would not prove that the last row
        // succeeded.
        EXPECT_EQ(evalerrtype, 0) << r.text;
    }
}

TEST(Fparser, EvaluationErrorsReturnZeroWithTheirCode) {
    struct row {
        const char* text;
        int code;
        const char* message;
    };
    // Here x is 3, so log10(-x) and acos(-x) get -3. Code 3 also covers an argument of exactly 0,
    // although its text says negative.
    for (const row& r : std::vector<row>{{"1/0", 1, "Division by zero"},
                                         {"1/(x-x)", 1, "Division by zero"},
                                         {"sqrt(-1)", 2, "Argument of SQRT negative"},
                                         {"log(0)", 3, "Argument of LOG negative"},
                                         {"log10(-x)", 3, "Argument of LOG negative"},
                                         {"asin(2)", 4, "Argument of ASIN or ACOS illegal"},
                                         {"acos(-x)", 4, "Argument of ASIN or ACOS illegal"}}) {
        EXPECT_EQ(eval(r.text, {"x"}, {3.0}), 0.0) << r.text;
        EXPECT_EQ(evalerrtype, r.code) << r.text;
        std::string expected = r.message;
        // Messages have a fixed length of 32 and are filled with blanks; the ASIN or ACOS text
        // fills it exactly.
        expected.resize(32, ' ');
        EXPECT_EQ(evalerrmsg(), expected);
    }
    // Only a divisor of exactly 0 is an error, so a tiny one passes. This also shows that a
    // successful evaluation clears the code 4 left by the last row above.
    EXPECT_DOUBLE_EQ(eval("1/1e-300"), 1e300);
    EXPECT_EQ(evalerrtype, 0);
    EXPECT_EQ(evalerrmsg(), std::string(32, ' '));
}

TEST(Fparser, SyntaxErrorsPointAtTheOffendingCharacter) {
    struct row {
        const char* text;
        const char* message;
        int marker_column; // 1-based column of the "?" in the marker line
    };
    // Columns count the blank printed before the text, so the character at position n is marked in
    // column n + 1: in "x * z" the z is fifth and the marker stands in column 6. When something is
    // missing at the end, as in "sqrt", the marker can stand one place behind the text.
    for (const row& r :
         std::vector<row>{{"(x", "Missing )", 4}, // behind the x, where ")" is missing
                          {"x+", "", 3},          // an operand is missing at the end
                          {"x)", "Mismatched parenthesis", 3},
                          {"1e", "Invalid number format:  1e", 2},
                          {"1e400", "Invalid number format:  1e400", 2}, // beyond the largest real
                          {"1.2.3", "Missing operator", 5},              // at the second point
                          {"2*-3", "Multiple operators", 4},
                          {"2^-1", "Multiple operators", 4},
                          {"sin1", "Missing opening parenthesis", 5},
                          {"x * z", "Invalid element: z", 6}, // blanks of the caller's text counted
                          {"x y", "Invalid element: xy", 2},
                          {"-", "Missing operand", 3},
                          {"sqrt", "Missing function argument", 6}}) {
        std::string out = syntax_report(r.text);
        auto lines = test_support::lines_of(out);
        ASSERT_EQ(lines.size(), 4u) << out;
        // Without a message the heading ends at the colon, with no trailing blank.
        std::string head = std::string(" *** Error in syntax of function string:") +
                           (std::string(r.message).empty() ? "" : " " + std::string(r.message));
        EXPECT_EQ(lines[0], head) << r.text;
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2], std::string(" ") + r.text);
        EXPECT_EQ(lines[3], std::string(static_cast<size_t>(r.marker_column - 1), ' ') + "?") << r.text;
    }
}

TEST(Fparser, MoreThan127VariablesStopInsteadOfWrapping) {
    std::vector<std::string> names;
    for (int k = 1; k <= 128; ++k)
        names.push_back(std::string("v").append(std::to_string(k)));
    sq3::out::capture cap;
    initf(1);
    EXPECT_THROW(parsef(1, "v128", names), sq3::stop_exception);
    EXPECT_NE(cap.str().find("at most 127 variables, but 128 were given"), std::string::npos) << cap.str();

    // Dropping v128 leaves exactly the permitted 127. Only the last value is nonzero, so a wrong
    // variable index would give 0 instead of 42.
    names.pop_back();
    std::vector<double> values(127, 0.0);
    values[126] = 42.0;
    EXPECT_EQ(eval("v127", names, values), 42.0);
}

TEST(Fparser, FunctionNumberOutOfRangeStops) {
    sq3::out::capture cap;
    // Two functions are reserved, so 3 is the first number out of range. Comparing the whole
    // output also proves that nothing else is printed.
    initf(2);
    EXPECT_THROW(parsef(3, "1", {}), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " *** Parser error: Function number           3 out of range\n");
}

} // namespace
