// Directions in cubic and hexagonal lattices: unit rows, the completed
// right-handed set, and the stops on axes that do not make one.
#include "input_parser/orientation/crystal_metric.hpp"

#include "orientation_fixture.hpp"

#include <cmath>
#include <functional>

namespace cm = sq3::crystal_metric;
using test_support::run_captured;

namespace {

const sq3::matrix3 cubic{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const sq3::matrix3 hexagonal{{{1, -0.5, 0}, {-0.5, 1, 0}, {0, 0, 1}}};

double det(const sq3::matrix3& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

} // namespace

// The Levi-Civita symbol is the determinant of the unit rows it names.
TEST(CrystalMetric, LeviCivitaSymbolIsTheDeterminantOfUnitRows) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k) {
                sq3::matrix3 m{};
                m[0][i - 1] = m[1][j - 1] = m[2][k - 1] = 1;
                EXPECT_EQ(cm::eijk(i, j, k), static_cast<int>(det(m))) << i << j << k;
            }
}

// A hexagonal metric: determinant 0.75 whether built by gik or from the
// cosines, its inverse, and (1,0,0), (1/sqrt3, 2/sqrt3, 0) orthonormal in it.
TEST(CrystalMetric, HexagonalMetricDeterminantAndInverse) {
    EXPECT_NEAR(cm::det_gik(hexagonal), 0.75, 1e-15);
    EXPECT_NEAR(cm::det_gik(cm::gik()), 0.75, 1e-15);
    EXPECT_EQ(cm::gik()[0][1], -0.4999999999999998);
    EXPECT_EQ(cm::gik()[0][2], 6.123233995736766e-17);
    const auto inv = cm::gik_inv(hexagonal);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double p = 0;
            for (int m = 0; m < 3; ++m)
                p += inv[r][m] * hexagonal[m][c];
            EXPECT_NEAR(p, r == c ? 1.0 : 0.0, 1e-15) << r << c;
        }
    // The wurtzite [2-1-10] and [01-10] in three-index form: (3,0,0), (1,2,0).
    const auto r = cm::miller(hexagonal, {{{3, 0, 0}, {1, 2, 0}, {9, 9, 9}}}, 1, 2);
    expect_row(r[0], {1, 0, 0}, "x");
    expect_row(r[1], {1 / std::sqrt(3.0), 2 / std::sqrt(3.0), 0}, "y");
    expect_row(r[2], {0, 0, 1}, "z");
}

// miller keeps the two given rows' directions at unit length and completes
// the set right-handed, whatever the order of the pair; the third row of the
// input is not read.
TEST(CrystalMetric, MillerCompletesARightHandedSet) {
    const double s2 = 1 / std::sqrt(2.0), s3 = 1 / std::sqrt(3.0), s6 = 1 / std::sqrt(6.0);
    const struct {
        sq3::matrix3 v;
        int ia, ib;
        sq3::matrix3 expected;
    } cases[] = {
        {{{{1, 1, 0}, {-1, 1, 0}, {5, 5, 5}}}, 1, 2, {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}}},
        {{{{1, 1, 0}, {-1, 1, 0}, {5, 5, 5}}}, 2, 1, {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}}},
        {{{{2, 0, 0}, {5, 5, 5}, {0, 0, 3}}}, 1, 3, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {{{{2, 0, 0}, {5, 5, 5}, {0, 0, 3}}}, 3, 1, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {{{{5, 5, 5}, {-1, 1, 0}, {0, 0, 1}}}, 2, 3, {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}}},
        {{{{1, 1, -2}, {1, -1, 0}, {5, 5, 5}}}, 1, 2, {{{s6, s6, -2 * s6}, {s2, -s2, 0}, {-s3, -s3, -s3}}}},
    };
    for (const auto& c : cases) {
        const auto r = cm::miller(cubic, c.v, c.ia, c.ib);
        for (int row = 0; row < 3; ++row)
            expect_row(r[row], c.expected[row], "pair " + std::to_string(c.ia) + std::to_string(c.ib));
        EXPECT_NEAR(det(r), 1.0, 1e-14);
    }
    // The rows of the crystal axes come back unchanged.
    const auto axes = cm::norm_cxyz(cubic, cubic);
    EXPECT_EQ(axes, cubic);
}

// Every way two axes fail to make a set ends the run, naming the routine.
TEST(CrystalMetric, AxesThatMakeNoSetStop) {
    const sq3::matrix3 singular{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    const struct {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines; // expected among the printed lines
        std::string message;            // expected stop text (a prefix)
    } cases[] = {
        {"not orthogonal",
         [] {
             cm::miller(cubic, {{{1, 0, 0}, {1, 1, 0}, {0, 0, 0}}}, 1, 2);
         },
         {"The two coordinate axes you gave me are not orthogonal!", "Coordinate axes numbers received: 1 2"},
         ""},
        {"the same axis twice: not orthogonal rather than an invalid pair",
         [] { cm::miller(cubic, cubic, 2, 2); },
         {"The two coordinate axes you gave me are not orthogonal!", "Coordinate axes numbers received: 2 2"},
         ""},
        {"an axis number outside 1 to 3",
         [] { cm::miller(cubic, cubic, 0, 2); },
         {"Coordinate axes numbers received: 0 2", "Are you joking?"},
         ""},
        {"a zero row",
         [] {
             cm::miller(cubic, {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1, 2);
         },
         {},
         "Error miller: Division by zero: direction 1"},
        {"a singular metric",
         [&] { cm::miller(singular, cubic, 1, 2); },
         {},
         "Error miller: Division by zero: the lattice metric is singular"},
        {"crystal axes not orthogonal",
         [] {
             cm::norm_cxyz(cubic, {{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}}});
         },
         {"The coordinate axes you gave me are not orthogonal!"},
         ""},
        {"crystal axes left-handed",
         [] {
             cm::norm_cxyz(cubic, {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
         },
         {"Coordinate axes specified for the cartesian coordinate fixed to the",
          "seems to be not right handed."},
         ""},
        {"a zero crystal axis",
         [] {
             cm::norm_cxyz(cubic, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}});
         },
         {},
         "Error norm_cxyz: Division by zero: direction 3"},
        {"crystal axes in a singular metric",
         [&] { cm::norm_cxyz(singular, cubic); },
         {},
         "Error norm_cxyz: Division by zero: the lattice metric is singular"},
    };
    for (const auto& c : cases) {
        const auto r = run_captured(c.call);
        ASSERT_EQ(r.status, 1) << c.what;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": " << l << "\n" << r.out;
        EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << c.what << ": " << r.message;
    }
}
