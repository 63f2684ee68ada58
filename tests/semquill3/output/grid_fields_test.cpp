// Fields over the unknowns and over the material grid of a 2D device: the
// planes of interface lines, which copy each plane shows, averages, range
// limits and the binary records of one point each.
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "field_files_fixture.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

namespace oa = sq3::out_avs;
namespace g = sq3::gitter;
using test_support::contains;

namespace {

// x lines 0, 10, 20, 30, 40 nm and y lines 0, 5, 10 nm; material 1 left of
// x = 20 nm, material 2 right of it: the three nodes of that line are
// interface points of kind "|".
class GridFieldsTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh({{{0, 10, 20, 30, 40}, {0, 5, 10}}, {1, 1, 2, 2, 1, 1, 2, 2}});
    }
    // Every unknown carries its own number.
    static std::vector<double> numbered() {
        std::vector<double> v(static_cast<std::size_t>(g::lengvecv));
        for (std::size_t a = 0; a < v.size(); ++a)
            v[a] = static_cast<double>(a + 1);
        return v;
    }
    static std::vector<double> values(const std::string& file) {
        std::vector<double> v;
        for (const std::string& l : lines(file))
            v.push_back(std::stod(l));
        return v;
    }
    static int octant_address(int i, int j, int o) {
        std::array<int, 4> list{};
        sq3::structure_functions::get_addresses_from_phys(i, j, 1, list);
        return list[static_cast<std::size_t>(o - 1)];
    }
};

} // namespace

TEST_F(GridFieldsTest, ResolvedInterfaceLineIsWrittenTwice) {
    ASSERT_EQ(g::lengvecv, 18);
    oa::write_vector_avs(numbered(), true, "v", "v");
    const std::vector<std::string> coord = {"0.000000E+000", "0.100000E+002", "0.199990E+002",
                                            "0.200010E+002", "0.300000E+002", "0.400000E+002",
                                            "0.000000E+000", "0.500000E+001", "0.100000E+002"};
    EXPECT_EQ(lines("v.coord"), coord);
    const auto fld = lines("v.fld");
    EXPECT_EQ(fld[3], "dim1   =        6");
    EXPECT_EQ(fld[4], "dim2   =        3");
    auto v = values("v.dat");
    ASSERT_EQ(v.size(), 18u);
    // The lower-side plane shows the copy of the material below, the upper one the other.
    for (int j = 1; j <= 3; ++j) {
        const std::size_t row = static_cast<std::size_t>(6 * (j - 1));
        EXPECT_EQ(v[row + 2], octant_address(3, j, 1)) << j;
        EXPECT_EQ(v[row + 3], octant_address(3, j, 2)) << j;
        EXPECT_NE(v[row + 2], v[row + 3]);
    }
    std::sort(v.begin(), v.end());
    for (std::size_t a = 0; a < v.size(); ++a)
        EXPECT_EQ(v[a], static_cast<double>(a + 1)); // every unknown once
}

TEST_F(GridFieldsTest, DebugVectorGoesIntoTheDebugDirectory) {
    // A 2D device gets a field with every copy of the interface line; a 1D
    // device a column file of its own.
    std::filesystem::create_directory("debug");
    sq3::control_output::debugdirectoryc = "debug/";
    oa::write_debug_vector(numbered(), "dump2D");
    EXPECT_EQ(lines("debug/dump2D.fld")[3], "dim1   =        6");
    EXPECT_TRUE(contains(bytes("debug/dump2D.fld"), "label  = dump2D\n"));
    auto v = values("debug/dump2D.dat");
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, numbered());

    grid_test::mesh({{{0, 10, 20, 30}}, {1, 2, 2}});
    ASSERT_EQ(g::lengvecv, 5);
    oa::write_debug_vector(numbered(), "dump1D");
    EXPECT_FALSE(exists("debug/dump1D.fld"));
    const auto rows = lines("debug/dump1D.dat");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(test_support::numbers_of(rows[4]).back(), 5.0);
}

TEST_F(GridFieldsTest, AveragedInterfaceLineShowsTheMean) {
    oa::write_vector_avs(numbered(), false, "v", "v");
    EXPECT_EQ(lines("v.fld")[3], "dim1   =        5");
    const auto v = values("v.dat");
    ASSERT_EQ(v.size(), 15u);
    for (int j = 1; j <= 3; ++j)
        EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(5 * (j - 1) + 2)],
                         0.5 * (octant_address(3, j, 1) + octant_address(3, j, 2)));
}

TEST_F(GridFieldsTest, ComplexTextAndBinaryRecords) {
    std::vector<std::complex<double>> z(18, {3.0, -4.0});
    oa::write_vector_avs_cmplx(z, false, true, "psi", "c");
    EXPECT_EQ(lines("c.dat")[0], " 0.300000E+001 -.400000E+001 0.500000E+001 0.400000E+001");
    EXPECT_EQ(lines("c.fld")[6], "veclen =        4");
    oa::write_vector_avs(numbered(), true, "v", "t");
    EXPECT_EQ(lines("t.dat")[0], " 0.100000E+001 ");

    struct c {
        const char* format;
        bool only_real;
        std::size_t record;
    };
    for (const c& t : {c{"AVS_binary_single", true, 12}, c{"AVS_binary_single", false, 16},
                       c{"AVS_binary_double", true, 16}, c{"AVS_binary_double", false, 24}}) {
        formats(t.format);
        oa::write_vector_avs_cmplx(z, t.only_real, true, "psi", "b");
        const std::string b = bytes("b.dat");
        ASSERT_EQ(b.size(), 18 * t.record) << t.format;
        const int payload = static_cast<int>(t.record - 8);
        for (std::size_t p = 0; p < 18; ++p) {
            EXPECT_EQ(int_at(b, p * t.record), payload);
            EXPECT_EQ(int_at(b, (p + 1) * t.record - 4), payload);
        }
        if (t.record == 24) {
            EXPECT_EQ(real_at(b, 4), 3.0);
            EXPECT_EQ(real_at(b, 12), -4.0);
        }
    }
}

TEST_F(GridFieldsTest, RangeLimits) {
    const double nm = 1e-9;
    oa::limits x_only;
    x_only.x_min = 12 * nm;
    oa::write_vector_avs_cmplx(std::vector<std::complex<double>>(18), true, true, "v", "r", "", x_only);
    EXPECT_EQ(lines("r.coord").size(), 3u + 3u); // x lines 3 (not doubled: first), 4, 5; y whole
    oa::limits below;
    below.x_min = -5 * nm;
    below.x_max = 100 * nm;
    oa::write_vector_avs_cmplx(std::vector<std::complex<double>>(18), true, true, "v", "w", "", below);
    EXPECT_EQ(lines("w.coord").size(), 6u + 3u);
    oa::limits beyond;
    beyond.x_min = 100 * nm;
    oa::write_vector_avs_cmplx(std::vector<std::complex<double>>(18), true, true, "v", "e", "", beyond);
    EXPECT_EQ(lines("e.coord")[0], "0.400000E+002");
    EXPECT_EQ(lines("e.fld")[3], "dim1   =        1");
    // The limits of write_vector_avs count only with a directory.
    oa::limits all{0.0, 15 * nm, 0.0, 10 * nm, 0.0, 0.0};
    oa::write_vector_avs(numbered(), true, "v", "n", "", all);
    EXPECT_EQ(lines("n.fld")[3], "dim1   =        6");
    std::filesystem::create_directory("d");
    oa::write_vector_avs(numbered(), true, "v", "n", "d", all);
    EXPECT_EQ(lines("d/n.fld")[3], "dim1   =        2");
}

TEST_F(GridFieldsTest, InterfaceLineTestAndFailures) {
    EXPECT_TRUE(oa::checkforinterface(3, 0, 0));
    EXPECT_FALSE(oa::checkforinterface(2, 0, 0));
    EXPECT_FALSE(oa::checkforinterface(0, 2, 0));
    EXPECT_FALSE(oa::checkforinterface(0, 0, 1)); // no z planes in 2D
    auto r = run([] { oa::checkforinterface(1, 2, 0); });
    EXPECT_EQ(r.message, "Error CheckForInterface: Two values of ii, jj and kk must be zero.");
    r = run([] { oa::write_vector_avs(std::vector<double>(17), true, "v", "bad"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error write_vector_avs: vecV has wrong size.");
    EXPECT_FALSE(exists("bad.coord"));
}

TEST_F(GridFieldsTest, MaterialGridField) {
    std::vector<double> cells(8);
    for (std::size_t c = 0; c < 8; ++c)
        cells[c] = static_cast<double>(c + 1);
    oa::writematerialgridvectoravs(cells, "m", "m");
    const std::vector<std::string> coord = {
        "0.000000E+000", "0.500000E+001", "0.150000E+002", "0.250000E+002", "0.350000E+002",
        "0.400000E+002", "0.000000E+000", "0.250000E+001", "0.750000E+001", "0.100000E+002"};
    EXPECT_EQ(lines("m.coord"), coord);
    const auto v = values("m.dat");
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[0], 1.0);  // corner (0, 0): cell (1, 1)
    EXPECT_EQ(v[5], 4.0);  // (40, 0): cell (4, 1)
    EXPECT_EQ(v[23], 8.0); // (40, 10): cell (4, 2)

    oa::limits from12;
    from12.x_min = 12e-9;
    oa::writematerialgridvectoravs(cells, "m", "x", "", from12);
    const auto x = lines("x.coord");
    EXPECT_EQ(std::vector<std::string>(x.begin(), x.begin() + 4),
              (std::vector<std::string>{"0.120000E+002", "0.250000E+002", "0.350000E+002", "0.400000E+002"}));
    EXPECT_EQ(values("x.dat")[0], 3.0);
    oa::limits to27;
    to27.x_max = 27e-9;
    oa::writematerialgridvectoravs(cells, "m", "y", "", to27);
    const auto y = lines("y.coord");
    EXPECT_EQ(y[4], "0.270000E+002");
    EXPECT_EQ(y[5], "0.000000E+000");
    // Limits on grid lines (to within rounding) show the cells between
    // them: a cell starting on the upper limit lies outside the range, so
    // the coordinates rise to the limit and no outside value is shown.
    oa::limits lines_10_30;
    lines_10_30.x_min = 10e-9 * (1 + 1e-13);
    lines_10_30.x_max = 30e-9;
    oa::writematerialgridvectoravs(cells, "m", "z", "", lines_10_30);
    const auto z = lines("z.coord");
    EXPECT_EQ(std::vector<std::string>(z.begin(), z.begin() + 4),
              (std::vector<std::string>{"0.100000E+002", "0.150000E+002", "0.250000E+002", "0.300000E+002"}));
    EXPECT_EQ(lines("z.fld")[3], "dim1   =        4");
    EXPECT_EQ(values("z.dat")[3], 3.0); // (30, 0): cell (3, 1)
    const auto r = run([&] { oa::writematerialgridvectoravs(std::vector<double>(7), "m", "bad"); });
    EXPECT_EQ(r.message, "Error WriteMaterialGridVectorAVS: vecV has wrong size.");
}

// Four materials meeting at the centre node: kind "a", both centre lines
// doubled, the four planes around it taking octants 1 to 4.
TEST_F(FieldFilesTest, NodeOfSeveralMaterialsTakesItsOctants) {
    grid_test::mesh({{{0, 1, 2}, {0, 1, 2}}, {1, 2, 3, 4}});
    ASSERT_EQ(g::punktartcv(g::pointinfom(2, 2, 1)), 'a');
    std::vector<double> v(static_cast<std::size_t>(g::lengvecv));
    for (std::size_t a = 0; a < v.size(); ++a)
        v[a] = static_cast<double>(a + 1);
    oa::write_vector_avs(v, true, "v", "a");
    std::vector<double> d;
    for (const std::string& l : lines("a.dat"))
        d.push_back(std::stod(l));
    ASSERT_EQ(d.size(), 16u); // 4 x 4 planes
    std::array<int, 4> list{};
    sq3::structure_functions::get_addresses_from_phys(2, 2, 1, list);
    EXPECT_EQ(d[4 + 1], list[0]); // lower x, lower y
    EXPECT_EQ(d[4 + 2], list[1]); // upper x, lower y
    EXPECT_EQ(d[8 + 1], list[2]); // lower x, upper y
    EXPECT_EQ(d[8 + 2], list[3]); // upper x, upper y
}
