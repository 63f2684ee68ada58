// Validation of parsed inputs against a validator: declarations, types, bounds, counts and constraints,
// and the normalised values the binding reads afterwards.
#include <gtest/gtest.h>

#include "parse_helpers.hpp"

using semquill::InputTree;
using semquill::Symbol;
using sq_test::parsed;

namespace {

// Runs input texts against validator texts and, where a fault is expected, compares the whole stop
// report character for character. validate() parses both texts, turns the first tree into a
// validator, then checks the input tree while a stop is captured; report() builds the text to
// compare with. In the tables that mix passes and faults an empty message stands for a silent
// pass. Validation also rewrites the input tree, so Checked hands back both trees with the result,
// and some tests read the normalised symbols from it.
struct Checked {
    std::unique_ptr<InputTree> validator;
    std::unique_ptr<InputTree> input;
    test_support::stop_result result;
};

// makeValidator() must come before the check, and it runs outside the capture, so result speaks
// for the input alone and does not record a fault in the validator text.
Checked validate(const std::string& validatorText, const std::string& inputText) {
    Checked c;
    c.validator = parsed(validatorText, true);
    c.validator->makeValidator();
    c.input = parsed(inputText);
    c.result = test_support::run_stopping([&] { c.input->validate(*c.validator); });
    return c;
}

// where must end in its own newline. With the one added here a blank line separates place and
// message: "at top level:\n" and "M" give "\nValidation error at top level:\n\nM\n\n".
std::string report(const std::string& where, const std::string& message) {
    return "\nValidation error " + where + "\n" + message + "\n\n";
}

// width and shape have no OPT, so leaving one out is a fault, and so is leaving out sample itself.
// MAXITEMS = 2 allows a second sample group, and ?MAXONE allows size or radius but not both.
const char* const sampleValidator = R"(
sample {
    TYPE = group  MAXITEMS = 2
    width  { TYPE = real  MIN = 0 }
    shape  { TYPE = choice  VAL = "box ball" }
    size   { TYPE = intvector  DIM = 3  OPT = yes }
    radius { TYPE = real  OPT = yes }
    label  { TYPE = string  OPT = yes }
    ?MAXONE { TARGETS = "size radius" }
}
)";

} // namespace

TEST(Validation, WorkedExamplePassesAndNormalisesText) {
    auto c =
        validate(sampleValidator, "sample {\n width = 2.5\n shape = box\n size = [1, 2, 3]\n label = 7\n}");
    EXPECT_FALSE(c.result.stopped) << c.result.text;
    // The number 7 given for a string item has been replaced by its text in the input tree, so
    // code that reads label afterwards needs no case for numbers.
    const Symbol* label = c.input->findGroup("sample")->findSymbol("label", true);
    EXPECT_TRUE(label->isString());
    EXPECT_EQ(label->text, "7");
}

TEST(Validation, WorkedExampleFaults) {
    const std::string sample = "sample {\n";
    // A fault in an item or subgroup carries the line of that entry, while a missing object or a
    // broken constraint carries the line of the enclosing group, here 1. In the row size = 5 the
    // single number counts as a vector of one element, which fails DIM = 3; [1, 2.5, 3] has the
    // right length and so reaches the integer test. The 1e+100 in the range message is the upper
    // limit used when MAX is not given.
    const struct {
        const char* body;
        const char* where;
        const char* message;
    } cases[] = {
        {" width = 2.5\n shape = \"box ball\"\n", "in line 3 at group:\n'sample'.\n",
         "More than one entry in choice 'shape'."},
        {" width = 2.5\n shape = cube\n", "in line 3 at group:\n'sample'.\n", "Unknown entry in 'shape'."},
        {" width = 2.5\n shape = box size = [1, 2, 3] radius = 1\n", "in line 1 at group:\n'sample'.\n",
         "Atmost one of the following may be present: 'size radius'."},
        {" shape = box\n", "in line 1 at group:\n'sample'.\n", "Required object 'width' is missing."},
        {" width = -1\n shape = box\n", "in line 2 at group:\n'sample'.\n",
         "Item 'width' is out of range (0,1e+100)"},
        {" width = 1 shape = box\n size = 5\n", "in line 3 at group:\n'sample'.\n",
         "Vector 'size' has the wrong number of elements"},
        {" width = 1 shape = box\n size = [1, 2.5, 3]\n", "in line 3 at group:\n'sample'.\n",
         "'size' needs to be an integer vector (for arithmetic expressions use round, ceil, or floor)"},
        {" width = 1 shape = box\n color = red\n", "in line 3 at group:\n'sample'.\n",
         "Undeclared item 'color'."},
        {" width = 1 shape = box\n inner { }\n", "in line 3 at group:\n'sample'.\n",
         "Undeclared group 'inner'."},
        {" width = 1 shape = box\n ?x { }\n", "in line 3 at group:\n'sample'.\n", "Illegal group name '?x'."},
        {" width = 1 shape = box\n radius { }\n", "in line 3 at group:\n'sample'.\n",
         "Group 'radius' is declared as an item."},
    };
    for (const auto& c : cases) {
        auto v = validate(sampleValidator, sample + c.body + "}");
        EXPECT_EQ(v.result.text, report(c.where, c.message)) << c.body;
    }
    const std::string ok = "sample { width = 1 shape = box }\n";
    EXPECT_EQ(
        validate(sampleValidator, ok + ok + ok).result.text,
        report("at top level:\n",
               "Too many instances of 'sample'.\nAt most 2 may be given; instance 3 stands in line 3."));
    EXPECT_EQ(validate(sampleValidator, "").result.text,
              report("at top level:\n", "Required object 'sample' is missing."));
    EXPECT_EQ(validate(sampleValidator, "\nsample = 1").result.text,
              report("in line 2 at top level:\n", "Item 'sample' should be a group"));
}

TEST(Validation, ItemTypes) {
    // The five items are optional, so a row can give one of them without the others being reported
    // as missing.
    const char* validator =
        "s { TYPE = string OPT = yes } i { TYPE = int OPT = yes } r { TYPE = real OPT = yes }\n"
        "v { TYPE = vector OPT = yes MODDIM = 3 } e { TYPE = enum OPT = yes VAL = \"a b\" }";
    // An enum may hold several entries, repeats included, where a choice takes one. MODDIM = 3
    // asks for a multiple of 3: six elements pass, four leave a remainder of 1. Without MIN and
    // MAX a real must lie within plus or minus 1e+100, so -1e101 fails.
    const struct {
        const char* input;
        const char* message; // empty: passes
    } cases[] = {
        {"s = \"\"", "Value of item 's' is not a string"},
        {"s = [1, 2]", "Value of item 's' is not a string"},
        {"i = 2", ""},
        {"i = 2.5", "Item 'i' should be an integer (for arithmetic expressions use round, ceil, or floor)"},
        {"i = round(2.5)", ""},
        {"i = two", "Item 'i' is not a number"},
        {"r = -1e101", "Item 'r' is out of range (-1e+100,1e+100)"},
        {"r = [1, 2]", "Item 'r' is not a number"},
        {"v = [1, 2, 3, 4, 5, 6]", ""},
        {"v = [1, 2, 3, 4]", "Vector 'v' has (modulo) the wrong number of elements"},
        {"v = x", "Item 'v' is not a vector"},
        {"e = \"a b a\"", ""},
        {"e = \"a c\"", "Unknown entry in 'e'."},
        {"e = 1", "Unknown entry in 'e'."},
    };
    for (const auto& c : cases) {
        auto v = validate(validator, c.input);
        const std::string expected = *c.message ? report("in line 1 at top level:\n", c.message) : "";
        EXPECT_EQ(v.result.text, expected) << c.input;
    }
}

TEST(Validation, NumbersBecomeTextAndSingleNumbersBecomeVectors) {
    auto c = validate(
        "a { TYPE = string } b { TYPE = string } c { TYPE = choice VAL = \"1 2\" } v { TYPE = vector }",
        "a = 0.1 b = 1e-7 c = 2 v = 4");
    ASSERT_FALSE(c.result.stopped) << c.result.text;
    // The text is the short form 0.1, not the full digits of the stored double. The exponent gets
    // two digits, so 1e-7 reads 1e-07, and code that compares such texts must expect this form.
    EXPECT_EQ(c.input->findSymbol("a", true)->text, "0.1");
    EXPECT_EQ(c.input->findSymbol("b", true)->text, "1e-07");
    // The number 2 matches the entry 2 of VAL as text, and the tree keeps the text.
    EXPECT_TRUE(c.input->findSymbol("c", true)->isString());
    const Symbol* v = c.input->findSymbol("v", true);
    // Both ASSERT lines end the test on failure, because elements[0] must not be read from a
    // symbol without elements.
    ASSERT_TRUE(v->isList());
    ASSERT_EQ(v->elements.size(), 1u);
    EXPECT_EQ(v->elements[0].number, 4);
    EXPECT_TRUE(v->elements[0].name.empty());
}

TEST(Validation, ChoiceEntriesAreComparedWithTabsInside) {
    auto v = parsed("c { TYPE = choice VAL = \"a b\" } d { TYPE = choice VAL = a }", true);
    v->makeValidator();
    // x is a placeholder. The texts are set in the finished tree, between parsing and checking,
    // which is why validate() cannot be used here.
    auto in = parsed("c = x d = x");
    in->findSymbol("c", true)->text = "   "; // blanks only: no entries
    // Entries are split at blanks but not at tabs, so this is one entry that differs from a. A
    // split at the tab would give two entries and the message for more than one.
    in->findSymbol("d", true)->text = "a\tb";
    const auto r = test_support::run_stopping([&] { in->validate(*v); });
    EXPECT_EQ(r.text, report("in line 1 at top level:\n", "Unknown entry in 'd'."));
}

TEST(Validation, GroupCounts) {
    // OPT = yes lifts the demand that a group be present but not its count limits: with no g at
    // all, MINITEMS = 1 and ITEMS = 2 still fail. MODITEMS = 2 accepts no instance, as 0 is a
    // multiple of 2, and refuses three, as 3 leaves 1.
    const struct {
        const char* validator;
        const char* input;
        const char* message;
    } cases[] = {
        {"g { TYPE = group OPT = yes MINITEMS = 1 }", "", "Not enough instances of 'g'."},
        {"g { TYPE = group OPT = yes ITEMS = 2 }", "", "Wrong number of instances of 'g'."},
        {"g { TYPE = group ITEMS = 2 }", "g { } g { }", ""},
        {"g { TYPE = group MODITEMS = 2 }", "g { } g { } g { }",
         "Wrong number (modulo) of instances of 'g'."},
        {"g { TYPE = group OPT = yes MODITEMS = 2 }", "", ""},
    };
    for (const auto& c : cases) {
        auto v = validate(c.validator, c.input);
        EXPECT_EQ(v.result.text, *c.message ? report("at top level:\n", c.message) : "") << c.validator;
    }
}

TEST(Validation, Constraints) {
    // Everything declared here is optional, b and c inside a included, so a report can come from
    // nothing but the constraint that a row appends.
    const std::string decls =
        "a { TYPE = group OPT = yes b { TYPE = int OPT = yes } c { TYPE = group OPT = yes } }\n"
        "x { TYPE = int OPT = yes } y { TYPE = int OPT = yes } z { TYPE = int OPT = yes }\n";
    // The counting constraints add up present targets: x y z z with x, y and z given makes 4,
    // which breaks ?MAXTHREE. A ?COND_ constraint applies once its COND object is present, so
    // without z the ?COND_ALL row passes although y is missing. Paths step through the first
    // instance of a group: in a { } a { b = 2 } the path a/b finds nothing, and ?EXISTS fails. The
    // last step may be an item or a group, and the message quotes the path as written, leading
    // slash included.
    const struct {
        const char* constraint;
        const char* input;
        const char* message;
    } cases[] = {
        {"?NONE { TARGETS = \"x y\" }", "x = 1", "None of the following must be present: 'x y'."},
        {"?SOME { TARGETS = \"x y\" }", "z = 1", "Some of the following must be present: 'x y'."},
        {"?ONE { TARGETS = \"x y\" }", "x = 1 y = 1", "Exactly one of the following must be present: 'x y'."},
        {"?TWO { TARGETS = \"x y z\" }", "x = 1", "Exactly two of the following must be present: 'x y z'."},
        {"?THREE { TARGETS = \"x y z\" }", "x = 1",
         "Exactly three of the following must be present: 'x y z'."},
        {"?MAXTWO { TARGETS = \"x y z\" }", "x = 1 y = 1 z = 1",
         "Atmost two of the following may be present: 'x y z'."},
        {"?MAXTHREE { TARGETS = \"x y z z\" }", "x = 1 y = 1 z = 1",
         "Atmost three of the following may be present: 'x y z z'."},
        {"?ALL { TARGETS = \"x y\" }", "x = 1", "All of the following must be present: 'x y'."},
        // A target listed twice counts twice.
        {"?TWO { TARGETS = \"x x\" }", "x = 1", ""},
        {"?ONE { TARGETS = \"x x\" }", "x = 1", "Exactly one of the following must be present: 'x x'."},
        {"?COND_ALL { TARGETS = \"x y\" COND = z }", "z = 1 x = 1",
         "Object 'z' requires the presence of 'x y'."},
        {"?COND_ALL { TARGETS = \"x y\" COND = z }", "x = 1", ""},
        {"?COND_NONE { TARGETS = x COND = \"a/b\" }", "a { b = 1 } x = 1",
         "Object 'a/b' forbids the presence of 'x'."},
        {"?COND_ONE { TARGETS = \"x y\" COND = \"/a/c\" }", "a { c { } }",
         "Object '/a/c' requires the presence of exactly one of 'x y'."},
        {"?COND_ONE { TARGETS = \"x y\" COND = \"a/c\" }", "a { } a { c { } }", ""},
        {"?COND_TWO { TARGETS = \"x y\" COND = a }", "a { } x = 1",
         "Object 'a' requires the presence of exactly two of 'x y'."},
        {"?COND_THREE { TARGETS = \"x y z\" COND = a }", "a { }",
         "Object 'a' requires the presence of exactly three of 'x y z'."},
        {"?COND_MAXONE { TARGETS = \"x y\" COND = a }", "a { } x = 1 y = 1",
         "Object 'a' allows the presence of atmost one of 'x y'."},
        {"?COND_MAXTWO { TARGETS = \"x y z\" COND = a }", "a { } x = 1 y = 1 z = 1",
         "Object 'a' allows the presence of atmost two of 'x y z'."},
        {"?COND_MAXTHREE { TARGETS = \"x y z x\" COND = a }", "a { } x = 1 y = 1 z = 1",
         "Object 'a' allows the presence of atmost three of 'x y z x'."},
        {"?COND_SOME { TARGETS = \"x y\" COND = a }", "a { }",
         "Object 'a' requires the presence of some of 'x y'."},
        {"?EXISTS { TARGET = \"a/b\" }", "a { b = 2 }", ""},
        {"?EXISTS { TARGET = \"a/c\" }", "a { c { } }", ""},
        {"?EXISTS { TARGET = \"a/b\" }", "a { } a { b = 2 }", "The following object must be present: 'a/b'."},
        {"?EXISTS_NOT { TARGET = \"/a\" }", "a { }", "The following object must not exist: '/a'."},
    };
    for (const auto& c : cases) {
        auto v = validate(decls + c.constraint, c.input);
        // The input is part of the failure text because some rows share the same constraint.
        EXPECT_EQ(v.result.text, *c.message ? report("at top level:\n", c.message) : "")
            << c.constraint << " / " << c.input;
    }
}

TEST(Validation, SubtreesAreValidatedBeforeTheirParent) {
    // h and n have no OPT, so an empty h is a fault in itself. The first fault ends the check,
    // which makes the order of the checks visible in the report.
    const char* validator = "g { TYPE = group h { TYPE = group MAXITEMS = 1 n { TYPE = int } } }";
    // Both h groups lack n, and g holds one h too many: the fault inside the first h comes first.
    EXPECT_EQ(validate(validator, "g {\n h { }\n h { }\n}").result.text,
              report("in line 2 at group:\n'g/h'.\n", "Required object 'n' is missing."));
    EXPECT_EQ(validate(validator, "g {\n h { n = 1 }\n h { n = 2 }\n}").result.text,
              report("in line 1 at group:\n'g'.\n",
                     "Too many instances of 'h'.\nAt most 1 may be given; instance 2 stands in line 3."));
}

TEST(Validation, VariablesAndBuiltInsAreNotInputItems) {
    // An empty validator declares nothing, so an ordinary item would be reported as undeclared.
    // Names that start with $ pass, as a number and as a vector.
    EXPECT_FALSE(validate("", "$x = 1 $y = [1, 2]").result.stopped);
}
