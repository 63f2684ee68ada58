// The orientation of every material's crystal in the simulation axes: the
// defaults of the database, Miller directions of the input for either
// crystal class, the report of material 1 and the stops on input, database
// and substrates that do not fit.
#include "common/system_specific_module.hpp"
#include "input_parser/orientation/material_orientation.hpp"

#include "orientation_fixture.hpp"

#include <cmath>
#include <optional>

namespace mo = sq3::mod_material_orientation;
namespace mi = sq3::module_type_material_info;

namespace {

// The cosine and sine of 45 degrees, about 0.7071: the components of a unit vector along [110] in
// cubic axes.
const double s2 = 1 / std::sqrt(2.0);
// The root itself, about 1.732, not its inverse; half of it is the sine of the 120 degrees between
// the two basal axes of the hexagonal lattice.
const double s3 = std::sqrt(3.0);
const sq3::matrix3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The rows of transform_cxyz_to_xyz are the simulation axes x, y and z written in the crystal's
// Cartesian axes, so a mismatch is labelled by its row, counted from 1.
void expect_matrix(const sq3::matrix3& actual, const sq3::matrix3& expected, const std::string& what) {
    for (std::size_t r = 0; r < 3; ++r)
        expect_row(actual[r], expected[r], what + ", row " + std::to_string(r + 1));
}

} // namespace

// Without Miller input both classes take their database defaults, which
// leave every crystal unrotated: the notice, the three unit rows and no
// angle. The wurtzite cosines are those of the hexagonal lattice.
TEST_F(OrientationTest, DatabaseDefaultsLeaveGaAsAndGaNUnrotated) {
    read_database();
    // Each pair holds a material name and its model number: here 1 goes with zincblende GaAs and 3
    // with wurtzite GaN. Numbers beyond 4 are refused, as OrientationErrorsStop checks with 5.
    materials({{"GaAs", 1}, {"GaN", 3}});
    // GaN names its own substrate because the run's GaAs is zincblende, and a wurtzite material on
    // it would stop the run. A material's own entry replaces the run's for that material alone.
    const std::string out = run(input("pseudomorphic-on = GaAs", {"GaAs", "GaN pseudomorphic-on = GaN"}),
                                mo::material_orientation);
    EXPECT_TRUE(has_line(out, " MESSAGE from FUNCTION dflt_material_orientation().")) << out;
    EXPECT_TRUE(
        has_line(out, " Found no orientation information of coordinate system relative to lattice axes."));
    EXPECT_TRUE(has_line(out, " (  1.000000000  0.000000000  0.000000000 )   (hkl-x-direction)")) << out;
    EXPECT_TRUE(has_line(out, " (  0.000000000  1.000000000  0.000000000 )   (hkl-y-direction)"));
    EXPECT_TRUE(has_line(out, " (  0.000000000  0.000000000  1.000000000 )   (hkl-z-direction)"));
    EXPECT_TRUE(has_line(out, "Rotation matrix for material number = 1:"));
    // An unrotated crystal has angle 0 and no definite rotation axis, so the report goes without
    // the angle line.
    EXPECT_FALSE(contains(out, "rotation angle")) << out;
    // These optionals hold directions given in the input; applying the database defaults must
    // leave all six empty.
    for (const auto* v : {&mo::miller1zbv, &mo::miller2zbv, &mo::miller3zbv, &mo::miller1wzv, &mo::miller2wzv,
                          &mo::miller3wzv})
        EXPECT_FALSE(v->has_value());

    const auto& gaas = mi::material_info[0];
    const auto& gan = mi::material_info[1];
    expect_matrix(gaas.transform_cxyz_to_xyz, identity, "GaAs");
    expect_matrix(gaas.transform_to_xyz, identity, "GaAs cosines");
    expect_matrix(gan.transform_cxyz_to_xyz, identity, "GaN");
    // The columns are the lattice axes in Cartesian components, the second at 120 degrees to the
    // first: (-1/2, sqrt3/2, 0). Applied to the crystal axis (1/sqrt3, 2/sqrt3, 0) the matrix
    // gives x = 1/sqrt3 - 1/sqrt3 = 0 and y = (sqrt3/2)(2/sqrt3) = 1, the Cartesian y axis.
    expect_matrix(gan.transform_to_xyz, {{{1, -0.5, 0}, {0, s3 / 2, 0}, {0, 0, 1}}}, "GaN cosines");
    EXPECT_EQ(gaas.substrate_lattice_constants, (std::array<double, 3>{0.565325, 0.565325, 0.565325}));
    // Each record carries the constants of its own substrate; for a wurtzite substrate the first
    // two must be equal, as they are here, or the routine stops.
    EXPECT_EQ(gan.substrate_lattice_constants, (std::array<double, 3>{0.3189, 0.3189, 0.5185}));
    expect_row(gaas.interface_vector_in_cxyz, {1, 0, 0}, "GaAs growth axis");
    expect_row(gan.interface_vector_in_cxyz, {1, 0, 0}, "GaN growth axis");
}

// x along [110] and y along [-110]: a rotation by 45 degrees about z,
// reported with its angle and axis, and the growth axis x in crystal axes.
TEST_F(OrientationTest, ZincblendeAxesAlong110RotateBy45DegreesAboutZ) {
    read_database();
    materials({{"GaAs", 1}});
    // Only x and y are given; z follows as their cross product, (1,1,0) x (-1,1,0) = (0,0,2),
    // which at unit length is (0,0,1).
    const std::string out =
        run(input("hkl-x-direction-zb = 1 1 0 hkl-y-direction-zb = -1 1 0 pseudomorphic-on = GaAs"),
            mo::material_orientation);
    EXPECT_FALSE(contains(out, "MESSAGE from")) << out;
    EXPECT_TRUE(has_line(out, " (  0.707106781  0.707106781  0.000000000 )   (hkl-x-direction)")) << out;
    EXPECT_TRUE(has_line(out, " ( -0.707106781  0.707106781  0.000000000 )   (hkl-y-direction)"));
    EXPECT_TRUE(has_line(out, " (  0.000000000  0.000000000  1.000000000 )   (hkl-z-direction)"));
    // The trace of the matrix is 2 * 0.7071 + 1 = 2.4142, so the cosine of the angle is (2.4142 -
    // 1) / 2 = 0.7071, which is 45 degrees or a quarter of pi.
    EXPECT_TRUE(
        has_line(out, "       ==>    rotation angle =      45.000000000 \xC2\xB0 =      0.250000000 [pi] =  "
                      "    0.785398163"))
        << out;
    const std::string axis_label = "       ==>    rotation axis  = [";
    const auto at = out.find(axis_label);
    // The test has to end here if the label is absent: npos plus the label's length would wrap
    // round to a small offset, and the numbers would be read from unrelated text.
    ASSERT_NE(at, std::string::npos) << out;
    const auto axis = test_support::numbers_of(out.substr(at + axis_label.size()));
    ASSERT_EQ(axis.size(), 3u);
    EXPECT_NEAR(axis[0], 0, 1e-9);
    EXPECT_NEAR(axis[1], 0, 1e-9);
    // Turning by an angle about z equals turning by the opposite angle about -z, so the sign of
    // the axis is left open.
    EXPECT_NEAR(std::abs(axis[2]), 1, 1e-9);
    EXPECT_TRUE(has_line(out, "material_orientation:                   l = 1"));
    // No growth-coordinate-axis is given, so the database default x applies; in crystal axes that
    // is the first row of the rotation matrix, (0.7071, 0.7071, 0).
    EXPECT_TRUE(has_line(out,
                         " material_info(l)%interface_vector_in_cxyz = [     0.707106781     0.707106781     "
                         "0.000000000   ]"))
        << out;

    // The indices are kept as typed, not at unit length, and the computed z direction is not
    // written back to miller3zbv.
    EXPECT_EQ(mo::miller1zbv, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(mo::miller2zbv, (std::vector<int>{-1, 1, 0}));
    EXPECT_FALSE(mo::miller3zbv.has_value());
    EXPECT_FALSE(mo::miller1wzv.has_value());
    expect_matrix(mi::material_info[0].transform_cxyz_to_xyz, {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}},
                  "GaAs");
}

// Any two of the three axes fix the third; wurtzite four-index directions
// are turned into lattice components before the metric is applied.
TEST_F(OrientationTest, AnyTwoAxesOfEitherClassFixTheCrystal) {
    const struct {
        const char* what;
        std::string domain;
        std::vector<std::pair<std::string, int>> materials;
        // The basal part of hkil becomes the lattice components (2h + k, h + 2k). In the case
        // turned by 90 degrees, x = 0 1 -1 0 gives (1,2,0), the crystal's y, and y = -2 1 1 0
        // gives (-3,0,0), its -x. Those are the rows (0,1,0) and (-1,0,0); their cross product
        // (0,0,1) is the third.
        sq3::matrix3 expected; // transform_cxyz_to_xyz of material 1
        bool notice;           // both classes given
    } cases[] = {
        {"zincblende x and z",
         "hkl-x-direction-zb = 1 1 0 hkl-z-direction-zb = 0 0 1 pseudomorphic-on = GaAs",
         {{"GaAs", 1}},
         {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}},
         false},
        {"zincblende y and z",
         "hkl-y-direction-zb = -1 1 0 hkl-z-direction-zb = 0 0 1 pseudomorphic-on = GaAs",
         {{"GaAs", 1}},
         {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}},
         false},
        {"wurtzite turned by 90 degrees about c",
         "hkil-x-direction = 0 1 -1 0 hkil-y-direction = -2 1 1 0 pseudomorphic-on = GaN",
         {{"GaN", 3}},
         {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
         false},
        {"wurtzite with x along c",
         "hkil-x-direction = 0 0 0 1 hkil-y-direction = 2 -1 -1 0 pseudomorphic-on = GaN",
         {{"GaN", 3}},
         {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
         false},
        {"both classes given",
         "hkl-x-direction-zb = 1 1 0 hkl-y-direction-zb = -1 1 0 hkil-x-direction = 2 -1 -1 0 "
         "hkil-y-direction = 0 1 -1 0 pseudomorphic-on = GaAs",
         {{"GaAs", 1}},
         {{{s2, s2, 0}, {-s2, s2, 0}, {0, 0, 1}}},
         true},
    };
    for (const auto& c : cases) {
        // material_info and the miller optionals are namespace-level state that outlives a call,
        // so without the reset a direction from the previous case could count in this one.
        reset_state();
        read_database();
        materials(c.materials);
        const std::string out = run(input(c.domain, {c.materials[0].first}), mo::material_orientation);
        expect_matrix(mi::material_info[0].transform_cxyz_to_xyz, c.expected, c.what);
        // The notice is due only where directions for both classes are given. The class of the
        // material then decides: GaAs follows the hkl pair and is turned by 45 degrees, whereas
        // the hkil pair stands for an unrotated crystal.
        EXPECT_EQ(has_line(out, "MESSAGE from FUNCTION dflt_material_orientation()."), c.notice) << c.what;
        // The message about absent directions is headed by the same function name, so its text is
        // ruled out separately.
        EXPECT_FALSE(contains(out, "Found no orientation information")) << c.what;
    }
}

// Above debug level 10 the report adds R R^T and det(R).
TEST_F(OrientationTest, DebugLevelAboveTenChecksTheRotation) {
    // The two levels stand on either side of the limit: 10 prints no check, 11 does.
    for (int level : {10, 11}) {
        reset_state();
        read_database();
        materials({{"GaAs", 1}});
        sq3::system_specific_module::debuglevel = level;
        const std::string out = run(input("pseudomorphic-on = GaAs"), mo::material_orientation);
        EXPECT_EQ(has_line(out, " Check rotation matrix properties: material_info(1)%transform_cxyz_to_xyz"),
                  level == 11)
            << level;
        if (level == 11) {
            // With the default orientation R is the identity, so R R^T is the identity too and
            // this is its first row; det(R) is 1.
            EXPECT_TRUE(has_line(out, "     1.000     0.000     0.000")) << out;
            EXPECT_TRUE(has_line(out, " Test right handed system: det(R) = 1:     1.000")) << out;
        }
    }
}

// Every input, database or substrate that gives no orientation stops with
// its message.
TEST_F(OrientationTest, OrientationErrorsStop) {
    // Appended to the direction cases so that the substrate fits GaAs and the directions stay the
    // only fault.
    const std::string gaas = "pseudomorphic-on = GaAs";
    const struct {
        const char* what;
        std::string domain;
        // Several wurtzite faults are run with GaAs alone: the hkil directions and the wurtzite
        // defaults of the database are checked even when no material of that class is present. In
        // the default 2 -1 0 0, h + k = 1 asks for i = -1, but 0 stands there.
        std::vector<std::pair<std::string, int>> materials;
        std::pair<std::string, std::string> db; // a text of the database and its replacement
        std::vector<std::string> lines;         // expected among the printed lines
    } cases[] = {
        {"two axes not orthogonal",
         "hkl-x-direction-zb = 1 0 0 hkl-y-direction-zb = 1 1 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {"The two coordinate axes you gave me are not orthogonal!",
          "Coordinate axes numbers received: 1 2"}},
        {"hkil with h + k + i not zero",
         "hkil-x-direction = 1 1 1 0 hkil-y-direction = 0 1 -1 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {"For Miller indices hkil in WZ i = -(h+k) must be valid.", "Specifier : hkil-x-direction"}},
        {"hkil all zero",
         "hkil-x-direction = 0 0 0 0 hkil-y-direction = 0 1 -1 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {"At least one Miller index should differ from zero - isn`t it."}},
        {"one zincblende direction",
         "hkl-x-direction-zb = 1 0 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {">exactly two< coordinate directions.",
          "By the way, I`m talking about the hkl-?-direction-zb entries."}},
        {"three zincblende directions",
         "hkl-x-direction-zb = 1 0 0 hkl-y-direction-zb = 0 1 0 hkl-z-direction-zb = 0 0 1 " + gaas,
         {{"GaAs", 1}},
         {},
         {">exactly two< coordinate directions."}},
        {"one wurtzite direction",
         "hkil-x-direction = 2 -1 -1 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {"By the way, I`m talking about the hkil-?-direction entries."}},
        {"four zincblende indices",
         "hkl-x-direction-zb = 1 0 0 0 hkl-y-direction-zb = 0 1 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {"Wrong amount of Miller indices for specified direction.", "your size = 4",
          "Specifier : hkl-x-direction-zb"}},
        {"a direction in two entries",
         "hkl-x-direction-zb = 1 0 0 x-coordinates = 0d0 10d0 hkl-x-direction-zb = 1 0 0 " + gaas,
         {{"GaAs", 1}},
         {},
         {"Same direction specified twice.", "Keyword   : $domain-coordinates"}},
        {"zincblende on a wurtzite substrate",
         "pseudomorphic-on = GaN",
         {{"GaAs", 1}},
         {},
         {"only on zincblende type material."}},
        {"wurtzite on a zincblende substrate", gaas, {{"GaN", 3}}, {}, {"only on wurtzite type material."}},
        {"wurtzite substrate with a1 /= a2",
         "pseudomorphic-on = MyWurtzite crystal-type = wurtzite lattice-constants = 0.3d0 0.31d0 0.5d0",
         {{"GaN", 3}},
         {},
         {"ERROR 21 in FUNCTION dflt_material_orientation().", "Material number = 1",
          "1st and 2nd lattice constant are expected to be equal."}},
        {"zincblende substrate with unequal constants",
         "pseudomorphic-on = MyCubic crystal-type = zincblende lattice-constants = 0.5d0 0.5d0 0.6d0",
         {{"GaAs", 1}},
         {},
         {"ERROR 20 in FUNCTION dflt_material_orientation().",
          "three lattice constants are expected to be equal."}},
        {"a material model beyond 4",
         gaas,
         {{"GaAs", 5}},
         {},
         {"ERROR 19 in FUNCTION dflt_material_orientation().", "Invalid material type number = 5"}},
        {"a wurtzite x default that breaks i = -(h+k)",
         gaas,
         {{"GaAs", 1}},
         {"miller-default-direction-of-x = 2 -1 -1 0", "miller-default-direction-of-x = 2 -1 0 0"},
         {"For Miller indices hkil in WZ i = -(h+k) must be valid.", "Keyword   : $wz-restrictions",
          "Specifier : miller-default-direction-of-x"}},
        {"a zincblende miller-size of 4",
         gaas,
         {{"GaAs", 1}},
         {" miller-size = 3", " miller-size = 4"},
         {"Wrong amount of Miller indices for specified direction.", "your size = 4",
          "Specifier : miller-size"}},
        {"two direction cosines",
         gaas,
         {{"GaAs", 1}},
         {"direction-cosines = 0d0 0d0 0d0", "direction-cosines = 0d0 0d0"},
         {"You specified 2 direction cosines. However,", "Keyword   : $zb-restrictions"}},
        {"a missing default",
         gaas,
         {{"GaAs", 1}},
         {" miller-default-direction-of-y = 0 1 0\n", "\n"},
         {"Missing entry in database - without damaging even the db_keys",
          "Specifier : miller-default-direction-of-y"}},
        {"a second entry of a unique value",
         gaas,
         {{"GaAs", 1}},
         {" miller-size = 3\n", " miller-size = 3\n miller-size = 3\n"},
         {"Multiple entries in database for a `unique` quantity.", "Specifier : miller-size"}},
    };
    for (const auto& c : cases) {
        reset_state();
        read_database(c.db.first, c.db.second);
        materials(c.materials);
        // The input text takes names only; the model numbers have already gone into the material
        // records through materials.
        std::vector<std::string> names;
        for (const auto& m : c.materials)
            names.push_back(m.first);
        const std::string out = run_stops(input(c.domain, names), mo::material_orientation);
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(out, l)) << c.what << ": " << l << "\n" << out;
    }
}

// The record of material n must be that of material number n.
TEST_F(OrientationTest, RecordOutOfPlaceStops) {
    read_database();
    materials({{"GaAs", 1}, {"AlAs", 1}});
    // Index 1 belongs to material 2, so the number 1 breaks the rule that the number is the index
    // plus one. Both materials have the zincblende model and a GaAs substrate, which leaves the
    // misplaced record as the cause of the stop.
    mi::material_info[1].material_number = 1;
    const std::string out =
        run_stops(input("pseudomorphic-on = GaAs", {"GaAs", "AlAs"}), mo::material_orientation);
    EXPECT_TRUE(has_line(out, "Array index of material_info(index)%... does not correspond to")) << out;
}
