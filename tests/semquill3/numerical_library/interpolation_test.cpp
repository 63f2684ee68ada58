/*
 * Checks multilinear interpolation of several values per node, on a table addressed by cell
 * indices and on a flat list of points addressed by coordinates. Both containers are allocated
 * first, then filled from the same two functions, so a mapped value can be compared with the
 * function itself at the requested position. The table tests pass the bracketing indices by hand,
 * while most of the point tests let the routine find the brackets. Bad sizes and indices must
 * throw after printing a message, which is captured and compared as text.
 */
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/datamap.hpp"
#include "numerical_library/integration/interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace dm = sq3::datamap;
using sq3::interpolation::mapvaluestogrid;
using sq3::interpolation::mapvaluestogridtable;

namespace {

using field = std::function<double(double, double, double)>;

// A data grid with coordinates xv, yv, zv and two values per node: f and g.
struct data_grid {
    std::vector<double> xv, yv, zv;
    dm::datamaptablem_type table;
    dm::datamapv_type points;
};

// Walks the nodes once and writes the same values to both containers. Table indices and the loops
// start at 1, while the coordinate vectors and the point list start at 0, hence the ix - 1 and the
// separate counter p.
data_grid make_grid(std::vector<double> xv, std::vector<double> yv, std::vector<double> zv, const field& f,
                    const field& g) {
    data_grid d{std::move(xv), std::move(yv), std::move(zv), {}, {}};
    // The sizes are read from d because the arguments were moved into it just above and no longer
    // hold the coordinates.
    const int nx = static_cast<int>(d.xv.size()), ny = static_cast<int>(d.yv.size()),
              nz = static_cast<int>(d.zv.size());
    dm::allocatedatamaptablem(nx, ny, nz, 2, d.table);
    dm::allocatedatamapv(nx * ny * nz, 2, d.points);
    int p = 0;
    // x runs fastest and z slowest. Tests below depend on this order: where several points match
    // the compared coordinates the later one wins, so the last z layer, or in one dimension the
    // last y row, supplies the corners.
    for (int iz = 1; iz <= nz; ++iz)
        for (int iy = 1; iy <= ny; ++iy)
            for (int ix = 1; ix <= nx; ++ix, ++p) {
                const double x = d.xv[ix - 1], y = d.yv[iy - 1], z = d.zv[iz - 1];
                // The cell has to refer to the table's own storage, since the two assignments
                // below are what fills the table.
                auto cell = d.table.valuev(ix, iy, iz);
                cell[0] = f(x, y, z);
                cell[1] = g(x, y, z);
                d.points[p] = {x, y, z, {cell[0], cell[1]}};
            }
    return d;
}

// Runs a call that must stop and returns what it printed. EXPECT_THROW swallows the exception and
// does not end the function when nothing is thrown, so the text is returned in both cases.
std::string stop_text(const std::function<void()>& call) {
    // The capture has to exist before the call and live until its text is read.
    sq3::out::capture cap;
    EXPECT_THROW(call(), sq3::stop_exception);
    return cap.str();
}

TEST(DataMap, AllocationsStartAtZero) {
    dm::datamapv_type points;
    dm::allocatedatamapv(3, 2, points);
    ASSERT_EQ(points.size(), 3u);
    for (const auto& p : points) {
        EXPECT_EQ(p.x + p.y + p.z, 0.0);
        EXPECT_EQ(p.valuev, (std::vector<double>{0.0, 0.0}));
    }
    dm::allocatedatamapv(0, 2, points);
    EXPECT_TRUE(points.empty());
    // A negative number of values is accepted and gives points without values.
    dm::allocatedatamapv(2, -1, points);
    EXPECT_TRUE(points[1].valuev.empty());
    dm::deallocatedatamapv(points);
    EXPECT_TRUE(points.empty());
    dm::deallocatedatamapv(points); // a second release is harmless

    dm::datamaptablem_type t;
    dm::allocatedatamaptablem(2, 3, 1, 4, t);
    EXPECT_EQ(t.nx() * t.ny() * t.nz(), 6);
    EXPECT_EQ(t.valuev(2, 3, 1).size(), 4u);
    EXPECT_EQ(t.valuev(2, 3, 1)[3], 0.0);
    dm::deallocatedatamaptablem(t);
    EXPECT_EQ(t.nvalues(), 0);
    // One extent of 0 leaves no node at all, so even (1, 1, 1) is outside.
    dm::allocatedatamaptablem(2, 0, 1, 4, t);
    EXPECT_FALSE(t.contains(1, 1, 1));
}

TEST(DataMap, TableTooLargeStops) {
    dm::datamaptablem_type t;
    // Four factors of 2^31 - 1 multiply to about 2^124, which does not fit in 64 bits; the size
    // must be rejected rather than wrap round to a small one.
    const int big = std::numeric_limits<int>::max();
    const std::string s = stop_text([&] { dm::allocatedatamaptablem(big, big, big, big, t); });
    EXPECT_EQ(s, " Error AllocateDataMapTableM: Allocation of DataMapTableM failed.\n");
}

TEST(MapValuesToGridTable, MultilinearIsExactForMultilinearData) {
    // The x * y * z term makes the result depend on all eight corners of the cell, so a swapped or
    // dropped corner shows up.
    const field f = [](double x, double y, double z) { return 1 + 2 * x - 3 * y + 0.5 * z + x * y * z; };
    const field g = [](double x, double y, double z) { return x * y - z; };
    data_grid d = make_grid({0.0, 1.0, 3.0}, {-1.0, 2.0}, {0.0, 0.5, 2.0}, f, g);
    std::vector<double> mapped(2);
    const double pos[3] = {1.7, 0.4, 1.2};
    // The index pairs are 1-based: x between nodes 2 and 3 (1.0 and 3.0), y between 1 and 2, z
    // between 2 and 3. For x = 1.7 the upper weight is 0.7 / 2 = 0.35.
    mapvaluestogridtable(3, pos, 2, 3, 1, 2, 2, 3, d.xv, d.yv, d.zv, d.table, 2, 0, mapped);
    EXPECT_NEAR(mapped[0], f(1.7, 0.4, 1.2), 1e-14);
    EXPECT_NEAR(mapped[1], g(1.7, 0.4, 1.2), 1e-14);

    // two dimensions read the z = 1 layer only; outside the cell it extrapolates linearly
    const double pos2[2] = {3.5, 2.5};
    // Here the upper x weight is (3.5 - 1) / 2 = 1.25 and the lower one -0.25; the expected value
    // is 1 + 7 - 7.5 = 0.5.
    mapvaluestogridtable(2, pos2, 2, 3, 1, 2, 1, 1, d.xv, d.yv, d.zv, d.table, 2, 0, mapped);
    EXPECT_NEAR(mapped[0], f(3.5, 2.5, 0.0), 1e-14);
}

TEST(MapValuesToGridTable, EqualBracketsAndOneDimension) {
    const field f = [](double x, double y, double) { return 10 * x + 100 * y; };
    // The last two x coordinates are distinct doubles about 1e-15 apart, for the near-equal case
    // below.
    data_grid d = make_grid({0.0, 1.0, 1.0 + 1e-15}, {0.0, 1.0}, {0.0}, f, f);
    std::vector<double> mapped(2, -1.0);
    // equal lower and upper index: weights 0.5 and 0.5, the node's value whatever the position
    const double on_plane[2] = {0.3, 7.0};
    mapvaluestogridtable(2, on_plane, 1, 2, 2, 2, 1, 1, d.xv, d.yv, d.zv, d.table, 1, 0, mapped);
    EXPECT_DOUBLE_EQ(mapped[0], 10 * 0.3 + 100);
    // coordinates closer than 1e-14 count as equal too
    const double pos[1] = {5.0};
    // Dividing by the spacing would give a weight near 4e15; equal weights give the mean of the
    // two nodes instead. The empty y and z vectors are accepted because one dimension does not
    // need them.
    mapvaluestogridtable(1, pos, 2, 3, 1, 1, 1, 1, d.xv, {}, {}, d.table, 2, 0, mapped);
    EXPECT_DOUBLE_EQ(mapped[0], 0.5 * (10.0 + 10.0 * (1.0 + 1e-15)));
    // one dimension reads only the cells (L,1,1) and (H,1,1): the y = 1 row
    mapvaluestogridtable(1, std::vector<double>{0.25}, 1, 2, 1, 1, 1, 1, d.xv, {}, {}, d.table, 1, 0, mapped);
    // Index 1 is the coordinate y = 0, so the 100 * y term drops out and 10 * 0.25 remains.
    EXPECT_DOUBLE_EQ(mapped[0], 2.5);
}

TEST(MapValuesToGridTable, DebugLinesAndNoValues) {
    const field f = [](double x, double, double) { return x; };
    data_grid d = make_grid({0.0, 2.0}, {0.0}, {0.0}, f, f);
    std::vector<double> mapped{7.0, 8.0, 9.0};
    sq3::out::capture cap;
    // With zero values requested the result stays untouched, yet the debug lines are still
    // printed.
    mapvaluestogridtable(1, std::vector<double>{0.5}, 1, 2, 1, 1, 1, 1, d.xv, {}, {}, d.table, 0, 3, mapped);
    EXPECT_EQ(mapped, (std::vector<double>{7.0, 8.0, 9.0}));
    // Only the first entry is written: 0.75 * 0 + 0.25 * 2 = 0.5. The entries past the requested
    // count keep their contents.
    mapvaluestogridtable(1, std::vector<double>{0.5}, 1, 2, 1, 1, 1, 1, d.xv, {}, {}, d.table, 1, 3, mapped);
    EXPECT_EQ(mapped, (std::vector<double>{0.5, 8.0, 9.0}));
    // the whole of mapped_valueV, in single precision
    EXPECT_EQ(cap.str(), " MapValuesToGridTable (x,y,z):   0.500000000\n"
                         " mapped_valueV:   7.00000000  8.00000000  9.00000000\n"
                         " MapValuesToGridTable (x,y,z):   0.500000000\n"
                         " mapped_valueV:   0.500000000  8.00000000  9.00000000\n");
}

TEST(MapValuesToGridTable, BadIndicesAndSizesStop) {
    const field f = [](double x, double, double) { return x; };
    data_grid d = make_grid({0.0, 1.0, 2.0}, {0.0, 1.0}, {0.0}, f, f);
    std::vector<double> mapped(2);
    const double pos[2] = {0.5, 0.5};
    struct bad {
        const char* what;
        std::function<void()> call;
        const char* first_line;
    };
    // The table has 3 x 2 x 1 nodes with two values each. The z case shows that the lower index is
    // checked even on an axis that is not interpolated.
    const bad cases[] = {
        {"x index past the table",
         [&] { mapvaluestogridtable(2, pos, 3, 4, 1, 2, 1, 1, d.xv, d.yv, d.zv, d.table, 1, 0, mapped); },
         " Error MapValuesToGridTable: Index outside the data table.\n"},
        {"y index 0",
         [&] { mapvaluestogridtable(2, pos, 1, 2, 0, 1, 1, 1, d.xv, d.yv, d.zv, d.table, 1, 0, mapped); },
         " Error MapValuesToGridTable: Index outside the data table.\n"},
        {"unused z lower index outside",
         [&] { mapvaluestogridtable(2, pos, 1, 2, 1, 2, 2, 2, d.xv, d.yv, d.zv, d.table, 1, 0, mapped); },
         " Error MapValuesToGridTable: Index outside the data table.\n"},
        {"coordinate vector too short",
         [&] {
             // Node 3 exists in the table, but the span is cut to two coordinates, so the index
             // has to be checked against the vector as well.
             mapvaluestogridtable(2, pos, 1, 3, 1, 2, 1, 1, std::span(d.xv).first(2), d.yv, d.zv, d.table, 1,
                                  0, mapped);
         },
         " Error MapValuesToGridTable: Index outside the data table.\n"},
        {"more values than a cell holds",
         [&] { mapvaluestogridtable(2, pos, 1, 2, 1, 2, 1, 1, d.xv, d.yv, d.zv, d.table, 3, 0, mapped); },
         " Error MapValuesToGridTable: nvalues exceeds the values of the data or the result.\n"},
        {"ndim 4",
         [&] { mapvaluestogridtable(4, pos, 1, 2, 1, 2, 1, 1, d.xv, d.yv, d.zv, d.table, 1, 0, mapped); },
         " Error MapValuesToGridTable: ndim must be 1, 2 or 3 and the position must have ndim "
         "coordinates.\n"},
    };
    for (const auto& c : cases) {
        const std::string s = stop_text(c.call);
        // Only the first line is compared. Without a newline, find returns npos, npos + 1 wraps to
        // 0 and the empty string fails the comparison.
        EXPECT_EQ(s.substr(0, s.find('\n') + 1), c.first_line) << c.what;
    }
}

TEST(MapValuesToGrid, SearchFindsTheEnclosingPoints) {
    const field f = [](double x, double y, double z) { return 2 + x - y + 4 * z + x * y * z; };
    const field g = [](double x, double y, double) { return x * y; };
    data_grid d = make_grid({0.0, 1.0, 3.0}, {-1.0, 2.0, 4.0}, {0.0, 0.5}, f, g);
    std::vector<double> mapped(2);
    const double pos[3] = {2.0, 3.0, 0.2};
    // The empty brackets are ignored because the flag asks for a search. It must find x in 1..3, y
    // in 2..4 and z in 0..0.5, which gives 2 + 2 - 3 + 0.8 + 1.2 = 3.
    mapvaluestogrid(3, pos, {}, {}, {}, true, d.points, static_cast<int>(d.points.size()), 2, 0, mapped);
    EXPECT_NEAR(mapped[0], f(2.0, 3.0, 0.2), 1e-14);
    EXPECT_NEAR(mapped[1], g(2.0, 3.0, 0.2), 1e-14);

    // brackets given by the caller; in two dimensions z is not compared, so
    // the later points (the z = 0.5 layer) supply the corners
    const double pos2[2] = {0.5, 0.0};
    mapvaluestogrid(2, pos2, {0.0, 1.0}, {-1.0, 2.0}, {9.0, 9.0}, false, d.points,
                    static_cast<int>(d.points.size()), 1, 0, mapped);
    // The layer z = 0.5 gives 2 + 0.5 + 2 = 4.5, where the layer z = 0 would give 2.5.
    EXPECT_NEAR(mapped[0], f(0.5, 0.0, 0.5), 1e-14);

    // exactly on a data point: both corners are that point, weights 0.5 and 0.5
    const double on[3] = {1.0, 2.0, 0.5};
    mapvaluestogrid(3, on, {}, {}, {}, true, d.points, static_cast<int>(d.points.size()), 2, 0, mapped);
    EXPECT_DOUBLE_EQ(mapped[0], f(1.0, 2.0, 0.5));
}

TEST(MapValuesToGrid, MissingCornersAndDuplicates) {
    const field f = [](double x, double, double) { return 1 + x; };
    data_grid d = make_grid({1.0, 2.0}, {0.0}, {0.0}, f, f);
    std::vector<double> mapped{5.0, 5.0, 5.0};
    sq3::out::capture cap;
    // beyond the largest coordinate the upper bracket stays 0 and no point lies there
    mapvaluestogrid(1, std::vector<double>{2.5}, {}, {}, {}, true, d.points, 2, 1, 3, mapped);
    // All three entries are zeroed although one value was requested, unlike the table routine,
    // which leaves the rest alone.
    EXPECT_EQ(mapped, (std::vector<double>{0.0, 0.0, 0.0}));
    // The call asked for debug output, but a position without its corners prints nothing.
    EXPECT_EQ(cap.str(), "");
    // no points at all
    mapped.assign(3, 5.0);
    // The count of 0 limits the search, not the size of the vector, which still holds two points.
    mapvaluestogrid(1, std::vector<double>{1.5}, {}, {}, {}, true, d.points, 0, 1, 0, mapped);
    EXPECT_EQ(mapped, (std::vector<double>{0.0, 0.0, 0.0}));

    // two points at identical coordinates: the later one supplies the values
    dm::datamapv_type points{{1.0, 0, 0, {10.0}}, {2.0, 0, 0, {20.0}}, {1.0, 0, 0, {30.0}}};
    std::vector<double> one(1);
    mapvaluestogrid(1, std::vector<double>{1.0}, {}, {}, {}, true, points, 3, 1, 0, one);
    EXPECT_DOUBLE_EQ(one[0], 30.0);
    mapvaluestogrid(1, std::vector<double>{1.5}, {}, {}, {}, true, points, 3, 1, 3, one);
    // The later duplicate gives 0.5 * 30 + 0.5 * 20 = 25; the first one would give 15.
    EXPECT_DOUBLE_EQ(one[0], 25.0);
    EXPECT_EQ(cap.str(), " MapValuesToGrid (x,y,z):   1.50000000\n"
                         " mapped_valueV:   25.0000000\n");
}

// A data point at coordinate 0 is a point like any other: a position outside
// the data on some axis has no enclosing cell and maps to zeros, whether or not
// the data reach 0, while positions inside the data still interpolate.
TEST(MapValuesToGrid, PositionsOutsideDataWithANodeAtZero) {
    const field f = [](double x, double y, double) { return 10 + 10 * x + y; };
    const data_grid d = make_grid({0.0, 1.0}, {-2.0, 0.0, 2.0}, {0.0}, f, f);
    struct row {
        const char* what;
        int ndim;
        std::vector<double> position;
        double expected;
    };
    // The smallest node value is 10 - 2 = 8, so an expected 0 can only mean that no cell was
    // found. The last row is 10 + 5 + 1 = 16.
    const row rows[] = {
        {"below the data, next to the node at 0", 1, {-1.0}, 0.0},
        {"above the data, the node at 0 on the far side", 1, {2.5}, 0.0},
        // in one dimension only x is compared: the last points, at y = 2, are the corners
        {"inside, next to the node at 0", 1, {0.25}, 12.5 + 2.0},
        {"on the node at 0", 1, {0.0}, 10.0 + 2.0},
        {"y above the data, a node at y = 0", 2, {0.5, 3.0}, 0.0},
        {"y below the data", 2, {0.5, -3.0}, 0.0},
        {"x outside, y inside", 2, {-0.5, 1.0}, 0.0},
        {"inside in two dimensions", 2, {0.5, 1.0}, 16.0},
    };
    for (const auto& r : rows) {
        // The non-zero fill shows that a position outside the data really writes its zeros.
        std::vector<double> mapped{5.0, 5.0};
        mapvaluestogrid(r.ndim, r.position, {}, {}, {}, true, d.points, static_cast<int>(d.points.size()), 2,
                        0, mapped);
        EXPECT_NEAR(mapped[0], r.expected, 1e-14) << r.what;
        // Both values come from the same function, so they must agree exactly, zeros included.
        EXPECT_EQ(mapped[0], mapped[1]) << r.what;
    }
}

TEST(MapValuesToGrid, BadCountsStop) {
    dm::datamapv_type points{{1.0, 0, 0, {10.0}}, {2.0, 0, 0, {20.0}}};
    std::vector<double> one(1);
    // The position 1.5 lies between the two points, so only the count of 3 against two points can
    // stop the call.
    std::string s = stop_text(
        [&] { mapvaluestogrid(1, std::vector<double>{1.5}, {}, {}, {}, true, points, 3, 1, 0, one); });
    EXPECT_EQ(s.substr(0, s.find('\n') + 1),
              " Error MapValuesToGrid: npoints exceeds the number of data points.\n");
    // Two values are requested where the points and the result hold one each.
    s = stop_text(
        [&] { mapvaluestogrid(1, std::vector<double>{1.5}, {}, {}, {}, true, points, 2, 2, 0, one); });
    EXPECT_EQ(s.substr(0, s.find('\n') + 1),
              " Error MapValuesToGrid: nvalues exceeds the values of the data or the result.\n");
}

} // namespace
