// The item kinds binding parsed values to program variables: conversions, defaults, several items on one
// key, and every binding message; the keyword texts and the search for repeated names.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "input/group.hpp"
#include "input/keywords.hpp"
#include "parse_helpers.hpp"

using semquill::Group;
using semquill::KeywordMap;
using semquill::NamedGroup;
using sq_test::parsed;
using test_support::run_stopping;

namespace {

// A group with one item of every kind; only "real" is required.
class Items : public Group {
  public:
    Items() {
        addReal("real", real, 10.0, &realCount);
        addInteger("integer", integer).setDefault(7);
        addString("text", text).setDefault("none");
        addRealList("list", list, 2.0).setDefault({9.0});
        addRealVector("bias", bias, 1.0, &biasCount).setDefault({-1.0, -2.0});
        addRealVector("six", six, 1.0, nullptr).setDefault({});
        addIntVector("ints", ints, &intsCount).setDefault({5, 5, 5});
        addYesNo("flag", flag).setDefault(false);
        addEnum("model", model, semquill::mobilityModelTable()).setDefault(1);
        addRealKeyword("sign", sign, signs).setDefault(0.0);
        // One key, three items with three factors.
        addReal("tol", tol1, 1.0).setDefault(0.0);
        addReal("tol", tol2, 10.0).setDefault(0.0);
        addReal("tol", tol3, 100.0).setDefault(0.0);
    }
    const KeywordMap<double> signs{{"positive", 1.0}, {"negative", -1.0}};
    double real = 0;
    int realCount = -1;
    int integer = 0;
    std::string text;
    std::vector<double> list;
    std::array<double, 2> bias{};
    int biasCount = -1;
    std::array<double, 6> six{};
    std::array<int, 3> ints{};
    int intsCount = -1;
    bool flag = true;
    int model = 0;
    double sign = 0;
    double tol1 = 0, tol2 = 0, tol3 = 0;
};

struct Bound {
    bool stopped;
    std::string text;
    std::shared_ptr<Items> items;
};

Bound bind(const std::string& body) {
    auto tree = parsed("g { " + body + " }");
    auto items = std::make_shared<Items>();
    auto r = run_stopping([&] { items->link(*tree->findGroup("g")); });
    items->release();
    return {r.stopped, r.text, items};
}

} // namespace

TEST(Binding, ItemKindsConvertAndReport) {
    const struct {
        const char* body;
        const char* message; // empty: binds
        std::function<void(const Items&)> check;
    } cases[] = {
        {"real = 1.5", "",
         [](const Items& g) {
             EXPECT_DOUBLE_EQ(g.real, 15.0);
             EXPECT_EQ(g.realCount, 1);
             // Defaults are in place and the optional items were not reported.
             EXPECT_EQ(g.integer, 7);
             EXPECT_EQ(g.text, "none");
             EXPECT_EQ(g.list, std::vector<double>{9.0});
             EXPECT_EQ(g.bias, (std::array<double, 2>{-1.0, -2.0}));
             EXPECT_EQ(g.biasCount, 0);
             EXPECT_EQ(g.ints, (std::array<int, 3>{5, 5, 5}));
             EXPECT_FALSE(g.flag);
         }},
        {"", "ERROR: Variable 'real' is not initialized!\n", nullptr},
        {"real = 1 integer = 2.9", "", [](const Items& g) { EXPECT_EQ(g.integer, 2); }},
        {"real = 1 integer = -2.9", "", [](const Items& g) { EXPECT_EQ(g.integer, -2); }},
        {"real = 1 integer = 2147483647", "",
         [](const Items& g) { EXPECT_EQ(g.integer, std::numeric_limits<int>::max()); }},
        {"real = 1 integer = 3e9",
         "ERROR: Value 3000000000 of symbol 'integer' is not an integer in the range -2147483648 to "
         "2147483647!\n",
         nullptr},
        {"real = 1 integer = -2147483649", "is not an integer in the range", nullptr},
        {"real = 1 bias = [0.2, 7]", "",
         [](const Items& g) {
             EXPECT_EQ(g.bias, (std::array<double, 2>{0.2, 7.0}));
             EXPECT_EQ(g.biasCount, 2);
         }},
        {"real = 1 bias = [0.2, 7, 1]",
         "ERROR: Size mismatch, can't store symbol 'bias' in given Vector<double,2> variable!\n", nullptr},
        {"real = 1 ints = [1, 2, 3, 4]",
         "ERROR: Size mismatch, can't store symbol 'ints' in given Vector<int3> variable!\n", nullptr},
        {"real = 1 ints = [1.9, -1.9]", "",
         [](const Items& g) {
             EXPECT_EQ(g.ints, (std::array<int, 3>{1, -1, 5}));
             EXPECT_EQ(g.intsCount, 2);
         }},
        {"real = 1 six = [1, 2, 3, 4, 5, 6]", "",
         [](const Items& g) {
             EXPECT_EQ(g.six, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
         }},
        {"real = 1 list = [1, 2, 3]", "",
         [](const Items& g) {
             EXPECT_EQ(g.list, (std::vector<double>{2, 4, 6}));
         }},
        {"real = 1 list = 4", "ERROR: Symbol 'list' is not a list!\n", nullptr},
        {"real = \"x\"", "ERROR: Symbol 'real' is not a numerical value!\n", nullptr},
        {"real = 1 integer = \"x\"", "ERROR: Symbol 'integer' is not a numerical value!\n", nullptr},
        {"real = 1 text = 4", "ERROR: Symbol 'text' is not a string!\n", nullptr},
        {"real = 1 flag = 1", "ERROR: Symbol 'flag' is not a string!\n", nullptr},
        {"real = 1 flag = yes", "", [](const Items& g) { EXPECT_TRUE(g.flag); }},
        {"real = 1 flag = Yes", "ERROR: No value assigned to key 'Yes'!\n", nullptr},
        {"real = 1 model = arora", "", [](const Items& g) { EXPECT_EQ(g.model, 4); }},
        {"real = 1 model = Arora", "ERROR: No value assigned to key 'Arora'!\n", nullptr},
        {"real = 1 sign = negative", "", [](const Items& g) { EXPECT_EQ(g.sign, -1.0); }},
        {"real = 1 tol = 3", "",
         [](const Items& g) {
             EXPECT_DOUBLE_EQ(g.tol1, 3.0);
             EXPECT_DOUBLE_EQ(g.tol2, 30.0);
             EXPECT_DOUBLE_EQ(g.tol3, 300.0);
         }},
    };
    for (const auto& c : cases) {
        const Bound b = bind(c.body);
        if (*c.message) {
            EXPECT_TRUE(b.stopped) << c.body;
            EXPECT_NE(b.text.find(c.message), std::string::npos) << c.body << "\n" << b.text;
        } else {
            EXPECT_FALSE(b.stopped) << c.body << "\n" << b.text;
            if (!b.stopped) c.check(*b.items);
        }
    }
}

// Values the parser does not write itself: a one-element list, as the validator leaves a single value for a
// vector, and a key that occurs twice in one group.
TEST(Binding, OneValueVectorAndRepeatedKey) {
    auto tree = parsed("g { real = 1 }");
    semquill::Symbol one = semquill::Symbol::makeList("bias");
    one.appendNumber(0.2);
    tree->findGroup("g")->symbols().push_back(one);
    tree->findGroup("g")->symbols().push_back(semquill::Symbol::makeNumber(2, "real"));
    Items items;
    auto r = run_stopping([&] { items.link(*tree->findGroup("g")); });
    items.release();
    ASSERT_FALSE(r.stopped) << r.text;
    EXPECT_EQ(items.bias, (std::array<double, 2>{0.2, -2.0}));
    EXPECT_EQ(items.biasCount, 1);
    EXPECT_DOUBLE_EQ(items.real, 20.0);
}

TEST(Binding, KeywordTextsAndUnknownValues) {
    using semquill::KeywordTable;
    using semquill::toText;
    EXPECT_EQ(toText(KeywordTable::BoundaryAssignment, 3), "periodic");
    EXPECT_EQ(toText(KeywordTable::ValenceAssignment, 0), "IV_IV");
    EXPECT_EQ(toText(KeywordTable::MobilityModel, 0), "none");
    EXPECT_EQ(toText(KeywordTable::MobilityModel, 8), "Minimos");
    const struct {
        KeywordTable table;
        int value;
        const char* message;
    } unknown[] = {
        {KeywordTable::BoundaryAssignment, 0, "\nERROR: Unknown BoundaryAssignment type!\n"},
        {KeywordTable::ValenceAssignment, 4, "\nERROR: Unknown ValenceAssignment type!\n"},
        {KeywordTable::MobilityModel, 3, "\nERROR: Unknown mobility model!\n"},
    };
    for (const auto& u : unknown) {
        auto r = run_stopping([&] { toText(u.table, u.value); });
        EXPECT_EQ(r.text, u.message);
        EXPECT_EQ(r.code, -1);
    }
}

TEST(Binding, RepeatedNamesIgnoringLetterCase) {
    const struct {
        std::vector<const char*> names;
        bool ignoreCase;
        int first; // -1: none repeats
    } cases[] = {
        {{"a", "b", "c"}, true, -1},
        {{"Dev", "lead", "dev"}, true, 0},
        {{"Dev", "lead", "dev"}, false, -1},
        {{"x", "Lead", "y", "LEAD", "x"}, true, 0},
        {{"p", "Lead", "y", "LEAD", "lead"}, true, 1},
        {{}, true, -1},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<NamedGroup>> list;
        std::string text = "top { ";
        for (const char* name : c.names)
            text += std::string("n { name = ") + name + " } ";
        auto tree = parsed(text + "}");
        Group top;
        top.addGroupList<NamedGroup>("n", list);
        top.link(*tree->findGroup("top"));
        const auto found = semquill::findDuplicateName(list.begin(), list.end(), c.ignoreCase);
        EXPECT_EQ(found == list.end() ? -1 : static_cast<int>(found - list.begin()), c.first) << text;
        top.release();
    }
}
