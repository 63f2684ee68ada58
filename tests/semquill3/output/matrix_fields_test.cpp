// Arrays on a grid of their own, the readers of text fields and the
// visualisation scripts.
#include "in_out_unformatted/raw_records.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include "field_files_fixture.hpp"

#include <cmath>

namespace oa = sq3::out_avs;
using test_support::contains;

namespace {

// Starts at 0.25 and multiplies by -1.7 before each store, so the elements run -0.425, 0.7225,
// -1.22825 and so on. No two elements are alike and the signs alternate, while the 60 elements of
// the largest array used here stay far inside single precision.
sq3::array3<double> filled(int n1, int n2, int n3) {
    sq3::array3<double> m({n1, n2, n3});
    double v = 0.25;
    for (double& x : m)
        x = (v *= -1.7);
    return m;
}

} // namespace

TEST_F(FieldFilesTest, NumberOfAxesFromCoordinates) {
    const std::vector<double> x = {0, 1, 2, 3, 4};
    auto r = run([&] {
        // The y vector has as many entries as the second extent, 3, but they are all 0. Matching
        // lengths are therefore not enough: without distinct coordinates y does not count as an
        // axis, and an extent above 1 along it is an error that ends the run with status 1.
        oa::writematrixavs_r(x, std::vector<double>{0, 0, 0}, std::vector<double>{0}, filled(5, 3, 1), "m",
                             "y0");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error WriteMatrixAVS_r: Inconsistent dimension of matrixM (y)."));
    EXPECT_FALSE(exists("y0.fld"));

    namespace co = sq3::control_output;
    // This sets the format for three-dimensional fields to binary while the array handed over has
    // three extents. The last one is 1, so the field has two axes and is still written as text,
    // which is why two.dat can be read by lines below.
    co::output_format3d_c = "AVS_binary_double"; // the field's own number of axes decides
    oa::writematrixavs_r(x, std::vector<double>{0, 1, 2}, std::vector<double>{0}, filled(5, 3, 1), "m",
                         "two");
    EXPECT_EQ(lines("two.fld")[2], "ndim   = 2");
    EXPECT_EQ(lines("two.fld")[7], "data   = float");
    // One value a line: 5 * 3 * 1 = 15.
    EXPECT_EQ(lines("two.dat").size(), 15u);

    // A third extent without a third axis: a message, no files, and the run goes on.
    r = run([&] {
        // The z counterpart of the y case above: four equal coordinates against an extent of 4.
        // Here the run is not stopped, so a caller sees the failure only in the message and in the
        // absent files.
        oa::writematrixavs_r(x, std::vector<double>{0, 1, 2}, std::vector<double>{0, 0, 0, 0},
                             filled(5, 3, 4), "m", "z");
    });
    EXPECT_FALSE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Error WriteMatrixAVS_r: Inconsistent dimension of matrixM (z) (3D)."));
    EXPECT_FALSE(exists("z.fld") || exists("z.dat") || exists("z.coord"));

    oa::write1dvectoravs(std::vector<double>(100, 1.0), std::vector<double>(100, 2.0), "n", "one");
    const auto one = lines("one.fld");
    // Indexes into lines() count from 0, so this is the fourth header line. The number is
    // right-justified in nine columns, and the blanks are part of the comparison.
    EXPECT_EQ(one[3], "dim1   =      100");
    EXPECT_EQ(one[4], "nspace =        1");
}

TEST_F(FieldFilesTest, TablesAndComplexMatrices) {
    sq3::matrix<double> t(8, 8, 1.5);
    std::filesystem::create_directory("out");
    // The bounds 1 to 8 of both indices become the coordinates of the plot. The label is passed
    // with trailing blanks, which must vanish from the file names as well as from the label line.
    oa::write2dtableavs_r(1, 8, 1, 8, t.view(), "N   ", "out/");
    EXPECT_TRUE(exists("out/N_2Dplot.fld") && exists("out/N_2Dplot.dat") && exists("out/N_2Dplot.coord"));
    const auto fld = lines("out/N_2Dplot.fld");
    EXPECT_EQ(fld[9], "label  = N");
    const auto coord = lines("out/N_2Dplot.coord");
    // Both axes stand in one file, 8 + 8 lines, x first. Index 7 is thus the last x coordinate, 8,
    // and index 8 is the first y coordinate, where the count starts again at 1.
    ASSERT_EQ(coord.size(), 16u);
    EXPECT_EQ(coord[7], "0.800000E+001");
    EXPECT_EQ(coord[8], "0.100000E+001");

    sq3::matrix<std::complex<double>> c(2, 3, {1.0, 2.0});
    formats("AVS_binary_single");
    oa::write2dmatrixavs_c(std::vector<double>{0, 1}, std::vector<double>{0, 1, 2}, c.view(), "g", "g");
    const std::string b = bytes("g.dat");
    // Six points of two 4-byte reals make 48 bytes, and the record markers before and after the
    // data add 4 bytes each, 56 in total.
    ASSERT_EQ(b.size(), 6u * 8 + 8);
    // Bytes 0 to 3 are the leading marker and 4 to 7 the real part of the first point, so byte 8
    // begins its imaginary part, 2.0.
    EXPECT_EQ(real4_at(b, 8), 2.0f);
    EXPECT_EQ(lines("g.fld")[6], "veclen =        2");
}

TEST_F(FieldFilesTest, VectorFields) {
    // The first extent is the vector component and the second the grid point: three components at
    // two points. The writer compares the first extent with the vector dimension it is given.
    sq3::matrix<double> vec(3, 2, 1.0);
    oa::writevectorfieldavs(1, std::vector<double>{0, 1}, std::vector<double>{0}, std::vector<double>{0},
                            vec.view(), 3, "E", "e");
    EXPECT_EQ(lines("e.dat")[0], " 0.100000E+001 0.100000E+001 0.100000E+001 ");
    EXPECT_EQ(lines("e.fld")[8], "label  = E_x  E_y  E_z");
    EXPECT_FALSE(exists("e.v"));
    auto r = run([&] {
        // The matrix has three rows but a vector dimension of 2 is claimed. The mismatch is
        // reported before a header file appears.
        oa::writevectorfieldavs(1, std::vector<double>{0, 1}, {}, {}, vec.view(), 2, "E", "bad");
    });
    EXPECT_TRUE(contains(r.out, "Error write_vectorfield_avs: SIZE(vecM, DIM = 1) /= DimVector"));
    EXPECT_FALSE(exists("bad.fld"));
    // Extents are component, x, y, z. The text file has one line a point, 2 * 3 * 1 = 6, with both
    // components side by side.
    sq3::array4<double> f({2, 2, 3, 1}, 0.5);
    oa::writevectorfieldmatrixavs(2, std::vector<double>{0, 1}, std::vector<double>{0, 1, 2},
                                  std::vector<double>{0}, f, 2, "u", "u");
    EXPECT_EQ(lines("u.dat").size(), 6u);
    EXPECT_EQ(lines("u.dat")[0], " 0.500000E+000 0.500000E+000 ");
}

// Text written and read back gives the printed digits; binary records give
// the values bit for bit.
TEST_F(FieldFilesTest, ReadBackTextAndBinaryFields) {
    const std::vector<double> x = {0, 0.5, 1.0}, y = {-2, 2};
    sq3::array3<double> m({3, 2, 1});
    // The values mix signs, a zero and exponents from -12 to 30, all within single precision
    // range, so that the number format is tried at its awkward places.
    const double vals[6] = {1.234567, -9.87654321e-12, 0.0, 3.3e30, -0.1, 42.0};
    for (int k = 0; k < 6; ++k)
        m.flat()[static_cast<std::size_t>(k)] = vals[k];
    oa::writematrixavs_r(x, y, std::vector<double>{0}, m, "f", "f");
    sq3::out::capture cap;
    const auto s = oa::get_size_coordinates_avs("f", 2);
    EXPECT_EQ(s.dim1, 3);
    EXPECT_EQ(s.dim2, 2);
    EXPECT_EQ(s.dim3, 1);
    // zv is longer than the third dimension and filled with 7.0 on purpose: the reader has to
    // overwrite the whole vector of the axis a 2D field lacks with 0, not just its first element.
    std::vector<double> xv(3), yv(2), zv(4, 7.0);
    oa::read_coordinates_avs("f", 2, 3, 2, 1, xv, yv, zv);
    EXPECT_EQ(xv, x);
    EXPECT_EQ(yv, y);
    EXPECT_EQ(zv, std::vector<double>(4, 0.0));
    sq3::matrix<double> back(3, 2);
    oa::read_avs_real("f", 2, back.view());
    // The text keeps six significant digits, so 1.234567 comes back as 1.23457. The expected value
    // is therefore the printed number parsed again, not the original double.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(back.data()[k], std::stod(sq3::field_text::number(vals[k]))) << k;
    EXPECT_TRUE(contains(cap.str(), " reading  ... read_AVS_real: Done."));

    sq3::array3<std::complex<double>> c({3, 2, 1});
    // Pairs each value with the negated value from the other end, so real and imaginary parts
    // differ at every point; point 0 is (1.234567, -42). A reader that swaps parts or skips lines
    // cannot pass by chance.
    for (int k = 0; k < 6; ++k)
        c.flat()[static_cast<std::size_t>(k)] = {vals[k], -vals[5 - k]};
    oa::writematrixavs_c(x, y, std::vector<double>{0}, c, "c", "c");
    // The complex reader takes one point a line: the grid-vector layout of
    // four numbers a line. Written here in that layout from the same values.
    {
        // The braces end the life of the text_file before read_avs_complex opens the same file. Of
        // the four numbers on a line, the reader returns the first two; the modulus and the
        // absolute imaginary part are there for the layout.
        sq3::field_text::text_file f("p.dat", "test");
        for (const auto& z : c) {
            const double r[4] = {z.real(), z.imag(), std::abs(z), std::fabs(z.imag())};
            f.numbers(r, 4);
        }
    }
    sq3::matrix<std::complex<double>> cb(3, 2);
    oa::read_avs_complex("p", 2, cb.view());
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(cb.data()[k].real(), std::stod(sq3::field_text::number(vals[k])));
        EXPECT_EQ(cb.data()[k].imag(), std::stod(sq3::field_text::number(-vals[5 - k])));
    }

    // The complex field writer's own layout, two lines a point, reads back
    // point by point (the second line of a point is not the next point).
    sq3::matrix<std::complex<double>> cw(3, 2);
    oa::read_avs_complex("c", 2, cw.view());
    // Exact equality holds although the two files are laid out differently, because both were
    // printed from the same values with the same digits.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(cw.data()[k], cb.data()[k]) << k;

    // A real field (veclen 1), as the single-band output writes real states
    // into their complex files, reads as complex values whose imaginary part
    // is 0.
    sq3::matrix<std::complex<double>> cr(3, 2, {7.0, 7.0});
    // The file f still holds the real field written at the start of the test. The target begins as
    // (7, 7), so an imaginary part the reader failed to set would show up.
    oa::read_avs_complex("f", 2, cr.view());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(cr.data()[k], std::complex<double>(back.data()[k], 0.0)) << k;

    formats("AVS_binary_double");
    oa::writematrixavs_r(x, y, std::vector<double>{0}, m, "f", "bin");
    sq3::raw_records::record_reader rd("bin.dat", "test");
    std::vector<double> bin(6);
    rd.reals_record("data", bin);
    // Compares bytes because == would let a zero of the wrong sign pass. The values form a single
    // record of six doubles in the order of flat().
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(std::memcmp(&bin[static_cast<std::size_t>(k)], &vals[k], 8), 0) << k;
}

TEST_F(FieldFilesTest, ReaderFailures) {
    // One failing call with the complete message expected from it; the comparison is for equality,
    // so file name, line number and quoted text count too.
    struct c {
        std::function<void()> call;
        const char* message;
    };
    // The header stops after dim1, so asking for two dimensions runs off its end while looking for
    // the second. The coordinate file likewise has two lines where four are requested.
    test_support::write_file("h.fld", "ndim   = 2\ndim1   =        4\n");
    test_support::write_file("h.coord", "1\n2\n");
    test_support::write_file("h.dat", " 0.1E+001\n junk\n");
    // A real field with a line that holds no number, and a line of one number
    // in a complex field (veclen 2).
    test_support::write_file("r.fld", "ndim   = 2\nveclen =        1\n");
    test_support::write_file("r.dat", " junk\n");
    test_support::write_file("w.fld", "ndim   = 2\nveclen =        2\n");
    // A complex line is one blank, 13 characters of real part, one blank and 13 of imaginary part,
    // which is where characters 2 to 28 come from. This line ends after the first number.
    test_support::write_file("w.dat", " 0.100000E+001 \n");
    std::vector<double> v(4);
    sq3::matrix<double> m(1, 2);
    sq3::matrix<std::complex<double>> z(1, 1);
    for (const c& t : {
             c{[] { oa::get_size_coordinates_avs("h", 0); },
               "Error get_size_coordinates_AVS: 'dim' out of range (dim < 1)."},
             c{[] { oa::get_size_coordinates_avs("h", 4); },
               "Error get_size_coordinates_AVS: 'dim' out of range (dim > 3)."},
             c{[] { oa::get_size_coordinates_avs("h", 2); },
               "Error get_size_coordinates_AVS: the file 'h.fld' ends after 2 lines, more were expected."},
             c{[&] { oa::read_coordinates_avs("h", 1, 4, 1, 1, v, v, v); },
               "Error read_coordinates_AVS: the file 'h.coord' ends after 2 lines, more were expected."},
             c{[&] { oa::read_avs_real("h", 2, m.view()); },
               "Error read_AVS_real: file 'h.dat', line 2: no number in the first 18 characters in ' junk'."},
             c{[&] { oa::read_avs_real("h", 3, m.view()); },
               "Error read_AVS_real: dim /= 2 not implemented yet."},
             c{[&] { oa::read_avs_complex("h", 1, z.view()); },
               "Error read_AVS_complex: dim /= 2 not implemented yet."},
             c{[&] { oa::read_avs_complex("r", 2, z.view()); },
               "Error read_AVS_complex: file 'r.dat', line 1: no number of a real field (veclen 1) in the "
               "first 18 characters in ' junk'."},
             c{[&] { oa::read_avs_complex("w", 2, z.view()); },
               "Error read_AVS_complex: file 'w.dat', line 1: no real and imaginary part in characters 2 to "
               "28 in ' 0.100000E+001 '."},
         }) {
        const auto r = run(t.call);
        EXPECT_EQ(r.status, 1) << t.message;
        EXPECT_EQ(r.message, t.message);
    }
    // The first line that holds the key wins, wherever the key stands.
    test_support::write_file("k.fld", "# dim1 of this field:= 7 \ndim1   =        4\n");
    sq3::out::capture cap;
    EXPECT_EQ(oa::get_size_coordinates_avs("k", 1).dim1, 7);
}

TEST_F(FieldFilesTest, ScriptsOfKnownFields) {
    const std::vector<double> x = {0, 1}, y = {0, 1};
    sq3::matrix<double> m(2, 2, 1.0);
    // The script is a by-product of writing a field whose name is known. The trailing blanks of
    // the name must not reach the file name.
    oa::write2dmatrixavs_r(x, y, m.view(), "p", "material_grid2D   ");
    const auto s = lines("material_grid2D.v");
    ASSERT_EQ(s.size(), 145u);
    EXPECT_EQ(s[0], "APPS.SingleWindowApp SingleWindowApp<NEdisplayMode=\"maximized\"> {");
    EXPECT_TRUE(contains(test_support::read_file("material_grid2D.v"), "text = \"Material grid 2D\";"));
    EXPECT_TRUE(
        contains(test_support::read_file("material_grid2D.v"), " filename = \".\\\\material_grid2D.fld\";"));

    // The label must match the dimension, letter case counts, 1D never gets a script.
    oa::generateavsfile(3, "material_grid2D", "");
    oa::generateavsfile(2, "Material_grid2D", "");
    oa::generateavsfile(1, "potential1D", "");
    EXPECT_FALSE(exists("material_grid3D.v") || exists("Material_grid2D.v") || exists("potential1D.v"));
    const auto r = run([] { oa::generateavsfile(4, "x"); });
    EXPECT_EQ(r.status, 1);

    oa::generateavsfile(3, "potential3D");
    const std::string p3 = test_support::read_file("potential3D.v");
    EXPECT_TRUE(contains(p3, "   GEOMS.Axis3D Axis3D<NEx=44.,NEy=242.> {\n"));
    EXPECT_TRUE(contains(p3, "      view_in => <-.Uviewer3D.Scene_Selector.curr_view;\n"));
    EXPECT_TRUE(contains(p3, "   MODS.isovolume isovolume<NEx=308.,NEy=121.> {\n"));
    EXPECT_FALSE(contains(p3, "surf_plot<NEx=209.,NEy=341.>"));

    // The energy-resolved kind: its own script name, the field's own file names, and the interpolation
    // script.
    std::filesystem::create_directory("n");
    // The directory is given without a closing slash, unlike "out/" in the table test, and the
    // files still land inside it.
    oa::generateavsfile(2, "spectral_ind000_real_avs", "n");
    const std::string ldos = test_support::read_file("n/LDOS_ind000.v");
    EXPECT_TRUE(contains(ldos, " filename = \".\\\\spectral_ind000_real_avs.fld\";"));
    EXPECT_TRUE(contains(ldos, "               <-.<-.<-.LegendHoriz.GroupObject.obj\n"));
    EXPECT_TRUE(contains(ldos, "         scale = 0.;\n         offset = -0.04;\n"));
    EXPECT_TRUE(contains(ldos, "pot_ind000_avs.fld"));
    // Ties the length to the plain 2D script: 145 + 1 + 1 + 14 + 95 = 256 lines. A line added to
    // the part both share moves both sides together, but the 145 checked above has to change with
    // it.
    EXPECT_EQ(lines("n/LDOS_ind000.v").size(), lines("material_grid2D.v").size() + 1u + 1u + 14u + 95u);
    const auto interp = lines("n/spectral_ind000_real_avs_interpolation.v");
    ASSERT_EQ(interp.size(), 139u);
    EXPECT_TRUE(
        contains(test_support::read_file("n/spectral_ind000_real_avs_interpolation.v"),
                 "\n     filename = \".\\\\spectral_ind000_real_avs_interpolation_printfield_z.dat\";\n"));
    // Same kind of field with index 001 instead of 000: no interpolation script is produced for
    // it.
    oa::generateavsfile(2, "spectral_ind001_real_avs", "n");
    EXPECT_FALSE(exists("n/spectral_ind001_real_avs_interpolation.v"));
}
