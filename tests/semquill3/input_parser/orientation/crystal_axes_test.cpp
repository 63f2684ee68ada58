// The Cartesian crystal axes of the database and the checks of their
// definition.
#include "input_parser/orientation/read_crystal_xyz_axes.hpp"

#include "orientation_fixture.hpp"

#include <cmath>

namespace axes = sq3::mod_read_crystal_xyz_axes;

// The shipped database: cube axes for zincblende; for wurtzite the columns
// (1,0,0), (1/sqrt3, 2/sqrt3, 0), (0,0,1) in the hexagonal lattice, the
// Cartesian axes along [2-1-10], [01-10] and [0001].
TEST_F(OrientationTest, ShippedCrystalAxes) {
    read_database();
    // Both matrices start at zero, so an axis that is never written fails against the nonzero
    // diagonal of the expected ones.
    sq3::matrix3 zb{}, wz{};
    const auto r = test_support::run_captured([&] { axes::read_crystal_xyz_axes(zb, wz); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    const sq3::matrix3 expected_zb{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double t = 1 / std::sqrt(3.0);
    // The axes stand in the columns: the second is (t, 2t, 0), about (0.577, 1.155, 0). With the
    // lattice cosine of -1/2 its squared length is 1/3 + 4/3 - 2/3 = 1 and its product with
    // (1,0,0) is t - t = 0, so the columns are orthonormal in the hexagonal metric though not as
    // plain vectors.
    const sq3::matrix3 expected_wz{{{1, t, 0}, {0, 2 * t, 0}, {0, 0, 1}}};
    for (std::size_t i = 0; i < 3; ++i) {
        expect_row(zb[i], expected_zb[i], "zincblende");
        expect_row(wz[i], expected_wz[i], "wurtzite");
    }
}

// A database whose crystal axes are inconsistent stops with the message of
// the fault; the zincblende block is checked before the wurtzite one.
TEST_F(OrientationTest, InconsistentCrystalAxesStop) {
    const struct {
        const char* what;
        // A text of the database and what replaces it before the case is read. In the first case h
        // = 1 and k = 1 ask for i = -2, but the third index is 1.
        std::string from, to;
        std::vector<std::string> lines;
    } cases[] = {
        {"wurtzite cx breaking i = -(h+k)",
         "miller-direction-of-cx = 2 -1 -1 0",
         "miller-direction-of-cx = 1 1 1 0",
         {"For miller indices hkil in WZ i = -(h+k) must be valid.", "Specifier : miller-direction-of-cx"}},
        {"wurtzite cx all zero",
         "miller-direction-of-cx = 2 -1 -1 0",
         "miller-direction-of-cx = 0 0 0 0",
         {"At least one miller index should differ from zero - isn`t it."}},
        {"four zincblende indices",
         "miller-direction-of-cz = 0 0 1",
         "miller-direction-of-cz = 0 0 1 0",
         {"Wrong amount of miller indices for specified direction.", "your size = 4",
          "Keyword   : $zb-restrictions", "Specifier : miller-direction-of-cz"}},
        {"two zincblende lattice constants, before the wurtzite ones",
         "lattice-constants-for-cxyz = 0.565325d0 0.565325d0 0.565325d0",
         "lattice-constants-for-cxyz = 0.565325d0 0.565325d0",
         {"You specified 2 lattice constants. However,", "I want exactly 3 constants."}},
        {"a left-handed set",
         "miller-direction-of-cz = 0 0 1",
         "miller-direction-of-cz = 0 0 -1",
         {"seems to be not right handed."}},
        {"a wurtzite miller-size of 3",
         " miller-size = 4",
         " miller-size = 3",
         {"Wrong amount of miller indices for specified direction.", "your size = 3",
          "Specifier : miller-size"}},
        {"one wurtzite direction cosine",
         "direction-cosines = -0.5d0 0d0 0d0",
         "direction-cosines = -0.5d0",
         {"You specified 1 direction cosines. However,", "Keyword   : $wz-restrictions"}},
        {"a missing crystal axis",
         " miller-direction-of-cy = 0 1 0\n",
         "\n",
         {"Missing entry in database - without damaging even the db_keys",
          "Specifier : miller-direction-of-cy"}},
    };
    for (const auto& c : cases) {
        // The two matrices are the only arguments, so the database reaches read_crystal_xyz_axes
        // through shared state; without a fresh start, entries of the previous case could decide
        // the outcome of this one.
        reset_state();
        read_database(c.from, c.to);
        sq3::matrix3 zb{}, wz{};
        const auto r = test_support::run_captured([&] { axes::read_crystal_xyz_axes(zb, wz); });
        // A case that does not end with status 1 leaves the whole test here, and the later cases
        // are not run; the checks below let the loop go on.
        ASSERT_EQ(r.status, 1) << c.what << "\n" << r.out;
        // Handedness is checked in norm_cxyz, so a stop may carry that name in place of
        // read_crystal_xyz_axes; either is accepted.
        EXPECT_TRUE(has_line(r.out, "ERROR detected in SUBROUTINE read_crystal_xyz_axes().") ||
                    contains(r.out, "norm_cxyz"))
            << c.what << "\n"
            << r.out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": " << l << "\n" << r.out;
    }
}
