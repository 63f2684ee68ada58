// The cinchel printouts: element lists of H(k) and its derivatives, the
// debug matrix files, the tiles of H and the labelled 3 x 3 matrix.
#include "electronic_structure/TightBinding/Cinchel/hamilton_output.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"

#include "common/system_specific_module.hpp"

#include "cinchel_fixture.hpp"

#include <sstream>

using namespace sq3::cinchel;
using sq3::matrix_view;

namespace {

// Drops empty lines, so the indices used in the tests count only lines with text and do not depend
// on blank spacing in the printout.
std::vector<std::string> listed(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : test_support::lines(text))
        if (!l.empty()) out.push_back(l);
    return out;
}

TEST(CinchelMatrixFile, ModesOrderAndThreshold) {
    // 3 x 3 with a lower triangle of distinct values and a foreign upper triangle.
    sq3::farray<complex, 2> a({3, 3}, complex(0.0));
    a(1, 1) = 1.0;
    a(2, 1) = complex(2.0, 1.0);
    a(3, 1) = complex(0.0, 0.25); // its modulus is exactly the threshold: not listed
    a(3, 3) = 3.0;
    a(1, 2) = 99.0;
    // The view shares the storage of a, so whatever matrix_file_output writes through it shows up
    // in a. The checks on a(1, 2) and a(1, 3) rely on this.
    const matrix_view<complex> v(a.data(), 3, 3);
    std::ostringstream lower;
    matrix_file_output("lower ", lower, std::span(&v, 1), 3, 0.25, 0.25, 0.0, 0.0);
    const auto l = listed(lower.str());
    // Two header lines and three elements. The element (3,1) is missing because its modulus 0.25
    // has to exceed the threshold, not just reach it.
    ASSERT_EQ(l.size(), 5u) << lower.str();
    EXPECT_EQ(l[0], "  k-vector, matrix dim/matrix");
    EXPECT_EQ(l[1], "     0.250000    0.000000    0.000000        3");
    EXPECT_EQ(l[2], "     1    1     0.1000000000E+01   0.0000000000E+00");
    EXPECT_EQ(l[3], "     2    1     0.2000000000E+01   0.1000000000E+01");
    EXPECT_EQ(l[4], "     3    3     0.3000000000E+01   0.0000000000E+00");
    // In the lower mode the foreign value survives: the upper triangle is neither listed nor
    // rewritten.
    EXPECT_EQ(a(1, 2), complex(99.0));
    std::ostringstream full;
    matrix_file_output("full", full, std::span(&v, 1), 3, 0.25, 0.25, 0.0, 0.0);
    const auto f = listed(full.str());
    ASSERT_EQ(f.size(), 6u) << full.str();
    // Column by column: (1,1), (2,1), (1,2), (3,3); the upper triangle now conjugates the lower.
    EXPECT_TRUE(f[3].starts_with("     2    1"));
    EXPECT_TRUE(f[4].starts_with("     1    2     0.2000000000E+01  -0.1000000000E+01")) << f[4];
    // The full mode fills the upper triangle in place, replacing 99 by the conjugate of a(2, 1).
    // The threshold affects only the listing, so a(1, 3) is set although it is not printed.
    EXPECT_EQ(a(1, 2), complex(2.0, -1.0));
    EXPECT_EQ(a(1, 3), complex(0.0, -0.25));
    std::ostringstream none, other;
    matrix_file_output("none", none, std::span(&v, 1), 3, 0.0, 0, 0, 0);
    EXPECT_EQ(none.str(), "");
    matrix_file_output("upper", other, std::span(&v, 1), 3, 0.0, 0, 0, 0);
    // For this mode only the two header lines appear, even with a threshold of 0.
    EXPECT_EQ(listed(other.str()).size(), 2u);
}

TEST(CinchelMatrixFile, ThreeComponentsAndDebugFiles) {
    sq3::farray<complex, 3> d({2, 2, 3}, complex(0.0));
    // Only the third component is nonzero, so the element is listed only if all components are
    // examined and not just the first.
    d(2, 1, 3) = complex(0.0, 4.0);
    std::vector<matrix_view<complex>> v;
    // Each view starts at the first element of one component. The 2 x 2 slices lie one after
    // another in memory because the last index runs slowest.
    for (int q = 1; q <= 3; ++q)
        v.emplace_back(&d(1, 1, q), 2, 2);
    const auto dir = std::filesystem::temp_directory_path() / ("cinchel_mtx_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The directory and the debug level are global state shared with other tests, so both are
    // saved here and put back before the first ASSERT, which could leave the test early.
    const std::string saved = sq3::mod_cinchel_control::tightbindingdirectoryc;
    const int level = sq3::system_specific_module::debuglevel;
    // The slash is part of the setting, as the file name is joined directly to the directory text.
    sq3::mod_cinchel_control::tightbindingdirectoryc = dir.string() + "/";
    sq3::system_specific_module::debuglevel = 11;
    std::ostringstream s;
    {
        sq3::out::capture cap;
        matrix_file_output("lower", s, v, 2, 0.0, 0.25, 0.0, 0.0);
    }
    sq3::system_specific_module::debuglevel = level;
    sq3::mod_cinchel_control::tightbindingdirectoryc = saved;
    const auto l = listed(s.str());
    ASSERT_EQ(l.size(), 3u);
    // One line holds the two indices and a real and an imaginary part for each of the three
    // components: 2 + 3 * 2 = 8 numbers.
    EXPECT_EQ(test_support::numbers_of(l[2]).size(), 8u) << l[2];
    EXPECT_EQ(debug_matrix_name(0.25, 0, 0), "HamiltonianMatrix0.2500000.0000000.000000");
    // The dense copies hold the first matrix only, which is zero here.
    const std::string base = (dir / "HamiltonianMatrix0.2500000.0000000.000000").string();
    for (const char* suffix : {"_real.mtx", "_imag.mtx", "_ABS(imag).mtx", "_ABS(real+i_imag).mtx"}) {
        const auto rows = listed(test_support::read_file(base + suffix));
        ASSERT_EQ(rows.size(), 2u) << suffix;
        EXPECT_EQ(rows[0], "      0.000000000      0.000000000");
    }
    std::filesystem::remove_all(dir);
}

TEST(CinchelPrintouts, TilesOfH) {
    sq3::farray<complex, 2> h({25, 25}, complex(0.0));
    for (int r = 1; r <= 25; ++r)
        h(r, r) = 0.5 * r;
    std::string text;
    {
        sq3::out::capture cap;
        hamilton_std_output(25, matrix_view<const complex>(h.data(), 25, 25));
        text = cap.str();
    }
    const auto l = test_support::lines(text);
    // Four tiles of a header and 10 rows, then the header of 21-25 and its 5 rows.
    ASSERT_EQ(l.size(), 4u * 11 + 6) << text;
    EXPECT_EQ(l[0],
              "         1        2        3        4        5        6        7        8        9       10");
    EXPECT_EQ(l[44], "        21       22       23       24       25");
    EXPECT_EQ(l[45], " 21   10.5000   0.0000   0.0000   0.0000   0.0000");
    // Within a column block the row blocks follow each other.
    EXPECT_EQ(l[11], l[0]);
    EXPECT_TRUE(l[12].starts_with(" 11 ")) << l[12];
    EXPECT_EQ(l[22],
              "        11       12       13       14       15       16       17       18       19       20");
    EXPECT_TRUE(l[23].starts_with("  1 ")) << l[23];
    std::ostringstream m;
    matrix33_output(m, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
    EXPECT_EQ(listed(m.str())[0], "             x                 y                  z");
    // Index 0 is the header and index 1 the x row, so index 2 is y with the second inner array, 4
    // 5 6.
    EXPECT_EQ(listed(m.str())[2], " y      4.0000000000      5.0000000000      6.0000000000");
}

} // namespace
