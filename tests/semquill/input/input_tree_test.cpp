// The parsed tree: lookups, paths, sharing of inherited groups, printing, and the list simplification.
#include <gtest/gtest.h>

#include <sstream>

#include "parse_helpers.hpp"

using semquill::InputTree;
using semquill::Symbol;
using sq_test::parsed;

namespace {

// Checks the tree that parsing a text builds, and the symbols stored in it. Most tree tests parse
// a short text and then query groups and items by name or path, while the symbol tests build their
// values by hand and need no parser. Values are compared through their printed form, which this
// helper collects in a string, so nesting and quoting are checked together with the contents.
std::string printed(const Symbol& s) {
    std::ostringstream os;
    semquill::printSymbolValue(os, s);
    return os.str();
}

} // namespace

TEST(InputTree, RootStartsWithBuiltInsAndConstants) {
    InputTree tree;
    const auto& symbols = tree.symbols();
    // Indices 0 to 16 hold the functions and 17 to 19 the constants, 17 + 3 = 20. The check is an
    // ASSERT because a shorter list would be indexed past its end below.
    ASSERT_EQ(symbols.size(), 20u);
    EXPECT_EQ(symbols.front().name, "sqrt");
    EXPECT_EQ(symbols[16].name, "round");
    EXPECT_TRUE(symbols[16].isFunction());
    EXPECT_EQ(symbols[17].name, "$PI");
    EXPECT_EQ(symbols[19].name, "$Pi");
    EXPECT_EQ(tree.depth(), 0);
    EXPECT_EQ(tree.line(), -1);
}

TEST(InputTree, LookupsAndPaths) {
    auto tree = parsed("a {\n x = 1\n b { y = 2 }\n b { z = 3 }\n}\n$v = 4");
    InputTree* a = tree->findGroup("a");
    ASSERT_NE(a, nullptr);
    InputTree* b = a->findGroup("b");
    EXPECT_EQ(b->findSymbol("y", true)->number, 2); // the first of the two groups b

    // With false the search goes on through the enclosing groups up to the root, where 'sin' is
    // kept; with true it stays in the group itself.
    EXPECT_NE(b->findSymbol("sin", false), nullptr);
    EXPECT_EQ(b->findSymbol("sin", true), nullptr);
    EXPECT_NE(tree->findSymbol("sin", true), nullptr);

    // Empty path segments and blanks around the path do not matter. The second argument chooses
    // what the last segment names: false a group, true an item, so "a/x" is found only with true.
    EXPECT_TRUE(tree->exists("a//b/", false));
    EXPECT_TRUE(tree->exists("  a/b\t", false));
    EXPECT_FALSE(tree->exists("", false));
    EXPECT_FALSE(tree->exists("a/x", false));
    EXPECT_TRUE(tree->exists("a/x", true));
    EXPECT_TRUE(tree->exists("a/b/y", true));
    EXPECT_FALSE(tree->exists("a/b/z", true)); // only the first b is searched
    // Variables and built-in functions do not count as members, although findSymbol finds 'sin' in
    // the same root.
    EXPECT_FALSE(tree->hasMember("$v", true));
    EXPECT_FALSE(tree->hasMember("sin", true));

    EXPECT_EQ(tree->path(), "");
    EXPECT_EQ(a->path(), "a");
    EXPECT_EQ(b->path(), "a/b");
    EXPECT_EQ(b->depth(), 2);
    EXPECT_EQ(b->line(), 3);
    EXPECT_EQ(&b->root(), tree.get());
}

TEST(InputTree, SharedGroupsAreFreedOnce) {
    // The base A is shared by two inheriting groups; destroying the tree must free it exactly once.
    auto tree = parsed("base { A { deep { } } }\none : base { }\ntwo : base { B { } }", true);
    const InputTree* shared = tree->findGroup("base")->groups()[0];
    // Three groups list A, yet the count is 2: it covers the two inheriting groups and not 'base'
    // itself.
    EXPECT_EQ(shared->referenceCount(), 2);
    // The same object, not an equal copy; inherited groups stand before the group's own, here B.
    EXPECT_EQ(tree->findGroup("two")->groups()[0], shared);
    // Destroys the tree within the test body; 'shared' dangles from here on.
    tree.reset();
}

TEST(InputTree, PrintTableShowsGroupsIndented) {
    auto tree = parsed("g { b = x h { c = 1 } }");
    testing::internal::CaptureStdout();
    // At -1 the group itself starts in the first column and its members are indented by four
    // blanks.
    tree->findGroup("g")->printTable(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "g{\n    b = \"x\"\n    h{\n        c = 1\n    }\n}\n");
}

TEST(Symbol, SimplifyUnwrapsOneElementLists) {
    Symbol three = Symbol::makeNumber(3, "n");
    // The same target is used for every call below, so simplify has to replace what the previous
    // call left in it.
    Symbol out;
    three.simplify(out);
    EXPECT_TRUE(out.isNumber());
    EXPECT_EQ(out.name, "n");

    Symbol seven = Symbol::makeList();
    seven.append(Symbol::makeNumber(7, "e"));
    seven.simplify(out);
    EXPECT_EQ(out.number, 7);
    // The name is that of the element; the list around it was given none.
    EXPECT_EQ(out.name, "e");

    // ([1], [2, 3]) becomes (1, [2, 3]).
    Symbol one = Symbol::makeList();
    one.appendNumber(1);
    Symbol twoThree = Symbol::makeList();
    twoThree.appendNumber(2);
    twoThree.appendNumber(3);
    Symbol rows = Symbol::makeList();
    rows.append(one);
    rows.append(twoThree);
    rows.simplify(out);
    EXPECT_EQ(printed(out), "[ 1, [ 2, 3 ] ]");

    // (1, [2]) stays: not every element is a list.
    Symbol two = Symbol::makeList();
    two.appendNumber(2);
    Symbol mixed = Symbol::makeList();
    mixed.appendNumber(1);
    mixed.append(two);
    mixed.simplify(out);
    EXPECT_EQ(printed(out), "[ 1, [ 2 ] ]");
}

TEST(Symbol, PrintsValuesByKind) {
    EXPECT_EQ(printed(Symbol::makeString("abc")), "\"abc\"");
    Symbol list = Symbol::makeList();
    list.appendNumber(1);
    list.appendString("x");
    EXPECT_EQ(printed(list), "[ 1, \"x\" ]");
    list.prepend(Symbol::makeNumber(0));
    EXPECT_EQ(printed(list), "[ 0, 1, \"x\" ]");
}

// The name alone is printed, whatever the kind and value of the symbol.
TEST(Symbol, PrintedNameLeavesTheValueOut) {
    Symbol list = Symbol::makeList();
    list.appendNumber(1);
    list.name = "sizes";
    const struct {
        Symbol symbol;
        const char* printed;
    } cases[] = {{Symbol::makeNumber(3.5, "n"), "n"}, {list, "sizes"}, {Symbol::makeNumber(2, ""), ""}};
    // The third symbol has an empty name and the value 2: nothing may be printed, not even the
    // value as a substitute.
    for (const auto& c : cases) {
        std::ostringstream os;
        semquill::printSymbolName(os, c.symbol);
        EXPECT_EQ(os.str(), c.printed);
    }
}
