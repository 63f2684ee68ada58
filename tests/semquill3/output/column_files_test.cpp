// Column files: the writer over the unknowns of a 1D device, the tables over
// coordinate vectors, the header builder and the plot definition.
#include "common/fortran_format.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "field_files_fixture.hpp"

namespace wd = sq3::write_data1d;
namespace oa = sq3::out_avs;
using test_support::contains;

namespace {

// A 1D device of four 1 nm cells, material 1 then 2: one interface node at 2 nm.
class ColumnFilesTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh({{{0, 1, 2, 3, 4}}, {1, 1, 2, 2}});
    }
    // Two columns per unknown: the unknown's number and its negative.
    static sq3::matrix<double> columns() {
        sq3::matrix<double> m(2, sq3::gitter::lengvecv);
        for (int a = 1; a <= sq3::gitter::lengvecv; ++a) {
            m(1, a) = a;
            m(2, a) = -a;
        }
        return m;
    }
};

} // namespace

TEST_F(ColumnFilesTest, InterfacePointGivesTwoLines) {
    ASSERT_EQ(sq3::gitter::n_1, 5);
    ASSERT_EQ(sq3::gitter::lengvecv, 6);
    const auto m = columns();
    wd::write_vectors("c.dat", m.view());
    const std::vector<std::string> expected = {
        " 0.000000E+000 0.100000E+001 -.100000E+001 ", " 0.100000E+001 0.200000E+001 -.200000E+001 ",
        " 0.199900E+001 0.300000E+001 -.300000E+001 ", " 0.200100E+001 0.400000E+001 -.400000E+001 ",
        " 0.300000E+001 0.500000E+001 -.500000E+001 ", " 0.400000E+001 0.600000E+001 -.600000E+001 "};
    EXPECT_EQ(lines("c.dat"), expected);
}

// The position texts that one column file leaves for the next follow the
// grid: a second file over the same grid has the same positions, and a grid of
// as many unknowns with its last node moved writes that node's new position.
TEST_F(ColumnFilesTest, PositionsFollowTheGrid) {
    const auto m = columns();
    wd::write_vectors("c.dat", m.view());
    wd::write_vectors("d.dat", m.view());
    EXPECT_EQ(lines("d.dat"), lines("c.dat"));
    grid_test::mesh({{{0, 1, 2, 3, 4.5}}, {1, 1, 2, 2}});
    ASSERT_EQ(sq3::gitter::lengvecv, 6);
    wd::write_vectors("e.dat", m.view());
    auto expected = lines("c.dat");
    expected.back() = " 0.450000E+001 0.600000E+001 -.600000E+001 ";
    EXPECT_EQ(lines("e.dat"), expected);
}

TEST_F(ColumnFilesTest, HeaderItemsAreRightAlignedOrCut) {
    const auto m = columns();
    const std::vector<std::string> header = {"position[nm] ", "a_very_long_header_item_of_30c", "short"};
    wd::write_vectors("h.dat", m.view(), header);
    const auto l = lines("h.dat");
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0],
              sq3::fortran_format::render("(5000(\" \", A21))", {header[0], header[1], header[2]}).at(0));
    EXPECT_EQ(l[0], "         position[nm]  a_very_long_header_it                 short ");
}

TEST_F(ColumnFilesTest, RangeCorrectionsAndFailures) {
    const auto m = columns();
    const double l0 = 1e-9;
    // A start below the domain and an end beyond it are corrected with a warning.
    auto r = run([&] { wd::write_vectors("r.dat", m.view(), {}, -5 * l0, 9 * l0); });
    EXPECT_FALSE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Warning write_vectors: x_start < x_0"));
    EXPECT_TRUE(contains(r.out, "Warning write_vectors: x_end > xGridV(n_1)"));
    EXPECT_EQ(lines("r.dat").size(), 6u);
    // A range inside the device keeps both copies of the interface node.
    wd::write_vectors("p.dat", m.view(), {}, 1.5 * l0, 3.0 * l0);
    EXPECT_EQ(lines("p.dat").size(), 3u);

    struct c {
        std::function<void()> call;
        const char* message;
    };
    sq3::matrix<double> short_m(1, 5);
    const std::vector<double> v5(5, 1.0), v6(6, 1.0);
    for (const c& t : {c{[&] { wd::write_vectors("x.dat", m.view(), {}, 3 * l0, 2 * l0); },
                         "Error write_vectors: It is strange that x_start_nm >= x_end_nm."},
                       c{[&] { wd::write_vectors("x.dat", short_m.view()); },
                         "Error write_vectors: Vector contained in matrixM has wrong size."},
                       c{[&] { wd::output_lengvec(v6, "x.dat", {}, 3); },
                         "Error output_lengvec: sweep_index not implemented yet."}}) {
        r = run(t.call);
        EXPECT_EQ(r.status, 1) << t.message;
        EXPECT_EQ(r.message, t.message);
    }
    r = run([&] { wd::output_lengvec(v5, "x.dat"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error output_lengvec: SIZE(vectorV) /= lengvecV"));
    EXPECT_FALSE(exists("x.dat"));
    sq3::module_common_masks::domain_dimension = 2;
    r = run([&] { wd::output_lengvec(v6, "x.dat"); });
    EXPECT_EQ(r.message, "Error write_vectors: This routine only makes sense for 1D so far.");
}

TEST_F(ColumnFilesTest, OutputLengvecWritesOneColumn) {
    const std::vector<double> v = {1, 2, 3, 4, 5, 6};
    wd::output_lengvec(v, "o.dat", std::vector<std::string>{"x", "v"});
    const auto l = lines("o.dat");
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[4], " 0.200100E+001 0.400000E+001 ");
}

TEST_F(FieldFilesTest, TablesOverCoordinateVectors) {
    const std::vector<double> x = {1, 2, 3};
    const std::vector<double> v = {-1, 0, 1};
    // A file that cannot be created stops the run with its name.
    const auto missing = run([&] { oa::write1dvector_ijk(x, v, "  x  v  ", "t", "out"); });
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.message, "Error WriteMatrixV_ijk: cannot create the file 'out/t.dat'.");
    std::filesystem::create_directory("out");
    oa::write1dvector_ijk(x, v, "  x  v  ", "t", "out");
    EXPECT_EQ(lines("out/t.dat"),
              (std::vector<std::string>{"  x  v", " 0.100000E+001 -.100000E+001 ",
                                        " 0.200000E+001 0.000000E+000 ", " 0.300000E+001 0.100000E+001 "}));
    // A y vector with one non-zero entry makes a 2D table: "_ij", no header, x fastest.
    const std::vector<double> y = {0, 5};
    sq3::matrix<double> m(3, 2);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i)
            m(i, j) = 10 * j + i;
    oa::write2dmatrix_ijk(x, y, m.view(), "ignored", "m");
    const auto l = lines("m_ij.dat");
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], " 0.100000E+001 0.000000E+000 0.110000E+002 ");
    EXPECT_EQ(l[4], " 0.200000E+001 0.500000E+001 0.220000E+002 ");
    // Several y entries that are all zero are no y axis: the y extent is inconsistent.
    const std::vector<double> y0 = {0, 0};
    const auto r = run([&] { oa::write2dmatrix_ijk(x, y0, m.view(), "h", "z"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error WriteMatrixV_ijk: Inconsistent dimension of matrixM (y)."));
    EXPECT_FALSE(exists("z.dat"));
}

TEST_F(FieldFilesTest, HeaderOfNumberedItems) {
    EXPECT_EQ(wd::generate_headerc("energy[eV]", "Lead", 1, 2, "", "SumOfAllLeads", 100),
              "  energy[eV]  Lead001  Lead002  SumOfAllLeads");
    EXPECT_EQ(wd::generate_headerc("energy[eV]", "Lead", 1, 0, "", "SumOfAllLeads", 100),
              "  energy[eV]  SumOfAllLeads");
    EXPECT_EQ(wd::generate_headerc("E", "psi_", 1, 3, "[1/nm]", std::nullopt, 18), "  E  psi_001[1/nm]");
    const auto r = run([] { wd::generate_headerc("a_first_item_longer_than_20", "p", 1, 1, "", {}, 80); });
    EXPECT_FALSE(r.stopped());
    EXPECT_TRUE(contains(r.out, " HeaderItemStringLength         =  27"));
}

TEST_F(FieldFilesTest, PlotDefinitionOnlyForOrigin) {
    sq3::control_output::output_format1d_c = "ASCII";
    wd::generate_plt_file("", "cb1D", "Gamma", "position (nm)", "energy (eV)");
    EXPECT_FALSE(exists("cb1D.plt"));
    sq3::control_output::output_format1d_c = "Origin";
    std::filesystem::create_directory("d");
    wd::generate_plt_file("d", "cb1D", "Gamma  ", "position (nm)", "energy (eV)");
    EXPECT_EQ(lines("d/cb1D.plt"), (std::vector<std::string>{"plot2d", "cb1D.dat", "Gamma", "position (nm)",
                                                             "energy (eV)", "noxlog", "noylog", "nolegend"}));
    const std::vector<std::string> legend = {"hh  ", "lh  "};
    wd::generate_plt_file("", "vb", "t", "x", "y", legend);
    const auto l = lines("vb.plt");
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[7], "legend");
    EXPECT_EQ(l[8], "         2");
    EXPECT_EQ(l[9], "hh  ");
}
