// The block walk of the section readers, on the input file and on the
// material database alike: stepping, every value kind, the line it names,
// missing blocks, counting and the yes/no spellings.
#include "database_fixture.hpp"

#include "input_parser/block_entries.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using sq3::block_entries::entries;
using sq3::block_entries::source;

// The same definitions serve both files: $kw with the separating specifier sep.
const std::string definitions = "$kw optional\n"
                                "sep integer required\n"
                                "r real optional\n"
                                "d double optional\n"
                                "t character optional\n"
                                "l logical optional\n"
                                "ints integer_array optional\n"
                                "reals real_array optional\n"
                                "doubles double_array optional\n"
                                "$end_kw optional\n";

// Three entries: the first gives every kind, the second only sep, the third
// sep and a double (line 7). The database's separators count from 11.
const std::string block = "$kw\n"                                           // 1
                          " sep = 1 r = 2.5 d = -3d0 t = text l = .TRUE.\n" // 2
                          " ints = 4 5 reals = 6.0 doubles = 7d0 8d0\n"     // 3
                          " sep = 2\n"                                      // 4
                          "\n"                                              // 5
                          " sep = 3\n"                                      // 6
                          " d = 9d0\n"                                      // 7
                          "$end_kw\n";                                      // 8

// The base class supplies parse and read_db for the two files; read_both fills them with entries
// that differ only in the separators. A test can therefore run one loop over both sources with the
// same expectations, and a walk that reads from the wrong file shows up by its separator.
class BlockEntriesTest : public DatabaseTest {
  protected:
    // Both files hold `block`, the database with its own separators.
    void read_both() {
        // The definitions have to be on disk before the input is parsed, as they tell the reader
        // which specifiers exist and what kind each one has.
        write("keywords.in", definitions);
        parse(block);
        std::string database = block;
        // sep + 6 skips "sep = " and leaves the digit with the character after it. Putting "sep =
        // 1" in front turns 1, 2, 3 into 11, 12, 13 and keeps the blank or line break, so no line
        // number moves.
        for (const char* sep : {"sep = 1 ", "sep = 2\n", "sep = 3\n"})
            database = replaced(database, sep, std::string("sep = 1") + (sep + 6));
        // The database's definitions also need the block that names its file, ahead of the shared
        // ones.
        read_db("$default-database-file optional\ntest.db character optional\n"
                "$end_default-database-file optional\n" +
                    definitions,
                database);
    }
};

} // namespace

TEST_F(BlockEntriesTest, EveryKindFromBothFiles) {
    read_both();
    for (source from : {source::input_file, source::database}) {
        SCOPED_TRACE(from == source::input_file ? "input file" : "database");
        // Added to 1, 2, 3 this gives the separators expected from each source.
        const int base = from == source::input_file ? 0 : 10;
        entries e("$kw", from);
        struct seen {
            int sep = 0;
            bool all = false; // every kind given
            double d = 0.0;
            int line = 0;
        };
        std::vector<seen> walk;
        // next moves to the following entry, and get then reads values of that entry alone. A
        // value missing from it must not be taken from a neighbour.
        while (e.next()) {
            seen s;
            int sep = 0;
            float r = 0.0f;
            double d = 0.0;
            // A non-empty start value shows that a missing text is cleared and not merely left as
            // it was.
            std::string t = "old";
            bool l = false;
            const std::vector<int>* ints = nullptr;
            const std::vector<float>* reals = nullptr;
            const std::vector<double>* doubles = nullptr;
            EXPECT_TRUE(e.get("sep", sep));
            const bool given[] = {e.get("r", r),
                                  e.get("d", d),
                                  e.get("t", t),
                                  e.get("l", l),
                                  e.get("ints", ints),
                                  e.get("reals", reals),
                                  e.get("doubles", doubles)};
            s.sep = sep;
            s.all = std::all_of(std::begin(given), std::end(given), [](bool g) { return g; });
            s.d = d;
            // Has to be read before any further get, which could move it.
            s.line = e.line();
            if (sep == base + 1) {
                EXPECT_EQ(r, 2.5f);
                EXPECT_EQ(t, "text");
                EXPECT_TRUE(l);
                EXPECT_EQ(*ints, (std::vector<int>{4, 5}));
                EXPECT_EQ(*reals, (std::vector<float>{6.0f}));
                EXPECT_EQ(*doubles, (std::vector<double>{7.0, 8.0}));
            } else {
                // Nothing given: the text is cleared, the arrays point nowhere.
                EXPECT_EQ(t, "");
                EXPECT_EQ(ints, nullptr);
                EXPECT_EQ(doubles, nullptr);
            }
            walk.push_back(s);
        }
        // The final call of next, which returned false, does not count as an entry.
        EXPECT_EQ(e.walked(), 3);
        EXPECT_TRUE(e.found());
        // A finished walk stays finished; asking again does not start it over.
        EXPECT_FALSE(e.next());
        ASSERT_EQ(walk.size(), 3u);
        EXPECT_EQ((std::vector<int>{walk[0].sep, walk[1].sep, walk[2].sep}),
                  (std::vector<int>{base + 1, base + 2, base + 3}));
        EXPECT_TRUE(walk[0].all);
        EXPECT_FALSE(walk[1].all);
        EXPECT_EQ(walk[0].d, -3.0);
        EXPECT_EQ(walk[2].d, 9.0);
        // The line of the last value found: values the entry lacks, arrays
        // among them, leave it at the separator's line.
        EXPECT_EQ((std::vector<int>{walk[0].line, walk[1].line, walk[2].line}), (std::vector<int>{3, 4, 7}));
        // After the walk, further values of the last entry can be fetched.
        int sep = 0;
        // Reaching the end leaves the walk on its last entry, so this still reads separator 3 or
        // 13.
        EXPECT_TRUE(e.get("sep", sep));
        EXPECT_EQ(sep, base + 3);
        EXPECT_EQ(e.specifier(), "sep");
    }
}

TEST_F(BlockEntriesTest, WalksOfTheTwoFilesInterleave) {
    read_both();
    // Two walks are open at once, each with its own position. Stepping or reading one must not
    // disturb the other.
    entries in("$kw"), db("$kw", source::database);
    std::vector<int> pairs;
    while (in.next() && db.next()) {
        int a = 0, b = 0;
        in.get("sep", a);
        db.get("sep", b);
        double d = 0.0;
        in.get("d", d); // the input walk still stands on its entry
        // Packs both separators into one number: entry 2 of the input and 12 of the database give
        // 212. A walk that slipped by one entry would change the sum.
        pairs.push_back(100 * a + b);
    }
    EXPECT_EQ(pairs, (std::vector<int>{111, 212, 313}));
}

TEST_F(BlockEntriesTest, MissingBlock) {
    read_both();
    for (source from : {source::input_file, source::database}) {
        entries e("$nothing", from);
        int v = 7;
        // A missing block still yields one pass in which no value is found, so a reader's loop
        // body runs once and can apply its defaults. Use found() to tell this from a real entry.
        ASSERT_TRUE(e.next());
        EXPECT_FALSE(e.get("sep", v));
        // A number that is not given keeps the caller's value, so a default can be set before the
        // call.
        EXPECT_EQ(v, 7);
        EXPECT_FALSE(e.found());
        EXPECT_EQ(e.line(), -1);
        EXPECT_FALSE(e.next());
        EXPECT_EQ(e.walked(), 1);
    }

    // A block the device needs ends the run naming the input file.
    const auto r =
        test_support::run_captured([] { sq3::block_entries::require_keyword<int>("$nothing", "sep"); });
    EXPECT_TRUE(r.stopped());
    EXPECT_EQ(r.out, " Couldn`t find keyword = $nothing\n"
                     " The device needs this keyword, but it\n"
                     " doesn`t show up in your input file = test.in !\n"
                     "\n");
    // The block exists, so the same call has to return normally.
    EXPECT_FALSE(
        test_support::run_captured([] { sq3::block_entries::require_keyword<int>("$kw", "sep"); }).stopped());
}

TEST_F(BlockEntriesTest, CountingTheEntriesThatGiveAValue) {
    read_both();
    struct count_case {
        const char* keyword;
        const char* specifier;
        int count;
        double value; // of the last entry giving it; 0 when none does
        int line;
    };
    const count_case cases[] = {
        {"$kw", "d", 2, 9.0, 7},     {"$kw", "r", 1, 2.5, 2},       {"$kw", "doubles", 1, 8.0, 3},
        {"$kw", "reals", 1, 6.0, 3}, {"$nothing", "d", 0, 0.0, -1},
    };
    for (source from : {source::input_file, source::database}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.specifier);
            // Starts at 0 so that the -1 expected for the missing block must have been written by
            // count_given.
            int line = 0;
            int count = 0;
            double value = 0.0;
            // The type of the variable passed in selects the kind of value to fetch, so each kind
            // needs its own branch. For arrays the last element stands for the value.
            if (c.specifier == std::string("doubles")) {
                const std::vector<double>* v = nullptr;
                count = sq3::block_entries::count_given(c.keyword, from, c.specifier, v, line);
                // The pointer stays null when no entry gives the list, so it is tested before
                // back() is called.
                value = v ? v->back() : 0.0;
            } else if (c.specifier == std::string("reals")) {
                const std::vector<float>* v = nullptr;
                count = sq3::block_entries::count_given(c.keyword, from, c.specifier, v, line);
                value = v ? v->back() : 0.0;
            } else if (c.specifier == std::string("r")) {
                float v = 0.0f;
                count = sq3::block_entries::count_given(c.keyword, from, c.specifier, v, line);
                value = v;
            } else {
                count = sq3::block_entries::count_given(c.keyword, from, c.specifier, value, line);
            }
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST(YesNo, TheAcceptedSpellings) {
    // Only all lower case, a capital first letter and all upper case are accepted. Blanks are not
    // trimmed, and logical spellings such as .TRUE. do not count. The empty optional keeps "not
    // recognised" apart from "no".
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {{"yes", true}, {"Yes", true}, {"YES", true},  {"no", false}, {"No", false},
                 {"NO", false}, {"yEs", {}},   {"y", {}},      {"yes ", {}},  {"", {}},
                 {"nO", {}},    {"true", {}},  {".TRUE.", {}}, {"1", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(sq3::block_entries::yes_no(c.text), c.value) << c.text;
}

// A list specifier assigned without a value is a list without values, in
// both files; values on the following lines still belong to it. A single
// value assigned without a value stays missing.
TEST_F(BlockEntriesTest, AListAssignedWithoutValuesIsEmpty) {
    // In the first entry the next specifier follows ints directly, so the list is empty. In the
    // second, 7 8 on the next line still belong to ints, while doubles is ended by r on the same
    // line.
    const std::string text = "$kw\n"                // 1
                             " sep = 1 ints =\n"    // 2
                             " d =\n"               // 3
                             " sep = 2 ints =\n"    // 4
                             "   7 8\n"             // 5
                             " doubles = r = 1.0\n" // 6
                             "$end_kw\n";
    write("keywords.in", definitions);
    parse(text);
    read_db(
        "$default-database-file optional\ntest.db character optional\n$end_default-database-file optional\n" +
            definitions,
        text);
    for (source from : {source::input_file, source::database}) {
        SCOPED_TRACE(from == source::input_file ? "input file" : "database");
        entries e("$kw", from);
        ASSERT_TRUE(e.next());
        const std::vector<int>* ints = nullptr;
        const std::vector<double>* doubles = nullptr;
        double d = -1.0;
        ASSERT_TRUE(e.get("ints", ints));
        // get returned true and set the pointer, so an empty list counts as given. It also sets
        // the line, here 2.
        EXPECT_TRUE(ints->empty());
        EXPECT_EQ(e.line(), 2);
        // A single value has no empty form, so the bare assignment reads as not given.
        EXPECT_FALSE(e.get("d", d));
        // This entry never mentions doubles, which gives false, whereas the bare assignment in the
        // second entry gives true and an empty list.
        EXPECT_FALSE(e.get("doubles", doubles));
        ASSERT_TRUE(e.next());
        ASSERT_TRUE(e.get("ints", ints));
        EXPECT_EQ(*ints, (std::vector<int>{7, 8}));
        ASSERT_TRUE(e.get("doubles", doubles));
        EXPECT_TRUE(doubles->empty());
    }
}
