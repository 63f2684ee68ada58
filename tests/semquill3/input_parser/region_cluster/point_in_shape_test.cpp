// The point-in-shape tests of every base geometry, as a table of cases.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sq3::mod_cluster_regions;
using G = base_geometry;

namespace {

// The name lookups in NamesSelectTheTest pass this table. The order of the entries matters: the
// last of them has to come out as G::triangular_prism.
const base_geometry_names names{
    "line",    "rectangle", "triangle",      "semi-ellipse",      "cuboid",
    "obelisk", "cone",      "semiellipsoid", "hexagonal-obelisk", "triangular-prism"};

// Cosine of 30 degrees. A regular hexagon whose flat sides lie 2 from the centre has its corners
// at 2 / c30, about 2.3094.
constexpr double c30 = 0.8660254037844387;

// One row of the table. The values are the flat list of numbers that describes the shape, the
// point has one coordinate per axis of the geometry, and `what` is printed when the row fails.
struct shape_case {
    const char* what;
    G geometry;
    std::vector<double> values;
    std::vector<double> point;
    bool inside;
};

// Base bounds as lower and upper pairs for x, y and z, then the same for the top. The base is 0 to
// 4 at z = 0 and the top 1 to 3 at z = 2, so the section halfway up, at z = 1, is 0.5 to 3.5.
const std::vector<double> frustum{0, 4, 0, 4, 0, 0, 1, 3, 1, 3, 2, 2};
// Base and top have the same bounds, so the section stays the same from z = 0 to z = 3 and the
// cases can concentrate on the outline of the hexagon.
const std::vector<double> hex_prism{0, 4, 0, 4, 0, 0, 0, 4, 0, 4, 3, 3};
// The top lies in the base plane, a body of zero height. Even the centre of the base is expected
// outside, and a division by the height must not upset that answer.
const std::vector<double> flat_top{0, 4, 0, 4, 0, 0, 1, 3, 1, 3, 0, 0};
// Six corners as x, y, z triples, the base triangle at z = 1 and then the top one at z = 3. The
// top is shifted by 10 in x and y, which shows that only its height counts: (1, 1, 3) is inside,
// (11, 11, 2) is not.
const std::vector<double> prism_corners{0, 0, 1, 4, 0, 1, 0, 4, 1, 10, 10, 3, 14, 10, 3, 10, 14, 3};

// Bounds belong to the shape, so many points sit exactly on an edge. The obelisk accepts -5e-15
// but not -2e-14, while the cone rejects even 4 + 1e-15, which rounds to the next double above 4.
// The semiellipsoid of height 3 has radius 2 * sqrt(1 - 4/9) = 2 * sqrt(5/9) at height 2. The
// semi-ellipse with its top at x = 1 has half-axis 1 to the left and 3 to the right: (0.1, 1)
// gives 0.81 + 0.25 > 1 and is outside, (2.9, 1) gives about 0.40 + 0.25 and is inside.
const shape_case cases[] = {
    {"interval, lower end", G::box_1d, {0, 1}, {0}, true},
    {"interval, upper end", G::box_1d, {0, 1}, {1}, true},
    {"interval, just beyond", G::box_1d, {0, 1}, {1.0000000001}, false},
    {"rectangle, corner", G::box_2d, {0, 1, 2, 3}, {1, 2}, true},
    {"rectangle, outside on axis 2", G::box_2d, {0, 1, 2, 3}, {0.5, 3.5}, false},
    {"cuboid, inside", G::box_3d, {0, 1, 0, 1, 0, 1}, {0.5, 0.5, 1}, true},
    {"cuboid, outside on axis 3", G::box_3d, {0, 1, 0, 1, 0, 1}, {0.5, 0.5, 1.5}, false},

    {"obelisk, within the tolerance", G::obelisk, frustum, {-5e-15, 2, 0}, true},
    {"obelisk, beyond the tolerance", G::obelisk, frustum, {-2e-14, 2, 0}, false},
    {"obelisk, section at height 1", G::obelisk, frustum, {0.5, 3.5, 1}, true},
    {"obelisk, outside the section at height 1", G::obelisk, frustum, {0.49, 2, 1}, false},
    {"obelisk, above the top", G::obelisk, frustum, {2, 2, 2.1}, false},
    {"obelisk, top in the base plane", G::obelisk, flat_top, {2, 2, 0}, false},

    {"cone, rim of the base", G::cone, frustum, {4, 2, 0}, true},
    {"cone, beyond the rim", G::cone, frustum, {4 + 1e-15, 2, 0}, false},
    {"cone, radius 1.5 at height 1", G::cone, frustum, {3.5, 2, 1}, true},
    {"cone, outside radius 1.5", G::cone, frustum, {3.51, 2, 1}, false},
    {"cone, corner of the base box", G::cone, frustum, {3.9, 3.9, 0}, false},
    {"cone, rim of the top", G::cone, frustum, {2, 3, 2}, true},
    {"cone, top in the base plane", G::cone, flat_top, {2, 2, 0}, false},

    {"semiellipsoid, inside the circle at height 2",
     G::semiellipsoid,
     {0, 4, 0, 4, 0, 0, 2, 2, 3},
     {2 + 2 * std::sqrt(5.0 / 9.0) - 1e-9, 2, 2},
     true},
    {"semiellipsoid, outside the circle at height 2",
     G::semiellipsoid,
     {0, 4, 0, 4, 0, 0, 2, 2, 3},
     {2 + 2 * std::sqrt(5.0 / 9.0) + 1e-9, 2, 2},
     false},
    {"semiellipsoid, top", G::semiellipsoid, {0, 4, 0, 4, 0, 0, 2, 2, 3}, {2, 2, 3}, true},
    {"semiellipsoid below the base, lower half",
     G::semiellipsoid,
     {0, 4, 0, 4, 0, 0, 2, 2, -3},
     {2, 2, -2},
     true},
    {"semiellipsoid below the base, upper side",
     G::semiellipsoid,
     {0, 4, 0, 4, 0, 0, 2, 2, -3},
     {2, 2, 2},
     false},

    {"semi-ellipse, left end (half-axis 1)", G::semi_ellipse, {0, 4, 0, 0, 1, 2}, {0, 0}, true},
    {"semi-ellipse, right end (half-axis 3)", G::semi_ellipse, {0, 4, 0, 0, 1, 2}, {4, 0}, true},
    {"semi-ellipse, top", G::semi_ellipse, {0, 4, 0, 0, 1, 2}, {1, 2}, true},
    {"semi-ellipse, above the top", G::semi_ellipse, {0, 4, 0, 0, 1, 2}, {1, 2.01}, false},
    {"semi-ellipse, left quarter", G::semi_ellipse, {0, 4, 0, 0, 1, 2}, {0.1, 1}, false},
    {"semi-ellipse, right quarter", G::semi_ellipse, {0, 4, 0, 0, 1, 2}, {2.9, 1}, true},
    {"semi-ellipse on a base line along axis 2", G::semi_ellipse, {0, 0, 0, 4, 2, 1}, {1, 0.2}, true},
    {"semi-ellipse on a base line along axis 2, beside",
     G::semi_ellipse,
     {0, 0, 0, 4, 2, 1},
     {1.9, 3.5},
     false},

    {"hexagonal prism, flat side", G::hexagonal_obelisk, hex_prism, {4, 2, 2}, true},
    {"hexagonal prism, middle of the across-corners axis", G::hexagonal_obelisk, hex_prism, {2, 4, 2}, true},
    {"hexagonal prism, corner region", G::hexagonal_obelisk, hex_prism, {3.9, 3.9, 2}, false},
    {"hexagonal prism, just inside the corner",
     G::hexagonal_obelisk,
     hex_prism,
     {2, 2 + 2 / c30 - 1e-9, 1},
     true},
    {"hexagonal prism, just beyond the corner",
     G::hexagonal_obelisk,
     hex_prism,
     {2, 2 + 2 / c30 + 1e-9, 1},
     false},
    {"hexagonal prism, top face", G::hexagonal_obelisk, hex_prism, {2, 2, 3}, true},
    {"hexagonal prism, above the top face", G::hexagonal_obelisk, hex_prism, {2, 2, 3.01}, false},
    {"hexagonal prism, below the base", G::hexagonal_obelisk, hex_prism, {2, 2, -0.01}, false},
    {"hexagonal obelisk, top in the base plane", G::hexagonal_obelisk, flat_top, {2, 2, 0}, false},
    {"hexagonal prism of zero height",
     G::hexagonal_obelisk,
     {0, 4, 0, 4, 0, 0, 0, 4, 0, 4, 0, 0},
     {2, 2, 0},
     false},

    {"triangle, vertex", G::triangle, {0, 0, 4, 0, 0, 4}, {4, 0}, true},
    {"triangle, hypotenuse", G::triangle, {0, 0, 4, 0, 0, 4}, {2, 2}, true},
    {"triangle, just beyond the hypotenuse", G::triangle, {0, 0, 4, 0, 0, 4}, {2.0001, 2}, false},
    {"triangle, below", G::triangle, {0, 0, 4, 0, 0, 4}, {2, -0.1}, false},
    {"triangle, corners in other order", G::triangle, {4, 0, 0, 4, 0, 0}, {1, 1}, true},
    {"triangle without vertical edge, left part", G::triangle, {0, 0, 4, 4, 6, 0}, {2, 1.9}, true},
    {"triangle without vertical edge, right part", G::triangle, {0, 0, 4, 4, 6, 0}, {5, 2.1}, false},
    {"triangle with all corners on one x", G::triangle, {1, 0, 1, 2, 1, 4}, {1, 1}, false},

    {"prism, base triangle", G::triangular_prism, prism_corners, {1, 1, 1}, true},
    {"prism, top over the base triangle", G::triangular_prism, prism_corners, {1, 1, 3}, true},
    {"prism, over the shifted top triangle", G::triangular_prism, prism_corners, {11, 11, 2}, false},
    {"prism, above", G::triangular_prism, prism_corners, {1, 1, 3.01}, false},
    {"prism standing along axis 1",
     G::triangular_prism,
     {0, 0, 0, 0, 2, 0, 0, 0, 2, 5, 0, 0, 5, 2, 0, 5, 0, 2},
     {2.5, 0.5, 0.5},
     true},
};

} // namespace

TEST(PointInShape, TableOfCases) {
    // A failing row does not end the loop, so one run reports every row that is off. The argument
    // 1 is an input line number, which shows up only in error texts.
    for (const auto& c : cases)
        EXPECT_EQ(point_in_shape(c.geometry, c.values, 1, c.point), c.inside) << c.what;
}

// Compares the answers for each corner order with those for the order 0, 1, 2. Whether these
// answers are right is left to the triangle rows of the table.
TEST(PointInShape, TriangleDoesNotDependOnCornerOrder) {
    // Corners, the middle of the hypotenuse and a point just beyond it are the places where a
    // change of corner order could tip a comparison. The others lie clearly inside or outside,
    // such as (1, 3.5) with 1 + 3.5 > 4.
    const std::vector<std::vector<double>> points{{0, 0}, {4, 0},   {0, 4},    {2, 2},  {2.0001, 2},
                                                  {1, 1}, {3, 0.5}, {-0.1, 1}, {1, 3.5}};
    // Has to start in ascending order, because std::next_permutation ends after the last ordering
    // and would otherwise skip some of the six.
    std::array<int, 3> order{0, 1, 2};
    const double x[] = {0, 4, 0}, y[] = {0, 0, 4};
    do {
        // Coordinates go in as x, y pairs, corner by corner: the order 1, 0, 2 gives 4, 0, 0, 0,
        // 0, 4.
        const std::vector<double> v{x[order[0]], y[order[0]], x[order[1]],
                                    y[order[1]], x[order[2]], y[order[2]]};
        for (const auto& p : points)
            EXPECT_EQ(point_in_shape(G::triangle, v, 1, p),
                      point_in_shape(G::triangle, std::vector<double>{0, 0, 4, 0, 0, 4}, 1, p));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(PointInShape, NamesSelectTheTest) {
    shape_lists lists;
    lists[0] = {0, 1, 0, 1};       // the rectangle
    lists[1] = {0, 0, 4, 0, 0, 4}; // the triangle
    // Trailing blanks do not change the name. The point is the upper corner of the rectangle and
    // therefore inside.
    EXPECT_TRUE(is_in_region(lists, names, "rectangle   ", 1, std::vector<double>{1, 1}));
    // Outside because 3 + 3 exceeds 4, the sum of x and y on the hypotenuse.
    EXPECT_FALSE(is_in_region(lists, names, "triangle", 1, std::vector<double>{3, 3}));
    EXPECT_TRUE(is_in_region(lists, names, "triangle", 1, std::vector<double>{1, 1}));
    EXPECT_EQ(geometry_of(names, "triangular-prism"), G::triangular_prism);
    // Counted among the 3D names, where cuboid is the first and hexagonal-obelisk the fifth.
    EXPECT_EQ(list_of(G::hexagonal_obelisk), 5);

    sq3::out::capture cap;
    // A leading blank, unlike trailing ones, makes the name unknown, which prints the message and
    // then stops the program through an exception.
    EXPECT_THROW(is_in_region(lists, names, " rectangle", 1, std::vector<double>{1, 1}), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Don't know this geometry element! What do you mean with this \n"
                         " geometry element? rectangle\n");
}

TEST(PointInShape, FacesThatAreNotParallelAndPrismsOfNoOrientation) {
    struct error_case {
        G geometry;
        std::vector<double> values;
        std::string text;
    };
    const std::vector<double> tilted{0, 4, 0, 4, 0, 0, 1, 1, 1, 3, 1, 3}; // base flat in z, top in x
    // The first three shapes have a base flat in z and a top flat in x. The prism has base corners
    // at z = 1, 1 and 2, and its x and y differ too, so no axis is left along which it could
    // stand.
    const error_case errors[] = {
        {G::obelisk, tilted,
         " Base plane and top plane must be parallel for obelisk.\n"
         " Last line read from input file was line no.           17\n"},
        {G::cone, tilted,
         " Base plane and top plane of cone must be parallel.\n"
         " Last line read from input file was line no.           17\n"},
        {G::hexagonal_obelisk, tilted,
         " Base plane and top plane must be parallel for hexagonal-obelisk.\n"
         " Last line read from input file was line no.           17\n"},
        {G::triangular_prism,
         {0, 0, 1, 4, 0, 1, 0, 4, 2, 0, 0, 3, 4, 0, 3, 0, 4, 3},
         " Error is_in_region: Currently 'triangular-prism' must be oriented so\n"
         " that the triangle is perpendicular to the either the x,y or z direction.\n"
         "  e.g. for z-direction: => corner-coordinates => z1 = z2 = z3; z4 = z5 = z6\n"},
    };
    // The capture is made anew for each case, so that the text compared below holds the output of
    // this one call.
    for (const auto& e : errors) {
        sq3::out::capture cap;
        // The line number 17 comes back in the first three texts, while the prism message names no
        // line.
        EXPECT_THROW(point_in_shape(e.geometry, e.values, 17, std::vector<double>{1, 1, 0}),
                     sq3::stop_exception);
        EXPECT_EQ(cap.str(), e.text);
    }
}

TEST(PointInShape, BoundingBoxOfAHexagonCoversItsCorners) {
    std::array<double, 3> lower{}, upper{};
    // The base bounds alone would give 0 to 4 in y, but the corners reach 2 - 2.3094 = -0.3094 and
    // 2 + 2.3094 = 4.3094. A box without these tips would miss points that point_in_shape accepts.
    shape_bounding_box(G::hexagonal_obelisk, hex_prism, lower, upper);
    EXPECT_DOUBLE_EQ(lower[0], 0);
    EXPECT_DOUBLE_EQ(upper[0], 4);
    // Compared with a small tolerance, as these bounds come from a division by the rounded cosine;
    // the x and z bounds are plain input numbers.
    EXPECT_NEAR(lower[1], 2 - 2 / c30, 1e-12);
    EXPECT_NEAR(upper[1], 2 + 2 / c30, 1e-12);
    EXPECT_DOUBLE_EQ(lower[2], 0);
    EXPECT_DOUBLE_EQ(upper[2], 3);
}
