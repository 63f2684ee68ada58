// The parameter tables of the ten transport models: their sizes, the name
// rules, the positive parameters, the folding of the mobility-model names
// onto their families, and that the shipped keyword definitions of the
// input and the database know every name.
#include "input_parser/current_cluster/transport_parameter_tables.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <set>

namespace pt = sq3::transport_parameter_tables;
using pt::transport_table;

namespace {

// The specifier names of a keyword's block in a keyword-definition file.
std::set<std::string> defined(const std::string& file, const std::string& keyword) {
    // Returns the first word of every line between the keyword and its end keyword, leaving out
    // blank lines, comments and keyword lines.
    const std::string all = test_support::shipped_data_file(file);
    // The line break in front ties the match to the start of a line, and the blank behind keeps a
    // keyword from matching a longer one that begins with it.
    const auto begin = all.find("\n" + keyword + " ");
    const auto end = all.find("\n$end_" + keyword.substr(1) + " ", begin);
    EXPECT_NE(begin, std::string::npos) << file << " " << keyword;
    std::set<std::string> names;
    // If the keyword is absent both positions are npos, so this takes zero characters from the
    // start and the set stays empty: the test fails by its comparison and does not throw.
    for (const auto& l : test_support::lines(all.substr(begin + 1, end - begin)))
        if (!l.empty() && l[0] != '$' && l[0] != '!') names.insert(l.substr(0, l.find(' ')));
    return names;
}

// The last test walks this list, so a table left out of it is not checked against the keyword
// files.
const transport_table all_tables[] = {
    transport_table::srh,     transport_table::auger,  transport_table::direct,   transport_table::simba,
    transport_table::lom,     transport_table::dar,    transport_table::constant, transport_table::arora,
    transport_table::masetti, transport_table::minimos};

} // namespace

TEST(TransportTables, SizesNamesAndPositiveParameters) {
    struct table_case {
        transport_table t;
        const char* keyword;
        int rows;
        std::vector<int> positive; // positions whose binary value must be positive
    };
    // The positions count from 1. In the tables with both carriers the positive parameters come in
    // pairs half a table apart: Arora has 16 rows, so 5 for the electrons goes with 5 + 8 = 13 for
    // the holes.
    const table_case cases[] = {
        {transport_table::srh, "$SRH-recombination", 4, {1, 2, 3, 4}},
        {transport_table::auger, "$Auger-recombination", 2, {}},
        {transport_table::direct, "$direct-recombination", 1, {}},
        {transport_table::simba,
         "$mobility-model-simba",
         28,
         {1, 2, 6, 7, 9, 11, 13, 14, 15, 16, 20, 21, 23, 25, 27, 28}},
        {transport_table::lom, "$mobility-model-lom", 38, {}},
        {transport_table::dar, "$mobility-model-dar", 70, {}},
        {transport_table::constant, "$mobility-model-constant", 4, {}},
        {transport_table::arora, "$mobility-model-arora", 16, {5, 13}},
        {transport_table::masetti, "$mobility-model-masetti", 20, {7, 17}},
        {transport_table::minimos, "$mobility-model-minimos", 18, {6, 15}},
    };
    std::size_t longest = 0;
    for (const auto& c : cases) {
        const pt::parameter_table& t = pt::table(c.t);
        EXPECT_EQ(t.keyword, c.keyword);
        // The loops below index by the number of rows, so a wrong number has to end the test here.
        ASSERT_EQ(t.rows(), c.rows) << c.keyword;
        std::vector<int> positive;
        for (int r = 1; r <= t.rows(); ++r) {
            // Rows count from 1 but the control vector from 0, hence the shift. A control of 1
            // marks a parameter that must be positive.
            if (t.control[static_cast<std::size_t>(r - 1)] == 1) positive.push_back(r);
            longest = std::max(longest, t.name(r, true).size());
        }
        EXPECT_EQ(positive, c.positive) << c.keyword;
        // The table with one row has no carrier halves; its two names are checked after the loop.
        if (c.rows == 1) continue;
        // Hole rows repeat the electron rows with "p-"; the bowing name has
        // "bow-" after the carrier.
        for (int r = 1; r <= c.rows / 2; ++r) {
            const std::string& el = t.name(r, false);
            // The prefix must be right before it is cut off: "n-mu-min" leaves "mu-min", from
            // which "p-mu-min" and "n-bow-mu-min" are built.
            ASSERT_EQ(el.substr(0, 2), "n-") << el;
            EXPECT_EQ(t.name(r + c.rows / 2, false), "p-" + el.substr(2));
            EXPECT_EQ(t.name(r, true), "n-bow-" + el.substr(2));
            EXPECT_EQ(t.name(r + c.rows / 2, true), "p-bow-" + el.substr(2));
        }
    }
    EXPECT_EQ(longest, 24u); // "n-bow-gamma-lattice-temp"
    const auto& direct = pt::table(transport_table::direct);
    EXPECT_EQ(direct.name(1, false), "C-opt");
    EXPECT_EQ(direct.name(1, true), "bow-C-opt");
    // Positions by name: the same name in two tables is two parameters.
    EXPECT_EQ(pt::position(pt::table(transport_table::arora), "n-mu-min"), 1);
    EXPECT_EQ(pt::position(pt::table(transport_table::simba), "n-mu-min"), 3);
    EXPECT_EQ(pt::position(pt::table(transport_table::srh), "p-tau"), 4);
    // The lookup knows the plain names only. A bowing name gives 0, which cannot be a row because
    // rows start at 1.
    EXPECT_EQ(pt::position(pt::table(transport_table::srh), "n-bow-tau"), 0);
}

TEST(TransportTables, MobilityModelNamesFoldOntoTheirFamilies) {
    struct fold_case {
        const char* name;
        const char* family; // nullptr: no family
    };
    // The simba names fold by their ending: a bare name, a digit, or a digit with "e" is accepted,
    // and blanks at the end do not matter. "5e" still folds while "6" does not, a dash needs a
    // digit behind it, and upper case is not folded.
    const fold_case cases[] = {
        {"mobility-model-simba-0", "mobility-model-simba"},
        {"mobility-model-simba-5e", "mobility-model-simba"},
        {"mobility-model-simba", "mobility-model-simba"},
        {"mobility-model-simba-3e   ", "mobility-model-simba"},
        {"mobility-model-simba-6", nullptr},
        {"mobility-model-simba-0x", nullptr},
        {"mobility-model-simba-", nullptr},
        {"mobility-model-lom", "mobility-model-lom"},
        {"mobility-model-dar", "mobility-model-dar"},
        {"mobility-model-constant", "mobility-model-constant"},
        {"mobility-model-arora", "mobility-model-arora"},
        {"mobility-model-masetti", "mobility-model-masetti"},
        {"mobility-model-minimos", "mobility-model-minimos"},
        {"Mobility-model-arora", nullptr},
    };
    for (const auto& c : cases) {
        const pt::mobility_family* f = pt::family_of(c.name);
        if (!c.family) {
            EXPECT_EQ(f, nullptr) << c.name;
            // Nothing is left to check without a family, and the lines below would follow a null
            // pointer.
            continue;
        }
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->name, c.family) << c.name;
        // The family leads to its parameter table, whose keyword must be the family name with "$"
        // in front.
        EXPECT_EQ(pt::table(f->parameters).keyword, "$" + std::string(c.family));
    }
}

TEST(TransportTables, TheKeywordDefinitionsKnowEveryName) {
    for (transport_table t : all_tables) {
        const pt::parameter_table& table = pt::table(t);
        const std::string keyword(table.keyword);
        for (const char* file : {"keywords.in", "db_keys.in"}) {
            const std::set<std::string> names = defined(file, keyword);
            // These names stand in the keyword definitions but not in the tables; the count is
            // defined for the database only.
            std::set<std::string> wanted = {"material-name"};
            if (std::string(file) == "db_keys.in") wanted.insert("number-of-parameters");
            for (int r = 1; r <= table.rows(); ++r) {
                wanted.insert(table.name(r, false));
                wanted.insert(table.name(r, true));
            }
            // Equality works both ways: a name that only the table has fails, and so does one that
            // only the definitions have. For the direct kind in "keywords.in" the set is
            // material-name, C-opt and bow-C-opt.
            EXPECT_EQ(names, wanted) << file << " " << keyword;
        }
    }
}
