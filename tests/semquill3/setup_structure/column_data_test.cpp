// Column data files: what the reader takes as a heading, a point and a line
// to refuse; the bisection look-up; the data grid inferred from the points
// and the interpolation onto given coordinates and onto the material and
// physical grids of a mesh.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "setup_structure/importdatafromfile.hpp"

#include "sq3_reader_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace idf = sq3::importdatafromfile;
using sq3::datamap::datagrid;
using sq3::datamap::datamapv_type;
using test_support::has_words;

// Each helper writes its text to the same file name, replacing the former content, and runs the
// reader under capture. A stop then shows up in the result, where it can be checked together with
// the printed text. Here d is the number of coordinates and v the number of values of a data
// point, so a point takes d + v numbers.
class ColumnData : public sq3_reader_fixture {
  protected:
    // Reads `text` as the file "data.dat"; what was printed goes to `printed`.
    datamapv_type read(const std::string& text, int d, int v, std::string* printed = nullptr) {
        write("data.dat", text);
        datamapv_type map;
        const auto r = test_support::run_captured([&] { idf::readdatafile("data.dat", d, v, map); });
        // Expecting no stop here lets the tests compare the returned map directly; on failure the
        // captured text tells why the reader gave up.
        EXPECT_FALSE(r.stopped()) << r.out;
        if (printed) *printed = r.out;
        return map;
    }
    // The same for a file that must stop the run; returns what was printed.
    std::string read_stops(const std::string& text, int d, int v) {
        write("data.dat", text);
        datamapv_type map;
        const auto r = test_support::run_captured([&] { idf::readdatafile("data.dat", d, v, map); });
        // A status of 1 is required, so a file that is read without complaint fails here even
        // before its messages are compared.
        EXPECT_EQ(r.status, 1) << r.out;
        return r.out;
    }
    // The file interpolated onto the x (and y) of `targets`.
    sq3::array2<double> mapped(const std::string& text, int d, int v, const std::vector<datagrid>& targets,
                               std::string* printed = nullptr) {
        write("data.dat", text);
        sq3::array2<double> result;
        const auto r = test_support::run_captured([&] {
            // Passing the targets means the coordinates are given, so no mesh is needed. The
            // result has one row per target and one column per value, both counted from 1:
            // result(2, 1) is the first value at the second target.
            idf::readindatafromfile(result, d, v, static_cast<int>(targets.size()), "data.dat", targets);
        });
        EXPECT_FALSE(r.stopped()) << r.out;
        if (printed) *printed = r.out;
        return result;
    }
    // The number of value columns is fixed at 1 here, so a row of the text needs d + 1 numbers.
    std::string mapped_stops(const std::string& text, int d, const std::vector<datagrid>& targets) {
        write("data.dat", text);
        sq3::array2<double> result;
        const auto r = test_support::run_captured([&] {
            idf::readindatafromfile(result, d, 1, static_cast<int>(targets.size()), "data.dat", targets);
        });
        EXPECT_EQ(r.status, 1) << r.out;
        return r.out;
    }
};

// Coordinates beyond the dimension of the file are expected to be 0, so a one-dimensional point is
// written {x, 0, 0, {f}}.
struct point {
    double x, y, z;
    std::vector<double> values;
};

void expect_points(const datamapv_type& map, const std::vector<point>& expected, const std::string& name) {
    // The sizes must agree before the loop indexes both lists. A failed assertion only leaves this
    // helper, and the calling test goes on with its next row.
    ASSERT_EQ(map.size(), expected.size()) << name;
    for (std::size_t i = 0; i < map.size(); ++i) {
        // Exact comparison is meant: a number read from the file must give the same double as the
        // literal in the table.
        EXPECT_EQ(map[i].x, expected[i].x) << name << " point " << i + 1;
        EXPECT_EQ(map[i].y, expected[i].y) << name << " point " << i + 1;
        EXPECT_EQ(map[i].z, expected[i].z) << name << " point " << i + 1;
        EXPECT_EQ(map[i].valuev, expected[i].values) << name << " point " << i + 1;
    }
}

TEST_F(ColumnData, PointsAreReadAsListDirectedRows) {
    struct row {
        const char* name;
        std::string text;
        int d, v;
        std::vector<point> expected;
    };
    // Only the first line may be a heading, and it is one when it does not hold enough numbers for
    // a point. With d = 1 and v = 1 a first line "5" is therefore skipped, while a lone "1" after
    // a heading starts a point: it takes 10 from the next line, and the 99 behind it is ignored.
    // Commas, blanks and tabs separate numbers alike, and empty lines do not count as data.
    const std::vector<row> rows = {
        {"heading", "x f\n1 10\n2 20\n", 1, 1, {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"no heading", "1 10\n2 20\n", 1, 1, {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"empty lines and no last line end", "x f\n\n1 10\n\n2 20", 1, 1, {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"trailing empty lines", "1 10\n2 20\n\n\n  \n", 1, 1, {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"extra numbers and words ignored",
         "1 10 7 8\n2 20 ! note\n",
         1,
         1,
         {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"point over two lines, rest of the line ignored",
         "x f\n1\n10 99\n2,20\n",
         1,
         1,
         {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"Fortran exponents, signs, tabs and carriage returns",
         "1d0\t+1.0D1\r\n2.E0 2e1\r\n",
         1,
         1,
         {{1, 0, 0, {10}}, {2, 0, 0, {20}}}},
        {"two dimensions keep z at 0",
         "0 0 1\n1 0 2\n0 1 3\n1 1 4\n",
         2,
         1,
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {0, 1, 0, {3}}, {1, 1, 0, {4}}}},
        {"three dimensions, two values", "h\n1 2 3 4 5\n", 3, 2, {{1, 2, 3, {4, 5}}}},
        {"a first line of too few numbers is a heading", "5\n1 10\n", 1, 1, {{1, 0, 0, {10}}}},
    };
    for (const auto& r : rows) {
        const auto map = read(r.text, r.d, r.v);
        expect_points(map, r.expected, r.name);
    }

    std::string printed;
    read("x f\n1 10\n2 20\n", 1, 1, &printed);
    // The whole output is compared, so this fixes the order of the lines and the number format as
    // well, and shows that a heading is echoed as it stands. At most the first two points are
    // printed.
    EXPECT_EQ(lines(printed), (std::vector<std::string>{
                                  " Reading in data from file: data.dat",
                                  " First line of file contains a string: x f",
                                  " number of data points found:            2",
                                  " 1st grid point:",
                                  "  (x1)       =   1.0000000000000000",
                                  " f(x1)       =   10.000000000000000",
                                  " 2nd grid point:",
                                  "  (x2)       =   2.0000000000000000",
                                  " f(x2)       =   20.000000000000000",
                              }));
    // Without a heading the first line is echoed as numbers, and it still counts as the first
    // point.
    read("1 10\n2 20\n", 1, 1, &printed);
    EXPECT_TRUE(has_line(printed, " First line of file contains floating point numbers: ")) << printed;
    EXPECT_TRUE(has_words(printed, "1.0000000000000000 10.000000000000000")) << printed;
    // A single point reports only itself.
    read("h\n1 2 3 4 5\n", 3, 2, &printed);
    EXPECT_TRUE(has_words(printed, "(x1,y1,z1) = 1.0000000000000000 2.0000000000000000 3.0000000000000000"))
        << printed;
    EXPECT_FALSE(contains(printed, "2nd grid point:")) << printed;
}

TEST_F(ColumnData, UnreadableFilesStopNamingTheFileAndLine) {
    struct row {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<row> rows = {
        {"a second heading line",
         "x f\nnm eV\n1 10\n",
         {" Error ReadDataFile: Line 2 of file data.dat does not read as numbers:", " nm eV"}},
        {"a word among the points",
         "1 10\n2 20\nthree 30\n4 40\n",
         {" Error ReadDataFile: Line 3 of file data.dat does not read as numbers:", " three 30"}},
        {"a malformed number",
         "1 10\n2 2O\n",
         {" Error ReadDataFile: Line 2 of file data.dat does not read as numbers:"}},
        {"not a finite number",
         "1 10\n2 nan\n",
         {" Error ReadDataFile: Line 2 of file data.dat does not read as numbers:"}},
        {"a file that ends inside a point",
         "1 10\n\n2\n",
         {" Error ReadDataFile: File data.dat ends inside the data point that starts on line 3.",
          " Every data point needs 2 numbers (coordinates and values)."}},
        {"no points",
         "x f\n\n",
         {" number of data points found:            0",
          " Error ReadDataFile: File data.dat holds no data points."}},
        {"an empty file", "", {" Error ReadDataFile: File data.dat holds no data points."}},
    };
    for (const auto& r : rows) {
        // All rows are read with one coordinate and one value, which is where the "2 numbers" in
        // the message about an incomplete point comes from.
        const std::string out = read_stops(r.text, 1, 1);
        // Each expected line only has to be present, so other output around it is allowed.
        for (const auto& l : r.expected)
            EXPECT_TRUE(has_line(out, l)) << r.name << ": " << l << "\n" << out;
    }

    datamapv_type map;
    // This name is never written by the test. The full output is compared, which shows that the
    // stop comes before any point is counted.
    const auto r = test_support::run_captured([&] { idf::readdatafile("missing.dat", 1, 1, map); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                " Reading in data from file: missing.dat",
                                " Error FileExistREAD: File missing.dat does not exist.",
                                " Please check if either directory or filename is wrong.",
                                " Error in keyword '$import-data-on-material-grid' or '$doping-function':",
                                " A file containing data to be read in must exist.",
                            }));
}

// A line that holds another count of numbers than a point has is named in a
// warning with its file, its number and its text, once per read; the points
// are read as before. Before, a row that lacked its value took the next row's
// position as that value, and decimal commas and a second point on a line
// were read or dropped without a word.
TEST_F(ColumnData, LinesWithAnotherCountOfNumbersAreNamed) {
    // Both kinds of warning, too few and too many numbers, begin with this text, so counting it
    // counts every named line and not only the short ones.
    const std::string fewer = " Warning ReadDataFile: Line ";
    // A point that runs on is reported at the line where it starts, together with the line where
    // it ends; n is the count of numbers in a point, d + v.
    const auto runs_on = [](int line, int end, int n) {
        return " Warning ReadDataFile: Line " + std::to_string(line) +
               " of file data.dat holds fewer numbers than a data point has (" + std::to_string(n) +
               ": coordinates and values); the point that starts there ends on line " + std::to_string(end) +
               ":";
    };
    const auto more = [](int line, int n) {
        return " Warning ReadDataFile: Line " + std::to_string(line) +
               " of file data.dat holds more than the " + std::to_string(n) +
               " numbers of a data point (coordinates and values); the rest of the line is not read:";
    };
    // This hint is expected only when a comma stands in a line with too many numbers. The row
    // "1,0,2" below holds just the three numbers a plane needs and gives no warning.
    const std::string comma = " A comma separates numbers: a number with a decimal comma reads as two.";
    struct row {
        const char* name;
        std::string text;
        int d, v;
        std::vector<point> expected;
        std::vector<std::string> warning; // the lines of the warnings, in order
    };
    const std::vector<row> rows = {
        {"a row without its value",
         "x V\n0 0\n10 0.02\n20\n30 0.06\n50 0.1\n",
         1,
         1,
         {{0, 0, 0, {0}}, {10, 0, 0, {0.02}}, {20, 0, 0, {30}}, {50, 0, 0, {0.1}}},
         {runs_on(4, 5, 2), " 20", " 30 0.06", more(5, 2), " 30 0.06", " not read: 0.06"}},
        {"decimal commas",
         "x V\n0 0\n5 0,01\n50 0,1\n",
         1,
         1,
         {{0, 0, 0, {0}}, {5, 0, 0, {0}}, {50, 0, 0, {0}}},
         {more(3, 2), " 5 0,01", " not read: 01", comma, more(4, 2), " 50 0,1", " not read: 1", comma}},
        {"two points on a line",
         "0 0   10 0.02\n20 0.04\n",
         1,
         1,
         {{0, 0, 0, {0}}, {20, 0, 0, {0.04}}},
         {more(1, 2), " 0 0   10 0.02", " not read: 10 0.02"}},
        {"a word after the point",
         "1 10\n2 20 ! note\n",
         1,
         1,
         {{1, 0, 0, {10}}, {2, 0, 0, {20}}},
         {more(2, 2), " 2 20 ! note", " not read: ! note"}},
        {"a point of a plane over two lines",
         "x y f\n0 0\n1\n1 0 2\n",
         2,
         1,
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}},
         {runs_on(2, 3, 3), " 0 0", " 1"}},
        {"every line a point",
         "x y f\n0 0 1\n1,0,2\n\n0 1 3\n",
         2,
         1,
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {0, 1, 0, {3}}},
         {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::string printed;
        const auto map = read(r.text, r.d, r.v, &printed);
        expect_points(map, r.expected, r.name);
        std::vector<std::string> warning;
        // A warning spans several lines, and only its first starts with the word Warning.
        // Everything from there up to the line with the number of points is collected, so the
        // quoted text and the hints are compared too.
        bool in_warning = false;
        for (const std::string& l : lines(printed)) {
            if (l.rfind(" Warning", 0) == 0) in_warning = true;
            if (l.rfind(" number of data points found:", 0) == 0) in_warning = false;
            if (in_warning) warning.push_back(l);
        }
        // For the row without odd lines the expected list is empty, which demands that no warning
        // appears at all.
        EXPECT_EQ(warning, r.warning) << printed;
    }

    // Of many such lines the first five are named and the rest counted.
    std::string text = "x V\n";
    for (int i = 0; i < 8; ++i)
        text += std::to_string(i) + " 0,5\n";
    std::string printed;
    read(text, 1, 1, &printed);
    EXPECT_EQ(test_support::count_of(printed, fewer), 5u) << printed;
    EXPECT_TRUE(has_line(printed, more(6, 2))) << printed;
    EXPECT_TRUE(has_line(printed,
                         " Warning ReadDataFile: 3 more lines of file data.dat hold another count of "
                         "numbers than a data point has."))
        << printed;
}

TEST_F(ColumnData, LocateBracketsInAscendingAndDescendingVectors) {
    const std::vector<double> up{1, 2, 3}, down{3, 2, 1};
    struct row {
        const std::vector<double>* xx;
        double x;
        int lower, upper;
    };
    // Positions count from 1. A value between two entries gives both neighbours, and a value that
    // meets an entry gives that entry twice. Outside the vector the missing neighbour is 0 or the
    // size plus one: 0.5 gives 0 and 1, 4.0 gives 3 and 4. The offsets of 1e-15 make doubles that
    // differ from 3 and 2 yet must still count as hits, so the look-up needs a tolerance. In the
    // descending vector 2.5 lies between entry 1 (3) and entry 2 (2).
    const std::vector<row> rows = {
        {&up, 2.0, 2, 2},   {&up, 2.5, 2, 3},         {&up, 0.5, 0, 1},   {&up, 3.0, 3, 3},
        {&up, 4.0, 3, 4},   {&up, 3.0 - 1e-15, 3, 3}, {&up, 1.0, 1, 1},   {&up, 2.0 + 1e-15, 2, 2},
        {&down, 2.5, 1, 2}, {&down, 4.0, 0, 1},       {&down, 0.5, 3, 4},
    };
    for (const auto& r : rows) {
        // The lower limit is the default, so the call without a limit and the one with "l" must
        // agree. The whole word "upper" is accepted as well as a single letter.
        EXPECT_EQ(idf::locate(*r.xx, r.x), r.lower) << r.x;
        EXPECT_EQ(idf::locate(*r.xx, r.x, "l"), r.lower) << r.x;
        EXPECT_EQ(idf::locate(*r.xx, r.x, "upper"), r.upper) << r.x;
    }
    // Any other limit must stop the run, even though the value itself would be found.
    const auto r = test_support::run_captured([&] { idf::locate(up, 2.0, "m"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Error locate: limitC can only be equal to 'l' (lower) or 'u' (upper) limit.\n");
}

TEST_F(ColumnData, InterpolationOntoGivenCoordinates) {
    // One dimension: linear between the points, the edge values outside.
    const auto line = mapped("0 0\n1 10\n2 20\n", 1, 1, {{0.5, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {3, 0, 0}});
    ASSERT_EQ(line.extent(1), 4);
    EXPECT_DOUBLE_EQ(line(1, 1), 5.0);
    EXPECT_DOUBLE_EQ(line(2, 1), 10.0);
    EXPECT_DOUBLE_EQ(line(3, 1), 0.0);
    EXPECT_DOUBLE_EQ(line(4, 1), 20.0);

    // The unit square, its corners in x-fastest order and in y-fastest order
    // (which the table finds by filing the points per cell), and with two
    // value columns.
    const std::vector<datagrid> targets{{0.5, 0.5, 0}, {2, 0.25, 0}, {-1, -1, 0}, {0.25, 1, 0}};
    // The corner values follow f = x + 2y, so (0.5, 0.5) gives 1.5 and (0.25, 1) gives 2.25.
    // Outside targets are moved to the edge first: (2, 0.25) becomes (1, 0.25), again 1.5, and
    // (-1, -1) becomes the corner (0, 0) with 0.
    const std::vector<double> expected{1.5, 1.5, 0.0, 2.25};
    for (const std::string text :
         {"0 0 0 0\n1 0 1 10\n0 1 2 20\n1 1 3 30\n", "x y f g\n0 0 0 0\n0 1 2 20\n1 0 1 10\n1 1 3 30\n"}) {
        const auto square = mapped(text, 2, 2, targets);
        for (int m = 1; m <= 4; ++m) {
            EXPECT_DOUBLE_EQ(square(m, 1), expected[static_cast<std::size_t>(m - 1)]) << text << m;
            // The second value column is ten times the first at every corner, and interpolation is
            // linear in the values, so the factor must survive. A mix-up of the two columns would
            // show here.
            EXPECT_DOUBLE_EQ(square(m, 2), 10 * expected[static_cast<std::size_t>(m - 1)]) << text << m;
        }
    }

    // x running down within each row: only the smallest and the largest x
    // become grid lines, and x = 1 lies between them.
    const auto down = mapped("2 0 4\n1 0 9\n0 0 0\n2 1 4\n1 1 9\n0 1 0\n", 2, 1, {{1, 0, 0}, {2, 1, 0}});
    // The data hold 9 at x = 1, but with grid lines only at 0 and 2 the result is the mean of 0
    // and 4, which is 2. The point at (2, 1) is a corner of that grid and keeps its 4.
    EXPECT_DOUBLE_EQ(down(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(down(2, 1), 4.0);

    // A single point gives its value everywhere; a one-dimensional spectrum
    // with coordinates passes in a two-dimensional simulation.
    sq3::module_common_masks::domain_dimension = 2;
    const auto single = mapped("7 3\n", 1, 1, {{-5, 0, 0}, {7, 0, 0}, {100, 0, 0}});
    for (int m = 1; m <= 3; ++m)
        EXPECT_DOUBLE_EQ(single(m, 1), 3.0);

    // The data grid found is reported at debug level 1.
    sq3::system_specific_module::debuglevel = 1;
    std::string printed;
    mapped("0 0 0\n1 0 1\n0 1 2\n1 1 3\n", 2, 1, {{0, 0, 0}}, &printed);
    EXPECT_TRUE(has_words(printed, "x grid coordinates: 2 in total")) << printed;
    EXPECT_TRUE(has_words(printed, "0.00000000 1.00000000")) << printed;
}

TEST_F(ColumnData, DataThatFormNoGridStop) {
    // Three corners are enough to give x lines at 0 and 1 and y lines at 0 and 1, so the grid
    // needs a fourth point at (1, 1). The message names exactly that point.
    const std::string missing_corner = mapped_stops("0 0 0\n1 0 1\n0 1 2\n", 2, {{0.5, 0.5, 0}});
    EXPECT_TRUE(has_words(missing_corner, "x = 1.00000000 , y = 1.00000000 , z = 0.00000000"))
        << missing_corner;
    EXPECT_TRUE(has_line(missing_corner, " Error Get_num: I have not found corresponding f(x,y,z) value."))
        << missing_corner;
    EXPECT_TRUE(has_line(missing_corner,
                         " Did you specify a rectilinear grid in your data that you want to import?"));

    // In one dimension falling x values are refused, unlike the falling rows of a plane above. The
    // index in the message counts from 1 and is that of the second point of the pair: x(1) = 2
    // exceeds x(2) = 1.
    const std::string descending = mapped_stops("x f\n2 1\n1 2\n", 1, {{1, 0, 0}});
    EXPECT_TRUE(has_words(descending, "i = 2 : x(i-1) > x(i): 2.00000000 > 1.00000000")) << descending;
    for (const char* l :
         {" Error ReadInDataFromFile: x input coordinates of file data.dat",
          "                           are not in ascending order.", " First line contains:", "x f"})
        EXPECT_TRUE(has_line(descending, l)) << l << "\n" << descending;
    // Equal neighbours are in order.
    EXPECT_DOUBLE_EQ(mapped("1 5\n1 5\n2 7\n", 1, 1, {{2, 0, 0}})(1, 1), 7.0);
}

// A mesh of 4 cells of 1 nm, materials 1 1 2 2: the interface node 3 has two
// unknowns.
class GridTargets : public ColumnData {
  protected:
    // The mesh is built after the reset, which would otherwise clear the grid state these tests
    // rely on.
    void reset_state() override {
        reset_all();
        grid_test::mesh({{grid_test::even_planes(4)}, {1, 1, 2, 2}});
    }
};

TEST_F(GridTargets, MaterialPointsAndUnknownsTakeTheirCoordinates) {
    // Five nodes plus the extra copy at the interface give the 6 unknowns; the calls below depend
    // on this number being different from the 4 cells.
    ASSERT_EQ(sq3::gitter::lengvecv, 6);
    write("data.dat", "x f\n0 0\n4 8\n");
    sq3::array2<double> cells, unknowns;
    auto r = test_support::run_captured([&] {
        // No coordinates are passed, so the requested size alone selects the grid: 4 means the
        // cells and 6 the unknowns. The file holds f = 2x from 0 to 4 nm.
        idf::readindatafromfile(cells, 1, 1, 4, "data.dat");
        idf::readindatafromfile(unknowns, 1, 1, 6, "data.dat");
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(cells.extent(1), 4);
    // The cell centres lie at 0.5, 1.5, 2.5 and 3.5 nm, which gives 1, 3, 5 and 7.
    for (int m = 1; m <= 4; ++m)
        EXPECT_DOUBLE_EQ(cells(m, 1), 2.0 * (m - 0.5)) << m; // cell centres
    const std::vector<double> nodes{0, 2, 4, 4, 6, 8};       // the copy at the interface node
    for (int a = 1; a <= 6; ++a)
        EXPECT_DOUBLE_EQ(unknowns(a, 1), nodes[static_cast<std::size_t>(a - 1)]) << a;

    // Debug level 3 names the grid of every point.
    sq3::system_specific_module::debuglevel = 3;
    // Unknown 4 is the second copy at the interface, so it is reported with node 3 and not with
    // node 4.
    r = test_support::run_captured([&] { idf::determine_xyzv(4, 6); });
    EXPECT_EQ(r.out, " physical grid: i =            4 of            6: (       3       1       1)\n");

    // A size that names neither grid, and a file of another dimension
    // without coordinates, stop.
    sq3::system_specific_module::debuglevel = 0;
    sq3::array2<double> wrong;
    // Five is the number of nodes, which is neither the number of cells nor that of unknowns, so
    // it must be refused although it looks plausible for this mesh.
    r = test_support::run_captured([&] { idf::readindatafromfile(wrong, 1, 1, 5, "data.dat"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error Determine_xyzV: dim_InterpolatedVector must be equal to")) << r.out;
    EXPECT_TRUE(has_words(r.out, "dim_InterpolatedVector = 5")) << r.out;
    // The size 4 fits the cells here, so it is the file dimension of 2 on a one-dimensional mesh
    // that stops the run.
    r = test_support::run_captured([&] { idf::readindatafromfile(wrong, 2, 1, 4, "data.dat"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::printed_line(r.out, 1),
              " Error ReadInDataFromFile: domain_dimension /= DomainDim")
        << r.out;
    EXPECT_TRUE(has_words(r.out, "PRESENT(Data_xyz_GridV) = F")) << r.out;
    // The dimension is checked before the file is opened for reading, so the line announcing the
    // read must not appear.
    EXPECT_FALSE(contains(r.out, "Reading in data")) << r.out;
}

} // namespace
