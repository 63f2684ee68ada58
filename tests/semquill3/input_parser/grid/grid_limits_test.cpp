// Grids too large to hold or to compute: the point count against the
// database limit before any plane is built, planes whose spacing formula
// overflows, and spacing warnings that repeat once per cell.
#include "sq3_geometry_fixture.hpp"

#include <algorithm>
#include <cmath>

namespace planes = sq3::mod_grid_planes;

namespace {

std::string grid(const std::string& body) {
    return "$grid-specification " + body + " $end_grid-specification\n";
}

const std::string xy_dimension =
    "$simulation-dimension dimension = 2 orientation = 1 1 0 $end_simulation-dimension\n";
const std::string xy_domain = "$domain-coordinates x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0 "
                              "pseudomorphic-on = GaAs $end_domain-coordinates\n";
const std::string xy_regions = "$regions region-number = 1 base-geometry = rectangle region-priority = 1"
                               " x-coordinates = 0d0 4d0 y-coordinates = 0d0 4d0 $end_regions\n";

long count_lines(const std::string& text, const std::string& line) {
    const auto all = lines_of(text);
    return std::count(all.begin(), all.end(), line);
}

} // namespace

// With a limit of 100 points. A count at the limit runs; one above it stops
// while the entries are read, before the summary and before any plane.
TEST_F(GeometryTest, PointCountIsCheckedAgainstTheLimitBeforeAnyPlane) {
    database = replaced(database, "maximum-number-of-grid-points     = 10000000",
                        "maximum-number-of-grid-points = 100");
    struct count_case {
        const char* what;
        bool two_dimensional;
        std::string grid;
        std::size_t points;             // geometry-grid points of a grid that is built (0: it stops)
        std::vector<std::string> lines; // printed lines expected when it stops
    };
    const std::string head = " Error get_grid_info: the grid has too many points.";
    const std::string place = " input file: test.in line no.            5";
    const std::string keyword = " keyword   = $grid-specification";
    const count_case cases[] = {
        {"at the limit",
         false,
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 48 50 x-grid-factors = 1d0 1d0"),
         100,
         {}},
        {"one above the limit",
         false,
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 49 50 x-grid-factors = 1d0 1d0"),
         0,
         {head, " The grid specification asks for at least                   101  points, more than",
          " maximum-number-of-grid-points =          100  of $program_restrictions in the data base.", place,
          keyword, " specifier = x-nodes =          50"}},
        // The line 4 of both entries is one plane, so it is counted once.
        {"a line shared by two entries",
         false,
         grid("x-grid-lines = 0d0 4d0 x-nodes = 48 x-grid-factors = 1d0\n"
              "x-grid-lines = 4d0 10d0 x-nodes = 50 x-grid-factors = 1d0"),
         100,
         {}},
        // 8 points along x times 13 along y.
        {"the product over two axes",
         true,
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 3 3 x-grid-factors = 1d0 1d0"
              " y-grid-lines = 0d0 4d0 10d0 y-nodes = 6 5 y-grid-factors = 1d0 1d0"),
         0,
         {head, " The grid specification asks for at least                   104  points, more than",
          " input file: test.in line no.            4", keyword, " specifier = y-nodes =           5"}},
    };
    for (const auto& c : cases) {
        reset_all();
        device dev;
        if (c.two_dimensional) {
            dev.dimension = xy_dimension;
            dev.domain = xy_domain;
            dev.regions = xy_regions;
        }
        dev.grid = c.grid;
        const outcome r = run(dev.text(), stage::grid);
        ASSERT_EQ(r.stopped, c.points == 0) << c.what << "\n" << r.out;
        if (!r.stopped) {
            std::size_t total = 1;
            for (const auto& p : planes::grid_planes)
                total *= p.coordinates.size();
            EXPECT_EQ(total, c.points) << c.what;
            continue;
        }
        EXPECT_FALSE(contains(r.out, "number of nodes to create")) << c.what << "\n" << r.out;
        EXPECT_TRUE(planes::grid_planes.empty()) << c.what;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": [" << l << "]\n" << r.out;
    }
}

// A warning about a spacing is printed in full at most three times per axis;
// the rest of that axis is counted in one line.
TEST_F(GeometryTest, RepeatedSpacingWarningsAreCountedPerAxis) {
    database = replaced(database, "minimum-grid-width                = 1.0d-3", "minimum-grid-width = 2.6d0");
    database = replaced(database, "maximum-grid-width                = 1.0d4", "maximum-grid-width = 1d0");
    device dev;
    dev.dimension = xy_dimension;
    dev.domain = xy_domain;
    dev.regions = xy_regions;
    // x: 20 cells of 0.5, so 19 spacings of 0.5; y: centres 1, 3, 5.5 and 8.5.
    dev.grid = grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 7 11 x-grid-factors = 1d0 1d0"
                    " y-grid-lines = 0d0 4d0 10d0 y-nodes = 1 1 y-grid-factors = 1d0 1d0");
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    ASSERT_EQ(planes::grid_planes[0].coordinates.size(), 20u);

    // Below the minimum: 19 along x (3 shown), 2 along y (both shown).
    EXPECT_EQ(count_lines(r.out, " Grid spacing is smaller than minimum grid width defined as "), 5) << r.out;
    EXPECT_EQ(count_lines(r.out, " coordinate axis no.            1"), 3) << r.out;
    EXPECT_TRUE(has_line(r.out, " Further grid spacings smaller than the minimum grid width along axis no.  "
                                "          1 , not shown:                    16"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "minimum grid width along axis no.            2")) << r.out;
    // Above the maximum: the 3 spacings along y, all shown.
    EXPECT_EQ(count_lines(r.out, " Grid spacing is bigger than maximum grid width defined as  "), 3) << r.out;
    EXPECT_FALSE(contains(r.out, "Further grid spacings bigger")) << r.out;
}

// A coordinate too large for the sums and differences of the grid, or a
// factor whose power over the nodes of an interval overflows, stops the run
// naming the entry; a power that is large but finite, or one that underflows,
// gives finite planes.
TEST_F(GeometryTest, GridValuesThatCannotBeComputed) {
    struct value_case {
        const char* what;
        std::string grid;
        bool stops;
        std::vector<std::string> lines;
    };
    const std::string place = " input file: test.in line no.            5";
    const std::string keyword = " keyword   = $grid-specification";
    const std::string interval =
        " Error get_grid_info: the planes of an interval cannot be computed in double precision.";
    const value_case cases[] = {
        {"grid lines too large",
         grid("x-grid-lines = -1d308 4d0 1d308 x-nodes = 0 0 x-grid-factors = 1d0 1d0"),
         true,
         {" Error get_grid_info: a coordinate is too large to be used.", place, keyword,
          " specifier = x-grid-lines = -1.0000000000000000E+308  4.0000000000000000  "
          "1.0000000000000000E+308"}},
        {"factor 100 over 200 nodes",
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 200 0 x-grid-factors = 1d2 1d0"),
         true,
         {interval, place, keyword, " specifier = x-grid-factors =  100.00000000000000",
          " specifier = x-nodes =         200",
          " interval from   0.0000000000000000  to   4.0000000000000000"}},
        {"factor 1.01 over 100000 nodes",
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 3 100000 x-grid-factors = 1d0 1.01d0"),
         true,
         {interval, " specifier = x-nodes =      100000"}},
        {"factor 100 over 150 nodes",
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 150 0 x-grid-factors = 1d2 1d0"),
         false,
         {}},
        {"factor 0.01 over 200 nodes",
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 200 0 x-grid-factors = 1d-2 1d0"),
         false,
         {}},
    };
    for (const auto& c : cases) {
        reset_all();
        device dev;
        dev.grid = c.grid;
        const outcome r = run(dev.text(), stage::grid);
        ASSERT_EQ(r.stopped, c.stops) << c.what << "\n" << r.out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": [" << l << "]\n" << r.out;
        if (c.stops) {
            EXPECT_FALSE(contains(r.out, "number of nodes to create")) << c.what;
            continue;
        }
        const auto& centres = planes::grid_planes[0].coordinates;
        EXPECT_TRUE(std::all_of(centres.begin(), centres.end(), [](double x) { return std::isfinite(x); }))
            << c.what;
        EXPECT_TRUE(std::is_sorted(centres.begin(), centres.end())) << c.what;
        EXPECT_EQ(centres.back(), 7.0) << c.what; // the one cell from 4 to 10
    }
}
