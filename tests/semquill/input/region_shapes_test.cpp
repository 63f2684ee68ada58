// The shapes of a structure region, reached through a region as the structure section makes them: which
// points each holds, the boundary rule for planes shared by two shapes, and the stops for shapes that
// cannot be built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bound_group.hpp"
#include "input/region_g.hpp"

using semquill::Point3;
using semquill::RegionG;
using sq_test::bindGroup;

namespace {

struct PointCase {
    std::string shapes; // the body of a region
    Point3 point;
    bool inside;
};

const char* const cube = "cuboid { x = [0, 10] y = [0, 10] z = [0, 10] }";
const char* const unitObelisk = "obelisk { base_x = [0, 1] base_y = [0, 1] base_z = [0, 0] top_x = [0, 1] "
                                "top_y = [0, 1] top_z = [1, 1] }";
const char* const pyramid = "obelisk { base_x = [0, 10] base_y = [0, 10] top_x = [5, 5] top_y = [5, 5] "
                            "base_z = [0, 0] top_z = [10, 10] }";
const char* const hexagon = "hexagon_obelisk { base_x = [0, 4] base_y = [0, 8] base_z = [0, 0] "
                            "top_x = [0, 4] top_y = [0, 8] top_z = [1, 1] ";
const char* const semiellipsoid = "semiellipsoid { base_x = [-5, 5] base_y = [-3, 3] base_z = [0, 0] ";
const char* const cone = "cone { base_x = [-5, 5] base_y = [-5, 5] base_z = [0, 0] top = [0, 0, 10] ";

std::string with(const char* open, const char* rest) {
    return std::string(open) + rest;
}

} // namespace

TEST(RegionShapes, WhichPointsEachShapeHolds) {
    const std::vector<PointCase> cases = {
        {cube, {0, 0, 0}, true},
        {cube, {10, 5, 5}, false},
        {cube, {5, 5, 10}, false},
        {"cuboid { x = [10, 0] y = [0, 10] z = [0, 10] }", {0, 0, 0}, true},
        {"cuboid { x = [10, 0] y = [0, 10] z = [0, 10] }", {10, 5, 5}, false},
        // A plane shared by two boxes belongs to the one on its larger-x side.
        {"cuboid { x = [10, 20] y = [0, 10] z = [0, 10] }", {10, 5, 5}, true},
        {"cuboid { x = [3, 3] y = [0, 10] z = [0, 10] }", {3, 5, 5}, false},
        {"line { x = [0, 1] }", {0.5, -1e6, 1e6}, true},
        {"rectangle { x = [0, 1] y = [0, 1] }", {0.5, 0.5, 1e6}, true},
        {"rectangle { x = [0, 1] y = [0, 1] }", {0.5, 1, 0}, false},
        {"everywhere {}", {-1e9, 3, 1e9}, true},
        // The unit cube as a solid behaves like the box; within 1e-8 nm of a face a point counts as on it,
        // which is inside for a face with a lexicographically non-negative normal and outside otherwise.
        {unitObelisk, {0, 0, 0}, true},
        {unitObelisk, {1, 0.5, 0.5}, false},
        {unitObelisk, {0.5, 1, 0.5}, false},
        {unitObelisk, {0.5, 0.5, 1}, false},
        {unitObelisk, {0.5, 0.5, -5e-9}, true},
        {unitObelisk, {0.5, 0.5, -2e-8}, false},
        {unitObelisk, {-5e-9, 0.5, 0.5}, true},
        {unitObelisk, {0.5, 0.5, 1 + 5e-9}, false},
        {unitObelisk, {1 + 5e-9, 0.5, 0.5}, false},
        {unitObelisk, {0.5, 0.5, 1 - 2e-8}, true},
        // Base and top exchanged give the same solid.
        {"obelisk { base_x = [0, 1] base_y = [0, 1] base_z = [10, 10] top_x = [0, 1] top_y = [0, 1] "
         "top_z = [0, 0] }",
         {0.5, 0.5, 9.9},
         true},
        {pyramid, {5, 5, 9.9}, true},
        {pyramid, {1, 1, 9}, false},
        {pyramid, {1, 1, 0.5}, true},
        // In two dimensions: the stacking axis is y, z spans the default -1 to 1 nm.
        {"trapezoid { base_y = [0, 0] top_y = [4, 4] base_x = [0, 10] top_x = [3, 7] }", {5, 2, 0}, true},
        {"trapezoid { base_y = [0, 0] top_y = [4, 4] base_x = [0, 10] top_x = [3, 7] }", {5, 2, -1}, true},
        {"trapezoid { base_y = [0, 0] top_y = [4, 4] base_x = [0, 10] top_x = [3, 7] }", {5, 2, 1}, false},
        {"trapezoid { base_y = [0, 0] top_y = [4, 4] base_x = [0, 10] top_x = [3, 7] }", {1, 3.9, 0}, false},
        // The hexagon (2, 0), (4, 2), (4, 6), (2, 8), (0, 6), (0, 2); turned: (0, 4), (1, 0), (3, 0), ...
        {with(hexagon, "}"), {0.5, 0.5, 0.5}, false},
        {with(hexagon, "}"), {0.2, 3, 0.5}, true},
        {with(hexagon, "}"), {2, 7.9, 0.5}, true},
        {with(hexagon, "permute = yes }"), {0.2, 3, 0.5}, false},
        {with(hexagon, "permute = yes }"), {2, 0.1, 0.5}, true},
        {with(hexagon, "permute = yes }"), {3.9, 4, 0.5}, true},
        {with(semiellipsoid, "top = [0, 0, 4] }"), {0, 0, 3.9}, true},
        {with(semiellipsoid, "top = [0, 0, 4] }"), {4.9, 0, 0}, true},
        {with(semiellipsoid, "top = [0, 0, 4] }"), {0, 0, 0}, true},
        {with(semiellipsoid, "top = [0, 0, 4] }"), {0, 0, 4.01}, false},
        {with(semiellipsoid, "top = [0, 0, 4] }"), {0, 3, 0.5}, false},
        {with(semiellipsoid, "top = [0, 0, 4] }"), {0, 0, -0.01}, false},
        {with(semiellipsoid, "top = [2, 0, 4] }"), {2, 0, 3.99}, true},
        {with(semiellipsoid, "top = [2, 0, 4] }"), {-1, 0, 3.5}, false},
        // A half-ellipse in two dimensions: (x - 5)^2 / 25 + y^2 / 16 <= 1, y >= 0.
        {"semiellipse { base_x = [0, 10] base_y = [0, 0] top = [5, 4] }", {5, 3.9, 0}, true},
        {"semiellipse { base_x = [0, 10] base_y = [0, 0] top = [5, 4] }", {9, 2.5, 0}, false},
        {"semiellipse { base_x = [0, 10] base_y = [0, 0] top = [5, 4] }", {9, 2.3, 0}, true},
        // Zero width along x or zero height: nothing.
        {"semiellipsoid { base_x = [2, 2] base_y = [2, 2] base_z = [0, 5] top = [2, 4, 1] }",
         {2, 2, 1},
         false},
        {with(semiellipsoid, "top = [0, 0, 0] }"), {0, 0, 0}, false},
        {with(cone, "}"), {0, 0, 9.9}, true},
        {with(cone, "}"), {4.9, 0, 0.1}, true},
        {with(cone, "}"), {4, 4, 0.1}, false},
        {with(cone, "}"), {0, 0, 10.1}, false},
        {with(cone, "diminution = 0.5 }"), {2.4, 0, 9.9}, true},
        {with(cone, "diminution = 0.5 }"), {2.6, 0, 9.9}, false},
        {with(cone, "diminution = 0.5 }"), {0, 4.9, 0.1}, true},
        // Almost a cylinder.
        {with(cone, "diminution = 2 }"), {4.99, 0, 9.9}, true},
        // Two shapes: the union.
        {"cuboid { x = [0, 1] y = [0, 1] z = [0, 1] } cuboid { x = [5, 6] y = [0, 1] z = [0, 1] }",
         {5.5, 0.5, 0.5},
         true},
        {"", {0, 0, 0}, false},
    };
    for (const PointCase& c : cases) {
        const auto region = bindGroup<RegionG>("region { " + c.shapes + " }");
        ASSERT_FALSE(region.result.stopped) << c.shapes << "\n" << region.result.out;
        Point3 image{};
        EXPECT_EQ(region->contains(c.point, image), c.inside)
            << c.shapes << " at (" << c.point[0] << ", " << c.point[1] << ", " << c.point[2] << ")";
    }
}

TEST(RegionShapes, ConeApexLiesBeyondTheTop) {
    const struct {
        const char* diminution;
        double apexZ;
    } cases[] = {{"0", 10}, {"0.5", 20}, {"0.75", 40}};
    for (const auto& c : cases) {
        const auto region =
            bindGroup<RegionG>("region { " + with(cone, "diminution = ") + c.diminution + " } }");
        ASSERT_FALSE(region.result.stopped) << region.result.out;
        const auto& solid = dynamic_cast<const semquill::SolidG&>(*region->shapes.front());
        ASSERT_EQ(solid.quadrics.size(), 1u);
        ASSERT_EQ(solid.halfSpaces.size(), 2u);
        EXPECT_NEAR(solid.quadrics[0].centre[0], 0, 1e-12);
        EXPECT_NEAR(solid.quadrics[0].centre[1], 0, 1e-12);
        EXPECT_NEAR(solid.quadrics[0].centre[2], c.apexZ, 1e-9) << c.diminution;
    }
}

TEST(RegionShapes, ShapesThatCannotBeBuiltStop) {
    const struct {
        const char* shape;
        const char* message;
    } cases[] = {
        {"obelisk { base_x = [0, 1] base_y = [0, 1] top_x = [0, 2] top_y = [0, 2] base_z = [0, 1] top_z = "
         "[2, 3] }",
         "\nERROR: Coordinates of one pair of base and top coordinates must be equal "
         "(ObeliskG::doPrepare)!\n"},
        {"semiellipsoid { base_x = [0, 1] base_y = [0, 1] top = [0, 0, 1] }",
         "\nERROR: Coordinates of one pair of base coordinates must be equal (SemiellipsoidG::doPrepare)\n"},
        {"cuboid { x = [0, 1] y = [0, 1] }", "ERROR: Variable 'z' is not initialized!\n"},
        {"line { x = [0, 1, 2] }", "x"},
    };
    for (const auto& c : cases) {
        const auto region = bindGroup<RegionG>("region { " + std::string(c.shape) + " }");
        EXPECT_TRUE(region.result.stopped) << c.shape;
        EXPECT_EQ(region.result.code, -1);
        EXPECT_NE(region.result.out.find(c.message), std::string::npos) << c.shape << "\n"
                                                                        << region.result.out;
    }
}
