// The material of a structure region: the alloy contents of every kind in space, the search of the record
// in the shipped zincblende database, the compound-kind and sum-rule checks, and the stops of profiles that
// cannot be built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../database/database_fixture.hpp"
#include "bound_group.hpp"
#include "input/contacts_in.hpp"
#include "input/impurities_in.hpp"
#include "input/material_types.hpp"

using semquill::Point3;
using semquill::RegionG;
using sq_test::bindGroup;

namespace {

// Binds structure regions from short texts and checks the material group inside them in two
// stages. Binding alone is enough to evaluate the alloy contents at a point, and it is also where
// profiles with an impossible geometry stop. The name, the compound kind and the sum of the
// contents are checked only by setUp, which needs the database loaded from this file. A region can
// be set up once, so the tests bind a new one for each case.
const std::string zincblende = SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in";

// A region bound from text and set up against the shipped database with empty impurities and contacts.
test_support::stop_result setUp(const sq_test::Bound<RegionG>& region, const sq_test::LoadedDatabase& db) {
    // Empty sections are enough here, because the regions set up in these tests contain a material
    // group and nothing else. They are released after the captured call, so also when the setup
    // stops.
    semquill::ImpuritiesIn impurities;
    semquill::ContactsIn contacts;
    auto r = test_support::run_stopping([&] { region->setup(db.db->materials, impurities, contacts); });
    impurities.release();
    contacts.release();
    return r;
}

} // namespace

TEST(MaterialTypes, AlloyContentsInSpace) {
    const double e = std::exp(1.0);
    // The slope is (0.4 - 0.2) / 10 = 0.02 per unit of x. At x = 20 this gives 0.6, at -20 it
    // gives -0.2, bounded to 0, and at 50 it gives 1.2, bounded to 1. The axes y and z are left
    // out, so they have no influence, as the point (5, 7, -3) shows.
    const std::string linear = "ternary_linear { name = X alloy_x = [0.2, 0.4] x = [0, 10] }";
    // The axis runs from the origin along z. Only its direction counts, not its length: (0, 0, 5)
    // lies far beyond the end point and still gets the end value, and in the quaternary case with
    // z = [0, 2] the point (0, 1, 1) is half way all the same.
    const std::string pyramid =
        "ternary_pyramid { name = X alloy_x = [0.1, 0.3] x = [0, 0] y = [0, 0] z = [0, 1] }";
    // At distance r from the axis and height h along it, the content is 0.1 + 0.2 * exp(-r / (rho0
    // * exp(|h| / z0))). For r = 5 and h = 0 the exponent is -5/5 = -1. For r = 5e and h = 10 the
    // decay length has grown to 5e, so the exponent is -1 again, and h = -10 gives the same. At r
    // = 1e4 the second term vanishes and the start value 0.1 is left.
    const std::string trumpet = "ternary_trumpet { name = X alloy_x = [0.1, 0.3] x = [0, 0] y = [0, 0] "
                                "z = [0, 1] z0 = 10 rho0 = 5 }";
    // A kind without a second or third content must return 0 for it, so all three are listed for
    // each case.
    const struct {
        std::string group;
        Point3 point;
        std::array<double, 3> contents;
    } cases[] = {
        {"binary { name = GaAs }", {1, 2, 3}, {0, 0, 0}},
        {"ternary_constant { name = X alloy_x = 0.3 }", {1, 2, 3}, {0.3, 0, 0}},
        {"quaternary_constant { name = X alloy_x = 0.3 alloy_y = 0.4 }", {1, 2, 3}, {0.3, 0.4, 0}},
        {"quinternary_constant { name = X alloy_x = 0.1 alloy_y = 0.2 alloy_z = 0.3 }",
         {1, 2, 3},
         {0.1, 0.2, 0.3}},
        // Linear: not held at the end values, continued until bounded by 0 or 1.
        {linear, {5, 0, 0}, {0.3, 0, 0}},
        {linear, {0, 0, 0}, {0.2, 0, 0}},
        {linear, {20, 0, 0}, {0.6, 0, 0}},
        {linear, {-20, 0, 0}, {0, 0, 0}},
        {linear, {50, 0, 0}, {1, 0, 0}},
        {linear, {5, 7, -3}, {0.3, 0, 0}},
        {"quaternary_linear { name = X alloy_x = [0.1, 0.2] alloy_y = [0.5, 0.3] x = [0, 0] y = [0, 0] "
         "z = [0, 10] }",
         {0, 0, 5},
         {0.15, 0.4, 0}},
        // Pyramid: the end value along the axis both ways, the start value across it, half way at 45 degrees
        // and at the apex.
        {pyramid, {0, 0, 5}, {0.3, 0, 0}},
        {pyramid, {0, 0, -5}, {0.3, 0, 0}},
        {pyramid, {3, 4, 0}, {0.1, 0, 0}},
        {pyramid, {1, 0, 1}, {0.2, 0, 0}},
        {pyramid, {0, 0, 0}, {0.2, 0, 0}},
        {"quaternary_pyramid { name = X alloy_x = [0.1, 0.3] alloy_y = [0.2, 0.6] x = [0, 0] y = [0, 0] "
         "z = [0, 2] }",
         {0, 1, 1},
         {0.2, 0.4, 0}},
        // Trumpet: the radial decay length grows from rho0 by the factor e over z0.
        {trumpet, {0, 0, 3}, {0.3, 0, 0}},
        {trumpet, {5, 0, 0}, {0.1 + 0.2 / e, 0, 0}},
        {trumpet, {0, 5 * e, 10}, {0.1 + 0.2 / e, 0, 0}},
        {trumpet, {0, 5 * e, -10}, {0.1 + 0.2 / e, 0, 0}},
        {trumpet, {1e4, 0, 0}, {0.1, 0, 0}},
        {"quaternary_trumpet { name = X alloy_x = [0.1, 0.3] alloy_y = [0.4, 0.2] x = [0, 0] y = [0, 0] "
         "z = [0, 1] z0 = 10 rho0 = 5 }",
         {5, 0, 0},
         {0.1 + 0.2 / e, 0.4 - 0.2 / e, 0}},
    };
    for (const auto& c : cases) {
        const auto region = bindGroup<RegionG>("region { " + c.group + " }");
        // ASSERT and not EXPECT, because the lines below dereference the region and its material.
        ASSERT_FALSE(region.result.stopped) << c.group << "\n" << region.result.out;
        ASSERT_TRUE(region->materialType) << c.group;
        const auto& m = *region->materialType;
        EXPECT_NEAR(m.alloyX(c.point), c.contents[0], 1e-12) << c.group << " x at " << c.point[0];
        EXPECT_NEAR(m.alloyY(c.point), c.contents[1], 1e-12) << c.group << " y at " << c.point[0];
        EXPECT_NEAR(m.alloyZ(c.point), c.contents[2], 1e-12) << c.group << " z at " << c.point[0];
    }
}

// On an oblique axis rounding makes |c|^2 - h^2 slightly negative at most points of the axis; they are on
// the axis and get the end value, not a number that is not one.
TEST(MaterialTypes, TrumpetOnAnObliqueAxis) {
    const auto region = bindGroup<RegionG>("region { ternary_trumpet { name = X alloy_x = [0.1, 0.3] "
                                           "x = [0, 1] y = [0, 1] z = [0, 1] z0 = 10 rho0 = 5 } }");
    ASSERT_FALSE(region.result.stopped) << region.result.out;
    for (int i = 1; i < 200; ++i) {
        // Multiples of 0.37 have no exact binary form, so the rounding differs from point to
        // point; the points (t, t, t) run along the axis up to t = 73.63.
        const double t = 0.37 * i;
        const double x = region->materialType->alloyX({t, t, t});
        ASSERT_TRUE(std::isfinite(x)) << t;
        // The tolerance is wider than 1e-12 because the square root magnifies rounding: a
        // remainder of 1e-14 in |c|^2 - h^2 is already a radius of 1e-7.
        EXPECT_NEAR(x, 0.3, 1e-6) << t;
    }
}

TEST(MaterialTypes, RecordsAndTheirKinds) {
    const auto db = sq_test::openDatabase(zincblende);
    ASSERT_FALSE(db.result.stopped) << db.result.out;
    const std::string kindMessage =
        "' is incompatible to the compound type of the material type group in the "
        "input file (RegionG::MaterialTypeG::checkIndex)!\n";
    // An unknown name: where the input gives it, and the database that lacks it.
    const auto unknownLine = [](const std::string& name) {
        return "The region's item 'name' = \"" + name +
               "\" of group 'region/binary' in input.in, line 1 is the name of no material of the database " +
               zincblende + " (names are compared with their letter case).\n";
    };
    // The sum rule includes its limit: 0.6 + 0.4 = 1 is accepted and 0.6 + 0.5 = 1.1 stops. For
    // profiles one end over the limit is enough: the linear case has 0.3 + 0.5 = 0.8 at its start
    // and 1.1 at its end, the pyramid the other way round. The trumpet has 0.8 at both ends and
    // passes.
    const struct {
        std::string group;
        std::string stop; // empty: accepted
    } cases[] = {
        {"binary { name = GaAs }", ""},
        {"binary { name = InGaAs }", "ERROR: Compound type of material 'InGaAs" + kindMessage},
        {"ternary_constant { name = InGaAs alloy_x = 0.2 }", ""},
        // Composition-dependent bowing (code 6) is a ternary; a set of bowing parameters (32) is no material.
        {"ternary_constant { name = AlGaAs alloy_x = 0.2 }", ""},
        {"ternary_constant { name = AlGaAs_bow_x alloy_x = 0.2 }",
         "ERROR: Compound type of material 'AlGaAs_bow_x" + kindMessage},
        {"binary { name = AlGaAs_bow_x }", "ERROR: Compound type of material 'AlGaAs_bow_x" + kindMessage},
        {"quaternary_constant { name = AlGaInAs alloy_x = 0.6 alloy_y = 0.4 }", ""},
        {"quaternary_constant { name = AlGaInAs alloy_x = 0.6 alloy_y = 0.5 }",
         "ERROR: Quaternary material 'AlGaInAs' requires alloy_x + alloy_y <= 1!\n"},
        // Of four binaries: no sum rule.
        {"quaternary_constant { name = InGaAsP alloy_x = 0.6 alloy_y = 0.5 }", ""},
        {"quaternary_linear { name = AlGaInAs alloy_x = [0.3, 0.6] alloy_y = [0.5, 0.5] x = [0, 1] }",
         "ERROR: Quaternary material 'AlGaInAs' requires alloy_x + alloy_y <= 1!\n"},
        {"quaternary_pyramid { name = AlGaInAs alloy_x = [0.6, 0.3] alloy_y = [0.5, 0.5] x = [0, 1] }",
         "ERROR: Quaternary material 'AlGaInAs' requires alloy_x + alloy_y <= 1!\n"},
        {"quaternary_trumpet { name = AlGaInAs alloy_x = [0.3, 0.3] alloy_y = [0.5, 0.5] x = [0, 1] z0 = 1 "
         "rho0 = 1 }",
         ""},
        {"quinternary_constant { name = GaAs alloy_x = 0.1 alloy_y = 0.1 alloy_z = 0.1 }",
         "ERROR: Compound type of material 'GaAs" + kindMessage},
        {"binary { name = Foo }",
         "ERROR: Unknown material 'Foo' (RegionG::MaterialTypeG::initIndex)\n" + unknownLine("Foo")},
        {"binary { name = gaas }",
         "ERROR: Unknown material 'gaas' (RegionG::MaterialTypeG::initIndex)\n" + unknownLine("gaas")},
    };
    for (const auto& c : cases) {
        // Bound anew for each case, since setting up the same region twice is itself a stop.
        const auto region = bindGroup<RegionG>("region { " + c.group + " }");
        // A wrong name, kind or sum must not show while binding; otherwise the stop compared below
        // would not come from the setup.
        ASSERT_FALSE(region.result.stopped) << c.group << "\n" << region.result.out;
        const auto r = setUp(region, db);
        if (c.stop.empty()) {
            EXPECT_FALSE(r.stopped) << c.group << "\n" << r.out;
            // An accepted case has no stop whose code and text could be compared.
            continue;
        }
        EXPECT_TRUE(r.stopped) << c.group;
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.text, c.stop) << c.group;
    }
}

TEST(MaterialTypes, TheRecordNumberAndTheFirstGroupOfARegion) {
    const auto db = sq_test::openDatabase(zincblende);
    ASSERT_FALSE(db.result.stopped) << db.result.out;
    // Two material groups in one region: the first one is kept, the second only causes a warning
    // and binding goes on.
    const auto region = bindGroup<RegionG>(
        "region { binary { name = AlAs } ternary_constant { name = InGaAs alloy_x = 0.5 } }");
    ASSERT_FALSE(region.result.stopped) << region.result.out;
    EXPECT_NE(region.result.out.find(
                  "WARNING: Reinitialization of groups is not possible (concerns 'ternary_constant')!\n"),
              std::string::npos)
        << region.result.out;
    ASSERT_FALSE(setUp(region, db).stopped);
    const auto& m = *region->materialType;
    EXPECT_EQ(m.name, "AlAs");
    // Must hold before the cast below, where a negative number would turn into a huge index.
    ASSERT_GE(m.materialNumber, 0);
    // The record number is the position in the list of materials of the database the region was
    // set up against.
    EXPECT_EQ(db.db->materials[static_cast<std::size_t>(m.materialNumber)]->getName(), "AlAs");
    EXPECT_EQ(m.mask, 1);
    // The content 0.5 of the ignored ternary group must not show up here.
    EXPECT_EQ(m.alloyX({0, 0, 0}), 0);

    // The record number is already set by the first setup, so the second one stops instead of
    // searching again.
    const auto again = setUp(region, db);
    EXPECT_EQ(again.text, "\nERROR: Index already initialized (RegionG::MaterialTypeG::initIndex)!\n");
}

TEST(MaterialTypes, ProfilesThatCannotBeBuiltStop) {
    // In A only x is given and both its ends are 3, so the missing axes add no distance; in B all
    // three axes are given and each has equal ends. The last case has a valid axis and lacks only
    // z0, so the missing variable is what stops it.
    const struct {
        const char* group;
        const char* message;
    } cases[] = {
        {"ternary_linear { name = A alloy_x = [0.1, 0.2] x = [3, 3] }",
         "ERROR: Identical starting and ending point in ternary/quaternary linear alloy profile for material "
         "'A'!\n"},
        {"quaternary_linear { name = B alloy_x = [0.1, 0.2] alloy_y = [0, 0] x = [1, 1] y = [2, 2] z = [3, "
         "3] }",
         "ERROR: Identical starting and ending point in ternary/quaternary linear alloy profile for material "
         "'B'!\n"},
        {"ternary_pyramid { name = C alloy_x = [0.1, 0.2] x = [1, 0] y = [1, 0] z = [1, 0] }",
         "ERROR: Vanishing direction vector in ternary pyramid/trumpet alloy profile for material 'C'!\n"},
        {"ternary_trumpet { name = D alloy_x = [0.1, 0.2] x = [1, 0] z0 = 1 rho0 = 1 }",
         "ERROR: Vanishing direction vector in ternary pyramid/trumpet alloy profile for material 'D'!\n"},
        {"ternary_trumpet { name = D alloy_x = [0.1, 0.2] x = [0, 1] rho0 = 1 }",
         "ERROR: Variable 'z0' is not initialized!\n"},
    };
    for (const auto& c : cases) {
        // These stops come while the group is bound, before any setup, so no database is opened.
        const auto region = bindGroup<RegionG>("region { " + std::string(c.group) + " }");
        EXPECT_TRUE(region.result.stopped) << c.group;
        EXPECT_EQ(region.result.text, c.message) << c.group;
    }
}
