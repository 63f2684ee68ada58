// Lexical rules: comments and conditional lines, literals, names, group headers and checks, line counting.
#include <gtest/gtest.h>

#include "parse_helpers.hpp"

using semquill::InputTree;
using semquill::Symbol;
using sq_test::inputError;
using sq_test::parsed;
using sq_test::parseStop;

namespace {

bool defines(const std::string& text, const std::string& name) {
    auto tree = parsed(text);
    return tree->findSymbol(name, true) != nullptr;
}

} // namespace

TEST(Scanner, CommentsAndConditionalLines) {
    EXPECT_EQ(parsed("x = 2 # two")->findSymbol("x", true)->number, 2);
    EXPECT_FALSE(defines("# x = 2", "x"));
    EXPECT_FALSE(defines("#x = 2", "x"));
    EXPECT_FALSE(defines("#ifx $a y = 1", "y"));
    EXPECT_FALSE(defines("$debug = 0\n#if $debug y = 1", "y"));
    EXPECT_FALSE(defines("#if $nothing y = 1", "y"));
    EXPECT_TRUE(defines("$debug = 0 $debug = 2 z = 1\n#if $debug y = 1", "y"));
    // The condition sees the assignment right in front of it.
    EXPECT_TRUE(defines("$debug = 1\n#if $debug y = 1", "y"));
    EXPECT_TRUE(defines("$debug = 1 + 1 # set\n# note\n#if $debug y = 1", "y"));
    EXPECT_EQ(parseStop("$name = abc\n#if $name y = 1").text,
              inputError("Illegal variable type for '$name' in conditional comment.", 2));
}

TEST(Scanner, CommentsEndAtTheNextLineFeed) {
    // A lone carriage return does not end a comment while a line feed follows somewhere.
    EXPECT_FALSE(defines("# c\rx = 1\ny = 2", "x"));
    EXPECT_TRUE(defines("# c\rx = 1\ny = 2", "y"));
    // Without any line feed further on, the comment ends after the last carriage return.
    EXPECT_TRUE(defines("# c\rx = 1", "x"));
    EXPECT_FALSE(defines("# c\ra = 2\rx = 1", "a"));
}

TEST(Scanner, NumbersAndStrings) {
    EXPECT_EQ(parseStop("x = 5.").text, inputError("Unknown character or symbol", 1));
    EXPECT_EQ(parseStop("x = 1e999").text, inputError("Number out of range", 1));
    EXPECT_EQ(parseStop("s = \"a,b\"").text, inputError("Unknown character or symbol", 1));
    EXPECT_EQ(parseStop("s = \"open").text, inputError("Unknown character or symbol", 1));
    EXPECT_EQ(parseStop("s = \"tab\there\"").text, inputError("Unknown character or symbol", 1));
    EXPECT_EQ(parsed("x = 1e-400")->findSymbol("x", true)->number, 0.0);
}

// A string may name a file or a folder: it takes the two-byte UTF-8 forms of the seven letters above 127
// that such names may hold (A, O, U with diaeresis, their lower-case forms, sharp s) as they stand. Other
// bytes above 127 stay unknown, in a string (another UTF-8 letter, a lone byte of one, a Latin-1 byte) and
// outside one.
TEST(Scanner, StringsTakeTheUtf8FormsOfTheLettersOfNames) {
    const std::string U = "\xC3\x9C";
    for (const std::string& value :
         {"output/" + U + "bung", "\xC3\x84\xC3\x96" + U + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
          std::string("q07_qw_\xC3\xBC.in")})
        EXPECT_EQ(parsed("s = \"" + value + "\"")->findSymbol("s", true)->text, value) << value;
    for (const char* text : {"s = \"\xC3\xA9\"", "s = \"a\xC3\"", "s = \"\xBC\"", "s = \"\xC3\xC3\xBC\"",
                             "s = \"\xFC\"", "x = \xC3\xBC"})
        EXPECT_EQ(parseStop(text).text, inputError("Unknown character or symbol", 1)) << text;
}

TEST(Scanner, UnknownCharacters) {
    for (const char* text : {"%", "&", "'",     ";", "@",  "`",  "~", "|",      "\\",   ":",       ">",
                             "?", "!", "!vars", "_", "$1", "<a", "{", "x = .e", "\x80", "x = \xC4"})
        EXPECT_EQ(parseStop(text).text, inputError("Unknown character or symbol", 1)) << text;
}

TEST(Scanner, NamesAndFunctions) {
    EXPECT_EQ(parseStop("x = $width").text, inputError("Undefined variable $width", 1));
    const auto r = parseStop("x = foo(1)");
    EXPECT_NE(r.out.find("FUNCTION: foo not found\n"), std::string::npos);
    EXPECT_EQ(r.text, inputError("Invalid statement\n", 1));
    EXPECT_EQ(parseStop("a = 1 b = a(2)").text,
              inputError("Found a symbol where a function was expected", 1));
    // Names of the root (built-ins and constants) are taken at the top level but free inside groups.
    EXPECT_EQ(parseStop("sin = 1").text, inputError("Illegal attempt to redefine item 'sin'", 1));
    EXPECT_EQ(parsed("g { sin = 1 }")->findGroup("g")->findSymbol("sin", true)->number, 1);
    // Inside such a group the item hides the function.
    EXPECT_EQ(parseStop("g { sin = 1 x = sin(0) }").text,
              inputError("Found a symbol where a function was expected", 1));
}

TEST(Scanner, GroupNamesAndChecks) {
    EXPECT_EQ(parseStop("g {\n x = 1\n x {\n }\n}").text,
              inputError("Illegal attempt to redefine item 'x'", 3));
    EXPECT_EQ(parseStop("g {\n x { }\n x = 1\n}").text,
              inputError("Illegal attempt to redefine group 'x'", 3));
    // Group names repeat in input files, not in validator files (except constraint groups).
    EXPECT_EQ(parsed("a { } a { }")->groups().size(), 2u);
    EXPECT_EQ(parseStop("a { } a { }", true).text, inputError("Illegal attempt to redefine group 'a'", 1));
    EXPECT_EQ(parsed("?ONE { } ?ONE { }", true)->groups().size(), 2u);

    EXPECT_FALSE(parseStop("region {\n <region>\n}\n<>").stopped);
    EXPECT_EQ(parseStop("region {\n <grid>\n}").text, inputError("grid: Failed group check.", 2));
    EXPECT_EQ(parseStop("g {\n <>\n}").text, inputError(": Failed group check.", 2));
    // An open group is reported with the line counter at the end of the file, after the last line end.
    // A line after it names each group left open, outermost first, with the line it opens on.
    const std::string g = "Left open: group 'g', opened on line 1.\n";
    const struct {
        const char* text;
        int line;
        std::string open;
    } unclosed[] = {{"g {", 1, g},
                    {"g {\n x = 1", 2, g},
                    {"g {\n x = 1\n", 3, g},
                    {"g {\r\n x = 1\r\n\n", 4, g},
                    {"g {\n h { x = 1 }\n# end\n", 4, g},
                    {"a { }\ng {\n x = 1\n h {\n  y = 2\n", 6,
                     "Left open: group 'g', opened on line 2; group 'g/h', opened on line 4.\n"}};
    for (const auto& c : unclosed)
        EXPECT_EQ(parseStop(c.text).text, inputError("Unclosed groups at end of file", c.line) + c.open)
            << c.text;
}

TEST(Scanner, InheritanceOnlyInValidators) {
    EXPECT_EQ(parseStop("a : b {").text, inputError("Inheritance is only allowed for validation files.", 1));
    EXPECT_EQ(parseStop("a : a {", true).text, inputError("Illegal attempt to self-inherit 'a'", 1));
    EXPECT_EQ(parseStop("derived : missing { }", true).text,
              inputError("Inheritance of groups failed: Base group not found.", 1));
    auto tree = parsed("base { A { } }\nderived : base { B { } }", true);
    const InputTree* base = tree->findGroup("base");
    const InputTree* derived = tree->findGroup("derived");
    ASSERT_EQ(derived->groups().size(), 2u);
    EXPECT_EQ(derived->groups()[0], base->groups()[0]);
    EXPECT_EQ(derived->groups()[1]->name(), "B");
    EXPECT_EQ(base->groups()[0]->referenceCount(), 1);
    EXPECT_EQ(derived->findSymbol("TYPE", true), nullptr);
}

TEST(Scanner, CarriageReturnLineEndsCountLikeLineFeeds) {
    const std::string lf = "# settings\na = 1\n\nb = \"x\"\nb = 2\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string cr = lf;
    for (char& c : cr)
        if (c == '\n') c = '\r';
    EXPECT_EQ(parseStop(lf).text, inputError("Illegal attempt to redefine item 'b'", 5));
    EXPECT_EQ(parseStop(crlf).text, parseStop(lf).text);
    // Lone carriage returns end lines too (the comment on the first line runs to its last one, see above).
    EXPECT_EQ(parseStop("a = 1\rb = 2\rb = 3").text, inputError("Illegal attempt to redefine item 'b'", 3));
}

TEST(Scanner, NulEndsTheInput) {
    const std::string text("a = 1\0 b = 2", 12);
    auto tree = parsed(text);
    EXPECT_TRUE(tree->findSymbol("a", true));
    EXPECT_FALSE(tree->findSymbol("b", true));
}
