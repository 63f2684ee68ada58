// Checking of validator files: every fault is reported with its group and line.
#include <gtest/gtest.h>

#include "parse_helpers.hpp"

using semquill::InputTree;
using sq_test::parsed;

namespace {

// Checks that makeValidator() accepts sound validator texts and stops at a faulty one with a
// report of place and message. checkValidator() parses a text as a validator, then runs
// makeValidator() with the stop captured, and returns the report with its exit code. The fault
// table compares the bare message, which messageOf() cuts out of the report, while a separate test
// fixes place and layout in full. The last test edits a parsed tree by hand and checks that same
// tree several times.
test_support::stop_result checkValidator(const std::string& text) {
    auto tree = parsed(text, true);
    return test_support::run_stopping([&] { tree->makeValidator(); });
}

// The last line of the report: the message.
std::string messageOf(const test_support::stop_result& r) {
    const std::string& t = r.text;
    // Texts too short for a report, such as the empty one of a check that did not stop, are
    // returned unchanged; below, size() - 2 or end - 1 would wrap round past zero.
    if (t.size() < 3) return t;
    // Index of the first of the two newlines that close a report.
    const std::size_t end = t.size() - 2;
    // For the nine characters of "\nX\n\nMsg\n\n" end is 7, the search back from 6 finds the
    // newline at 3, and the result starts at 4 with length 7 - 3 - 1 = 3: "Msg". If there were no
    // earlier newline, npos + 1 wraps to 0 and the length comes to end, which keeps the whole
    // text. A message of several lines would lose all but its last.
    return t.substr(t.rfind('\n', end - 1) + 1, end - t.rfind('\n', end - 1) - 1);
}

} // namespace

TEST(Validator, WellFormedValidatorsPass) {
    // These texts pin down what must stay allowed: a variable as MAXITEMS, two ?ONE constraints in
    // one group, doubled blanks between targets, absolute and relative paths, a doubled slash
    // inside a path, and ITEMS = 0, although MODITEMS = 0 is refused.
    for (const char* text : {
             "",
             "TYPE = group MIN = 3",
             "$n = 2\ng { TYPE = group MAXITEMS = $n x { TYPE = int } y { TYPE = int OPT = yes }\n"
             "  ?ONE { TARGETS = \"x  y\" } ?ONE { TARGETS = x } ?EXISTS { TARGET = \"/g/x\" }\n"
             "  ?COND_TWO { TARGETS = \"x y\" COND = \"x\" } ?COND_NONE { TARGETS = y COND = \"/g//x\" } }",
             "g { TYPE = group ITEMS = 0 v { TYPE = vector DIM = 3 MIN = -1.5 } e { TYPE = enum VAL = \"a "
             "b\" } }",
         })
        EXPECT_FALSE(checkValidator(text).stopped) << text;
}

TEST(Validator, ReportShowsGroupPathLineAndMessage) {
    const auto r = checkValidator("layer {\n TYPE = group\n\n\n\n\n TYP = int\n}");
    EXPECT_EQ(r.text, "\nValidation error in line 7 at group:\n'layer'.\n\n"
                      "Incorrect validator: Unknown definition 'TYP'.\n\n");
    EXPECT_EQ(r.code, semquill::FATAL_EXIT_CODE);
    EXPECT_EQ(
        checkValidator("foo = 1").text,
        "\nValidation error in line 1 at top level:\n\nIncorrect validator: Unknown definition 'foo'.\n\n");
    // A constraint is a group as well, so ?ONE appears as the last step of the path, and the line
    // is its own.
    const auto deep = checkValidator("layer { TYPE = group\n doping { TYPE = group\n ?ONE { } } }");
    EXPECT_EQ(deep.text, "\nValidation error in line 3 at group:\n'layer/doping/?ONE'.\n\n"
                         "Incorrect validator: Targets are missing.\n\n");
}

TEST(Validator, FaultsAreRefused) {
    // Bounds follow the type: int and intvector need whole numbers, and -0.5 is refused rather
    // than cut to 0. ?EXISTS takes TARGET and ?ONE takes TARGETS; the other word is a fault in
    // either. In the last row a is an int without children, so a/b leads nowhere. Of the targets
    // "a zz" the report names just the unknown one.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x { TYPE = int MIN = 0.5 }", "Incorrect validator: 'MIN' must be an integer."},
        {"x { TYPE = intvector MAX = -0.5 }", "Incorrect validator: 'MAX' must be an integer."},
        {"x { TYPE = real MIN = low }", "Incorrect validator: 'MIN' must be a number."},
        {"g { TYPE = group MODITEMS = 0 }", "Incorrect validator: 'MODITEMS' must be positive."},
        {"g { TYPE = group MINITEMS = -1 }", "Incorrect validator: 'MINITEMS' must be non-negative."},
        {"v { TYPE = vector DIM = 0 }", "Incorrect validator: 'DIM' must be positive."},
        {"x { TYPE = list }", "Incorrect validator: Unknown type specification 'list'"},
        {"x { OPT = yes }", "Validation file: 'type' missing in specification"},
        {"x { TYPE = string MIN = 1 }", "Incorrect validator: 'MIN' is not allowed in this context."},
        {"x { TYPE = int ITEMS = 1 }", "Incorrect validator: 'ITEMS' is not allowed in this context."},
        {"x { TYPE = real DIM = 1 }", "Incorrect validator: 'DIM' is not allowed in this context."},
        {"x { TYPE = real y { TYPE = int } }", "Incorrect validator: Only groups may contain children."},
        {"x { TYPE = choice }", "Incorrect validator: 'VAL' is missing."},
        {"a { TYPE = int } ?EXISTS { TARGETS = a }",
         "Incorrect validator: 'TARGETS' is not allowed with '?EXISTS'."},
        {"a { TYPE = int } ?ONE { TARGET = a }", "Incorrect validator: TARGET is not allowed with '?ONE'."},
        {"a { TYPE = int } ?ONE { TYPE = a }", "Incorrect validator: Unknown definition 'TYPE'."},
        {"a { TYPE = int } ?TWOO { TARGETS = a }",
         "Incorrect validator: Unknown conditional constraint '?TWOO'."},
        {"?ONE { a { } }", "Incorrect validator: Conditional constraints cannot contain groups."},
        {"a { TYPE = int } ?ONE { TARGETS = \"\" }", "Incorrect validator: Targets are missing."},
        {"a { TYPE = int } ?ONE { TARGETS = 3 }", "Incorrect validator: Targets are missing."},
        {"a { TYPE = int } ?ONE { TARGETS = \"a zz\" }", "Incorrect validator: Unknown target 'zz'"},
        {"a { TYPE = int } ?COND_TWO { TARGETS = a }", "Incorrect validator: Condition is missing."},
        {"a { TYPE = int } ?COND_MAXTHREE { TARGETS = a }", "Incorrect validator: Condition is missing."},
        {"a { TYPE = int } ?COND_ONE { TARGETS = a COND = b }",
         "Incorrect validator: Unknown condition 'b'."},
        {"a { TYPE = int } ?EXISTS_NOT { }", "Incorrect validator: Root target is missing."},
        {"a { TYPE = int } ?EXISTS { TARGET = \"a/b\" }", "Incorrect validator: Unknown target 'a/b'."},
    };
    for (const auto& c : cases) {
        const auto r = checkValidator(c.text);
        EXPECT_TRUE(r.stopped) << c.text;
        EXPECT_EQ(messageOf(r), c.message) << c.text;
    }
}

TEST(Validator, ConditionPathsAreAbsoluteOrRelative) {
    // The text leaves g open, so that each check below can append a constraint and the closing
    // brace. A group a exists twice: at top level with b inside, and within g without it.
    const char* decl =
        "a { TYPE = group b { TYPE = group } }\ng { TYPE = group x { TYPE = int } a { TYPE = group } ";
    EXPECT_FALSE(checkValidator(std::string(decl) + "?COND_ONE { TARGETS = x COND = \"/a/b\" } }").stopped);
    // A path without a leading slash starts in the group that holds the constraint. The a inside g
    // has no b, and there is no fall-back to the a at top level.
    EXPECT_TRUE(checkValidator(std::string(decl) + "?COND_ONE { TARGETS = x COND = \"a/b\" } }").stopped);
    EXPECT_FALSE(checkValidator(std::string(decl) + "?COND_ONE { TARGETS = x COND = \"/a//b\" } }").stopped);
}

TEST(Validator, BlankTargetTextsAreRefused) {
    // The parser trims strings, so blank texts only arise in trees made by the program.
    auto tree = parsed(
        "a { TYPE = int } ?ONE { TARGETS = x }\nb { TYPE = int } ?COND_ONE { TARGETS = b COND = b }", true);
    // groups() counts constraints too: 0 is a, 1 is ?ONE, 2 is b and 3 is ?COND_ONE.
    tree->groups()[1]->findSymbol("TARGETS", true)->text = std::string(3, ' ');
    EXPECT_NE(test_support::run_stopping([&] { tree->makeValidator(); }).text.find("Target string is empty."),
              std::string::npos);
    // Targets are split at blanks but not at tabs, so this is one unknown name and not the two
    // known names a and b.
    tree->groups()[1]->findSymbol("TARGETS", true)->text = std::string("a\tb");
    EXPECT_NE(test_support::run_stopping([&] { tree->makeValidator(); }).text.find("Unknown target 'a\tb'"),
              std::string::npos);
    // The first constraint must be valid again, or the check would stop there and not reach the
    // condition in group 3. Checking the tree once more also relies on a stopped makeValidator()
    // leaving it usable.
    tree->groups()[1]->findSymbol("TARGETS", true)->text = std::string(1, 'a');
    tree->groups()[3]->findSymbol("COND", true)->text = std::string(" \t");
    EXPECT_NE(test_support::run_stopping([&] { tree->makeValidator(); }).text.find("Condition is empty."),
              std::string::npos);
}
