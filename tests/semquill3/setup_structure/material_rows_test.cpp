// The table of material values per group of points alike against the rule
// it replaces: every point in turn computes its own row unless the first
// point of its group computed one without printing, which it then shares.
// The rows, the band counts, the computations made and their order must be
// the same, also once some rows print.
#include "common/output.hpp"
#include "setup_structure/material_rows.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace mdb = sq3::material_data_block_two;

namespace {

constexpr int nb = 3;

// The row of point m as computed: distinct per point, so a row shared by
// the wrong point shows.
void compute_row(int m, int& n, std::span<double> row, const std::set<int>& printing,
                 std::vector<int>& calls) {
    calls.push_back(m);
    n = 1 + m % nb;
    for (int b = 1; b <= nb; ++b)
        sq3::at1(row, b) = b <= n ? 10.0 * m + b : 0.0;
    if (printing.count(m) != 0) sq3::out::line("point " + std::to_string(m));
}

struct reference_rows {
    std::vector<std::vector<double>> rows;
    std::vector<int> counts, calls;
};

reference_rows by_point(const mdb::material_groups& groups, const std::set<int>& printing) {
    const int points = static_cast<int>(groups.group_of.size());
    reference_rows r;
    r.rows.assign(static_cast<std::size_t>(points), std::vector<double>(nb, 0.0));
    r.counts.assign(static_cast<std::size_t>(points), 0);
    std::vector<char> reused(static_cast<std::size_t>(points), 0);
    for (int m = 1; m <= points; ++m) {
        const int f = sq3::at1(groups.first, sq3::at1(groups.group_of, m));
        if (f != m && sq3::at1(reused, f)) {
            sq3::at1(r.rows, m) = sq3::at1(r.rows, f);
            sq3::at1(r.counts, m) = sq3::at1(r.counts, f);
            continue;
        }
        compute_row(m, sq3::at1(r.counts, m), sq3::at1(r.rows, m), printing, r.calls);
        sq3::at1(reused, m) = printing.count(m) == 0;
    }
    return r;
}

mdb::material_groups groups_of(const std::vector<int>& group_of) {
    mdb::material_groups g;
    g.group_of = group_of;
    for (int m = 1; m <= static_cast<int>(group_of.size()); ++m)
        if (sq3::at1(group_of, m) > static_cast<int>(g.first.size())) g.first.push_back(m);
    return g;
}

} // namespace

TEST(MaterialRows, GroupsShareTheRowOfTheirFirstPointUnlessItPrinted) {
    struct row_case {
        const char* name;
        std::vector<int> group_of;
        std::set<int> printing;
        bool by_group; // every row shared by its group
    };
    const std::vector<int> three_groups{1, 1, 2, 1, 2, 3, 3, 1, 2, 3};
    const std::vector<row_case> cases = {
        {"no row prints", three_groups, {}, true},
        {"the first group prints", three_groups, {1}, false},
        {"the second group prints, the third shares again", three_groups, {3}, false},
        {"the last group prints", three_groups, {6}, false},
        {"a member that computes prints too", three_groups, {3, 5}, false},
        {"one point", {1}, {1}, false},
    };
    for (const auto& c : cases) {
        const auto groups = groups_of(c.group_of);
        const auto want = by_point(groups, c.printing);
        std::vector<int> calls;
        mdb::point_table table;
        std::string printed;
        {
            sq3::out::capture cap;
            mdb::fill_table(table, groups, nb, [&](int m, int& n, std::span<double> row) {
                compute_row(m, n, row, c.printing, calls);
            });
            printed = cap.str();
        }
        EXPECT_EQ(calls, want.calls) << c.name;
        EXPECT_EQ(table.by_group(), c.by_group) << c.name;
        std::string want_printed;
        for (const int m : want.calls)
            if (c.printing.count(m) != 0) want_printed += "point " + std::to_string(m) + "\n";
        EXPECT_EQ(printed, want_printed) << c.name;
        for (int m = 1; m <= static_cast<int>(c.group_of.size()); ++m) {
            EXPECT_EQ(table.count(m), sq3::at1(want.counts, m)) << c.name << ", point " << m;
            const auto row = table.row(m);
            EXPECT_EQ(std::vector<double>(row.begin(), row.end()), sq3::at1(want.rows, m))
                << c.name << ", point " << m;
        }
    }
}
