// The file of the grid-position table: header forms with and without a
// sweep, appended steps, and more names than the 20 fields. The values of a
// real run are checked end to end (e2e_quantum).
#include "profiles/grid_point_properties.hpp"

#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ro = sq3::out_routines3d;
using profile_test::numbers_of;

namespace {

class GridPointTableTest : public FieldFilesTest {
  protected:
    static std::vector<std::string> names_of(int n) {
        std::vector<std::string> v{"sweep_variable"};
        for (int i = 2; i < n; ++i)
            v.push_back("E_c" + std::to_string(i) + "[eV]");
        v.emplace_back("octant[]");
        return v;
    }
    static std::string field(const std::string& name) {
        return "  " + name + std::string(19 - name.size(), ' ');
    }
};

} // namespace

TEST_F(GridPointTableTest, HeaderFormsAndAppendedSteps) {
    struct row {
        int names;
        std::vector<std::optional<int>> steps;
        std::size_t header_fields, lines;
    };
    const row rows[] = {
        {14, {0, 1, 2}, 20, 4},                    // step 0: all 20 fields, blank ones included
        {14, {std::nullopt, std::nullopt}, 14, 2}, // no sweep: rewritten, used names only
        {21, {0, 1}, 21, 3},                       // more names than fields widen the table
        {14, {0, 3, 0}, 20, 2},                    // a new step 0 starts anew
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.names);
        const auto names = names_of(c.names);
        std::vector<double> values(static_cast<std::size_t>(c.names));
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = -1.5 + 0.25 * static_cast<double>(k);
        for (const auto& s : c.steps)
            ASSERT_FALSE(run([&] { ro::grid_point_line("table.dat", names, values, s); }).stopped());
        const auto l = lines("table.dat");
        ASSERT_EQ(l.size(), c.lines);
        std::string header;
        for (std::size_t k = 0; k < c.header_fields; ++k)
            header += field(k < names.size() ? names[k] : std::string());
        EXPECT_EQ(l[0], header);
        for (std::size_t k = 1; k < l.size(); ++k) {
            EXPECT_EQ(l[k].size(), values.size() * 21);
            const auto v = numbers_of(l[k]);
            ASSERT_EQ(v.size(), values.size());
            for (std::size_t m = 0; m < v.size(); ++m)
                EXPECT_NEAR(v[m], values[m], 1e-12);
        }
    }
    EXPECT_EQ(lines("table.dat")[1].substr(0, 21), "    -1.500000000E+000");
}
