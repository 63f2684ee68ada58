// The three files of a field: number layout, header, coordinates, text and
// binary data, and the failures that stop before or while writing.
#include "common/fortran_format.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include "field_files_fixture.hpp"

#include <cmath>
#include <complex>

namespace oa = sq3::out_avs;
using test_support::contains;

namespace {

sq3::array3<double> ramp(int n1, int n2, int n3) {
    sq3::array3<double> m({n1, n2, n3});
    double v = -1.5;
    for (double& x : m)
        x = (v += 0.37);
    return m;
}

} // namespace

// Each text is 13 characters wide with six digits and a three-digit exponent. The mantissa lies
// below one, so 1e-300 is written with exponent -299. A negative number gives up the zero before
// the point to make room for its sign.
TEST(NumberLayout, FixedCases) {
    struct c {
        double v;
        const char* text;
    };
    // 9.9999996 is the carry case: rounded to six digits the mantissa becomes 1.000000, so it has
    // to be written as 0.100000 with the exponent one higher, +002 instead of +001.
    for (const c& t : {c{1.234567, "0.123457E+001"}, c{0.0, "0.000000E+000"}, c{-1.234567, "-.123457E+001"},
                       c{9.9999996, "0.100000E+002"}, c{1e-300, "0.100000E-299"}, c{-0.05, "-.500000E-001"},
                       c{19.999, "0.199990E+002"}, c{1.0e100, "0.100000E+101"}})
        EXPECT_EQ(sq3::field_text::number(t.v), t.text) << t.v;
}

// The fast layout agrees with the program's edit-descriptor layer for values
// over the whole range of magnitudes, ties of the sixth digit included.
TEST(NumberLayout, AgreesWithEditDescriptor) {
    // 123456.5 and 999999.5 are exact in binary, so they are true ties at the sixth digit, while
    // decimal literals such as 0.12345650 lie only close to one. The list also holds the smallest
    // subnormal and the largest finite double, where scaling by a power of ten is most delicate.
    std::vector<double> values = {0.1,        0.5,        0.9999995,
                                  0.12345650, 0.12345750, 1.0 / 3.0,
                                  2.5e-7,     4.9e-324,   1.7976931348623157e308,
                                  123456.5,   999999.5};
    // The exponents run from -310 to 306 in steps of 7, so the first ones give subnormal numbers
    // and the last ones need three exponent digits.
    for (int e = -310; e <= 308; e += 7)
        for (double m : {1.0, 1.2345678, 9.87654321, 5.0000005})
            values.push_back(m * std::pow(10.0, e));
    for (double v : values)
        for (double s : {1.0, -1.0}) {
            if (!std::isfinite(s * v) || s * v == 0.0) continue;
            // Width 13, six digits and three exponent digits are the edit descriptor E13.6E3, the
            // layout that number() has to reproduce.
            EXPECT_EQ(sq3::field_text::number(s * v), sq3::fortran_format::format_e(s * v, 13, 6, 3))
                << s * v;
        }
}

// A text file writes each number as its own text whether or not it repeats
// the number before it: runs, alternations, the two zeros and values of one
// text but different bits; lines of list-directed numbers as free_format
// writes them.
TEST_F(FieldFilesTest, NumbersInAFileKeepTheirTexts) {
    // 0.1234564 and 0.1234563 are the pair with one six-digit text, 0.123456E+000, but different
    // bits. Here 0.0 is followed directly by -0.0, which compares equal to it, so a writer that
    // reused a text on == alone would lose the sign.
    const std::vector<double> values = {0.0, 0.0,  -0.0, 1.0,   1.0,  1.0,       2.0,       1.0,    -1.0, 0.0,
                                        1.0, 1e-7, 1e-7, 1e300, -0.0, 0.1234564, 0.1234563, 5e-324, -2.5};
    {
        // The inner block ends the life of the writer before the file is read back for the
        // comparison.
        sq3::field_text::text_file f("n.dat", "test");
        for (double v : values)
            f.number(v);
        // All 19 numbers stand on this one line with nothing between them, since number() adds no
        // separator: 19 times 13 characters.
        f.end_line();
        // Only full groups of three are written: k runs 0, 3, ..., 15, which covers 18 of the 19
        // values. The last one, -2.5, appears in the first line only. The loop that builds the
        // expected text has to use the same bounds.
        for (std::size_t k = 0; k + 2 < values.size(); k += 3) {
            for (std::size_t j = k; j < k + 3; ++j)
                f.free_number(values[j]);
            f.end_line();
        }
        f.close();
    }
    // The expected text comes from the functions that format a value by itself, without any
    // knowledge of the value before it, so a difference points to the state kept by the file
    // writer.
    std::string expected;
    for (double v : values)
        expected += sq3::field_text::number(v);
    expected += '\n';
    for (std::size_t k = 0; k + 2 < values.size(); k += 3)
        expected += sq3::fortran_format::free_format({values[k], values[k + 1], values[k + 2]}) + '\n';
    EXPECT_EQ(bytes("n.dat"), expected);
}

// Lines of numbers keep each column's text apart from the others' and follow
// every change of a value, by one bit or by sign alone: a column that repeats
// (1.0, 0.0) between columns that change, a last line shorter than the group,
// more columns than the writer keeps texts for, and a column of list-directed
// numbers written through its kept text.
TEST_F(FieldFilesTest, RepeatedColumnsFollowEveryChange) {
    // The next double above 1.0 has the same six-digit text as 1.0, so only a comparison of bits,
    // or a fresh formatting, tells the two apart.
    const double up = std::nextafter(1.0, 2.0);
    const std::vector<std::vector<double>> lines = {{0.5, 1.0, 0.0},
                                                    {0.6, 1.0, 0.0},
                                                    {0.7, up, -0.0},
                                                    {0.8, 1.0, 0.0},
                                                    {0.8, 1.0, 0.0},
                                                    {-0.8, -1.0, 1e-7},
                                                    {0.9, 0.1234565, 0.1234565000000001},
                                                    {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0},
                                                    {11.0, 1.0, 0.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 1.0},
                                                    {1.0, 1.0}};
    {
        sq3::field_text::text_file f("c.dat", "test");
        // The second argument is the number of values per text line. A row of 11 therefore gives
        // lines of 3, 3, 3 and 2 values, and each row starts on a new line.
        for (const auto& line : lines)
            f.numbers(line, 3);
        // One memo lives through all rows and serves the second column alone. It sees 1.0, 1.0,
        // up, 1.0, 1.0, -1.0 and so on, which covers both a repeat and a change. The first column
        // goes through the overload without a memo.
        sq3::field_text::text_file::free_memo memo;
        for (const auto& line : lines) {
            f.free_number(line[0]);
            f.free_number(line[1], memo);
            f.end_line();
        }
        f.close();
    }
    std::string expected;
    for (const auto& line : lines) {
        for (std::size_t k = 0; k < line.size(); ++k) {
            expected += ' ' + sq3::field_text::number(line[k]);
            if ((k + 1) % 3 == 0) expected += '\n';
        }
        // A row that does not fill its last group ends with a blank, because the format writes the
        // blank of the next item before it finds that no value is left. For 11 values this follows
        // the 10th and 11th; a row of 3 ends without it.
        if (line.size() % 3 != 0) expected += " \n";
    }
    for (const auto& line : lines)
        expected += sq3::fortran_format::free_format({line[0], line[1]}) + '\n';
    EXPECT_EQ(bytes("c.dat"), expected);
}

TEST_F(FieldFilesTest, FileNamesWithAndWithoutDirectory) {
    const auto plain = oa::get_filenames("field   ");
    EXPECT_EQ(plain.fld, "field.fld");
    EXPECT_EQ(plain.dat, "field.dat");
    EXPECT_EQ(plain.coord, "field.coord");
    EXPECT_EQ(oa::get_filenames("field", "out/").fld, "out/field.fld");
    // A directory without a trailing separator is joined with one.
    EXPECT_EQ(oa::get_filenames("field", "out").coord, "out/field.coord");
    // A name made from a label keeps its file inside the directory.
    EXPECT_EQ(oa::get_filenames("../In/Ga\tAs", "out/").dat, "out/.._In_Ga_As.dat");
    // The first argument is the path that is opened, the second the name written into the header.
    // Only the latter is shown here to have its slash replaced, so that the header names the same
    // file as get_filenames would.
    oa::writeavsfile_fld("l.fld", "a/b", "x", false, "------", 1, 1, 1, 1, 1);
    EXPECT_TRUE(contains(lines("l.fld").back(), "file=a_b.coord"));
}

TEST_F(FieldFilesTest, OneDimensionalTextScalarField) {
    const std::vector<double> x = {0.0, 1.5, 3.0};
    const auto m = ramp(3, 1, 1);
    // The last four numbers are the components per point and the three extents; the one before
    // them is the dimension of the field. The header, coordinate and data writers are separate
    // calls, so the caller must give all three the same extents.
    oa::writeavsfile_fld("f.fld", "f", "pot", false, "------", 1, 1, 3, 1, 1);
    oa::writeavsfile_coord("f.coord", 1, 3, 1, 1, x, {}, {});
    oa::writeavsfile_dat_r("f.dat", false, "------", 3, 1, 1, m);
    const std::vector<std::string> fld = {
        "# AVS/Express field file",
        "#",
        "ndim   = 1",
        "dim1   =        3",
        "nspace =        1",
        "veclen =        1",
        "data   = float",
        "field  = rectilinear",
        "label  = pot",
        " ",
        "variable  1  file=f.dat    filetype=ascii        skip=0  offset=0  stride=1",
        " ",
        "coord 1      file=f.coord  filetype=ascii        skip=0  offset=     0  stride=1",
    };
    EXPECT_EQ(lines("f.fld"), fld);
    EXPECT_EQ(lines("f.coord"),
              (std::vector<std::string>{"0.000000E+000", "0.150000E+001", "0.300000E+001"}));
    // Each text line is what the edit descriptor "(2(" ", E13.6E3))" writes for one value.
    const auto dat = lines("f.dat");
    // The size is asserted before the lines are indexed, since a short file would otherwise be
    // read out of range.
    ASSERT_EQ(dat.size(), 3u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(dat[static_cast<std::size_t>(i - 1)],
                  sq3::fortran_format::render("(2(\" \", E13.6E3))", {m(i, 1, 1)}).at(0));
}

// The three extents differ, so a mixed-up axis changes an offset. The coordinates of all axes
// follow one another in one file: x starts at 0, y at 10 and z at 10 + 20 = 30, for 60 lines in
// all.
TEST_F(FieldFilesTest, ThreeDimensionalOffsetsAndCoordinates) {
    std::vector<double> x(10, 1.0), y(20, 2.0), z(30, 3.0);
    oa::writeavsfile_fld("g.fld", "g", "n", false, "------", 3, 1, 10, 20, 30);
    oa::writeavsfile_coord("g.coord", 3, 10, 20, 30, x, y, z);
    const auto fld = lines("g.fld");
    EXPECT_EQ(fld[4], "dim2   =       20");
    EXPECT_EQ(fld[5], "dim3   =       30");
    EXPECT_TRUE(contains(fld[fld.size() - 3], "offset=     0  stride=1"));
    EXPECT_TRUE(contains(fld[fld.size() - 2], "coord 2      file=g.coord") &&
                contains(fld[fld.size() - 2], "offset=    10"));
    EXPECT_TRUE(contains(fld[fld.size() - 1], "offset=    30"));
    const auto coord = lines("g.coord");
    ASSERT_EQ(coord.size(), 60u);
    EXPECT_EQ(coord[9], "0.100000E+001");
    EXPECT_EQ(coord[10], "0.200000E+001");
    EXPECT_EQ(coord[30], "0.300000E+001");
}

// The whole field is one unformatted record: a 4-byte length, the values, and the same length
// again. The length counts the values only, so 24 doubles give 192 in both markers and a file of
// 200 bytes.
TEST_F(FieldFilesTest, BinaryScalarRecordFraming) {
    const auto m = ramp(4, 3, 2);
    const std::size_t n = 24;
    oa::writeavsfile_dat_r("d.dat", true, "double", 4, 3, 2, m);
    const std::string d = bytes("d.dat");
    ASSERT_EQ(d.size(), 8 * n + 8);
    EXPECT_EQ(int_at(d, 0), static_cast<int>(8 * n));
    EXPECT_EQ(int_at(d, d.size() - 4), static_cast<int>(8 * n));
    for (std::size_t p = 0; p < n; ++p)
        EXPECT_EQ(real_at(d, 4 + 8 * p), m.flat()[p]); // bit for bit, x fastest

    oa::writeavsfile_dat_r("s.dat", true, "single", 4, 3, 2, m);
    const std::string s = bytes("s.dat");
    ASSERT_EQ(s.size(), 4 * n + 8);
    EXPECT_EQ(int_at(s, 0), static_cast<int>(4 * n));
    EXPECT_EQ(int_at(s, s.size() - 4), static_cast<int>(4 * n));
    // The sixth value starts at byte 4 + 4 * 5 = 24. It is compared after rounding to float, as
    // the ramp's steps are not exact in single precision.
    EXPECT_EQ(real4_at(s, 4 + 4 * 5), static_cast<float>(m.flat()[5]));
}

TEST_F(FieldFilesTest, ComplexFieldTextAndBinary) {
    sq3::array3<std::complex<double>> m({2, 1, 1});
    m(1, 1, 1) = {3.0, -4.0};
    m(2, 1, 1) = {-1.0, 0.5};
    // The text form carries two derived columns that the binary form lacks, the modulus and the
    // absolute imaginary part. Hence veclen is 4 here and 2 for the binary header below, though
    // both calls pass 2 components.
    oa::writeavsfile_fld("c.fld", "c", "psi", false, "------", 1, 2, 2, 1, 1, true);
    oa::writeavsfile_dat_c("c.dat", false, "------", 2, 1, 1, m);
    const auto fld = lines("c.fld");
    EXPECT_EQ(fld[5], "veclen =        4");
    EXPECT_EQ(fld[8], "label  = psi_real psi_imag psi_ABS(real+i_imag) psi_ABS(imag)");
    for (int v = 1; v <= 4; ++v)
        EXPECT_TRUE(
            contains(fld[static_cast<std::size_t>(9 + v)], "offset=" + std::to_string(v - 1) + "  stride=4"))
            << fld[static_cast<std::size_t>(9 + v)];
    // Each point takes two lines of two values. 3 - 4i gives 3, -4, then modulus 5 and 4; -1 +
    // 0.5i gives a modulus of sqrt(1.25) = 1.11803.
    EXPECT_EQ(lines("c.dat"),
              (std::vector<std::string>{" 0.300000E+001 -.400000E+001", " 0.500000E+001 0.400000E+001",
                                        " -.100000E+001 0.500000E+000", " 0.111803E+001 0.500000E+000"}));

    oa::writeavsfile_fld("b.fld", "b", "psi", true, "double", 1, 2, 2, 1, 1, true);
    oa::writeavsfile_dat_c("b.dat", true, "double", 2, 1, 1, m);
    const auto bfld = lines("b.fld");
    EXPECT_EQ(bfld[5], "veclen =        2");
    EXPECT_EQ(bfld[6], "data   = double");
    EXPECT_EQ(bfld[8], "label  = psi_real psi_imag");
    EXPECT_EQ(bfld[10], "variable  1  file=b.dat    filetype=unformatted  skip=0  offset=0  stride=2");
    const std::string d = bytes("b.dat");
    // Two points of two doubles make 32 bytes plus the two markers. Real and imaginary parts
    // alternate, so the last imaginary part starts at 4 + 3 * 8 = 28.
    ASSERT_EQ(d.size(), 4u * 8 + 8);
    EXPECT_EQ(real_at(d, 4), 3.0);
    EXPECT_EQ(real_at(d, 12), -4.0);
    EXPECT_EQ(real_at(d, 28), 0.5);
}

TEST_F(FieldFilesTest, SixComponentVectorField) {
    sq3::array4<double> m({6, 2, 1, 1});
    // The component is the fastest index, so the first point holds 1 to 6 and the second 7 to 12.
    // The second data line must therefore start with 7; with the points running fastest it would
    // not.
    for (std::size_t p = 0; p < m.size(); ++p)
        m.flat()[p] = static_cast<double>(p + 1);
    oa::writeavsfile_fld("v.fld", "v", "eps", false, "------", 1, 6, 2, 1, 1);
    oa::writeavsfile_dat_vector_r("v.dat", false, "------", 6, 2, 1, 1, m);
    const auto fld = lines("v.fld");
    EXPECT_EQ(fld[8], "label  = eps_x  eps_y  eps_z  eps_xy eps_xz eps_yz");
    EXPECT_TRUE(contains(fld[15], "variable  6") && contains(fld[15], "offset=5  stride=6"));
    const auto dat = lines("v.dat");
    ASSERT_EQ(dat.size(), 2u);
    EXPECT_EQ(dat[1], " 0.700000E+001 0.800000E+001 0.900000E+001 0.100000E+002 0.110000E+002 0.120000E+002");
}

TEST_F(FieldFilesTest, FormatChoicePerDimension) {
    namespace co = sq3::control_output;
    // These words replace the common one set by the fixture. Each query looks up the word of the
    // dimension it is given, and a word that is not binary yields the filler "------" as its
    // precision.
    co::output_format1d_c = "Origin";
    co::output_format2d_c = "AVS_binary_single";
    co::output_format3d_c = "AVS_binary_double";
    EXPECT_FALSE(oa::avs_binary(1));
    EXPECT_EQ(oa::avs_binaryprecision(1), "------");
    EXPECT_TRUE(oa::avs_binary(2));
    EXPECT_EQ(oa::avs_binaryprecision(2), "single");
    EXPECT_EQ(oa::avs_binaryprecision(3), "double");
    // A dimension outside 1 to 3 ends the program with status 1, so the call has to go through
    // run(), which captures the stop and its output.
    const auto r = run([] { oa::avs_binary(4); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error AVS_binary: dim ill-defined. dim =            4"));
}

// Failures of the header writer, and how much of the header exists then.
TEST_F(FieldFilesTest, HeaderFailures) {
    struct c {
        bool binary;
        const char* precision;
        int dimvector;
        bool complex;
        const char* message;
        // The count shows where the writer stopped. A bad precision is noticed at the data line,
        // after the six lines up to veclen; a component count without a label form at the label
        // line, after eight. The complex case is refused before the file is opened.
        int lines_left; // -1: no file
    };
    for (const c& t :
         {c{false, "------", 3, true, "Error WriteAVSFile_fld: DimVector /= 2 .AND. complexL", -1},
          c{true, "quad", 1, false, "I expect either 'single' or 'double' precision.", 6},
          c{false, "------", 4, false, "Error WriteAVSFile_fld: DimVector =            4", 8}}) {
        // Without this a header left by the case before could satisfy, or spoil, the check on what
        // the current case wrote.
        std::filesystem::remove("h.fld");
        const auto r = run([&] {
            oa::writeavsfile_fld("h.fld", "h", "x", t.binary, t.precision, 1, t.dimvector, 3, 1, 1,
                                 t.complex);
        });
        EXPECT_EQ(r.status, 1) << t.message;
        EXPECT_TRUE(contains(r.out, t.message)) << r.out;
        if (t.lines_left < 0) {
            EXPECT_FALSE(exists("h.fld"));
        } else
            EXPECT_EQ(lines("h.fld").size(), static_cast<std::size_t>(t.lines_left)) << t.message;
    }
}

TEST_F(FieldFilesTest, DataFailures) {
    const auto m = ramp(3, 2, 1);
    // The field has extents 3, 2, 1 but the call claims 3 for the second. Extents are checked
    // before the file is opened, so nothing is created.
    auto r = run([&] { oa::writeavsfile_dat_r("e.dat", false, "------", 3, 3, 1, m); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error WriteAVSFile_dat: dim2 /= SIZE(matrixM(1,:,1))"));
    EXPECT_FALSE(exists("e.dat"));
    r = run([&] { oa::writeavsfile_dat_r("e.dat", true, "half", 3, 2, 1, m); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " PrecisionC = half"));
    // The precision word is looked at only after the file has been opened, so this failure leaves
    // an empty file behind, unlike the one above.
    EXPECT_TRUE(exists("e.dat"));
    EXPECT_EQ(bytes("e.dat").size(), 0u);
}
