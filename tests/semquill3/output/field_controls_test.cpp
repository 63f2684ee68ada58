// The magnetic- and electric-field readers: switches, required values,
// direction rules per simulation dimension and the strength sweeps.
#include "controls_fixture.hpp"

#include <array>
#include <limits>

namespace {

using namespace sq3;
using get_control_electricfield::get_control_electric_field;
using get_control_magnetic::get_control_magnetic_field;

// The tests set a domain, pass one block to a reader through run() or run_stops(), and then check
// the printed text and the variables the reader filled. Those variables are global and outlast a
// reader call, so a test that reads several inputs calls reset() in between and then sets its
// domain again. A test that does not call domain() works on the one-dimensional domain along x
// from SetUp().
class FieldControls : public ControlsTest {};

TEST_F(FieldControls, WithoutBlockTheMagneticFieldIsOff) {
    const std::string printed = run(no_blocks, get_control_magnetic_field);
    // The whole output is compared. The answer is padded to three characters, the length of "yes",
    // which explains the blank before the line end.
    EXPECT_EQ(printed, " magnetic field = no \n");
    EXPECT_FALSE(magnetic_field::magneticl);
}

// Strength and direction are given as well, so the dimension is the sole reason to stop. The
// report blames the switch, since no other direction would help in 1D.
TEST_F(FieldControls, MagneticFieldIsNotAllowedIn1D) {
    const std::string printed = run_stops("$magnetic-field\n"
                                          " magnetic-field-on = yes\n"
                                          " magnetic-field-strength = 1d0\n"
                                          " magnetic-field-direction = 1 0 0\n"
                                          "$end_magnetic-field\n",
                                          get_control_magnetic_field);
    EXPECT_TRUE(has_line(printed, " Error detected in SUBROUTINE get_control_magnetic_field.")) << printed;
    EXPECT_TRUE(has_line(printed, " Magnetic field is not allowed for 1D simulation!")) << printed;
    EXPECT_TRUE(has_line(printed, " Specifier: magnetic-field-on")) << printed;
}

// No direction is given and the domain is 1D, yet the run goes on: both demands apply to a
// switched-on field. "No" with a capital is understood too.
TEST_F(FieldControls, MagneticFieldOffNeedsNothingElseAndPrintsNoStrength) {
    const std::string printed = run("$magnetic-field magnetic-field-on = No magnetic-field-strength = 2d0\n"
                                    "$end_magnetic-field\n",
                                    get_control_magnetic_field);
    EXPECT_EQ(printed, " magnetic field = no \n");
    // The strength is stored even though the field is off; code that uses it has to look at the
    // switch first.
    EXPECT_EQ(control_magnetic::magnetic_field_strength, 2.0);
}

// 250 T, in the engineering format.
TEST_F(FieldControls, MagneticFieldOnIn2DPrintsItsStrength) {
    domain(2, {1, 1, 0});
    const std::string printed = run("$magnetic-field\n"
                                    " magnetic-field-on = YES\n"
                                    " magnetic-field-strength = 2.5d2\n"
                                    " magnetic-field-direction = 0 0 1\n"
                                    "$end_magnetic-field\n",
                                    get_control_magnetic_field);
    // 2.5d2 is printed with an exponent that is a multiple of three, hence 250.000000E+00 and not
    // 2.5E+02. The strength line comes before the line of the switch.
    EXPECT_EQ(printed, " magnetic-field-strength =   250.000000E+00 [T]\n magnetic field = yes\n");
    EXPECT_TRUE(magnetic_field::magneticl);
    EXPECT_EQ(control_magnetic::magnetic_field_directionv, (std::array<int, 3>{0, 0, 1}));
}

// The tiny strength drops its own line from the output but does not switch the field off. In 3D
// the direction may be oblique, as 1 1 1 is here.
TEST_F(FieldControls, TinyMagneticStrengthIsNotPrinted) {
    domain(3, {1, 1, 1});
    const std::string printed =
        run("$magnetic-field magnetic-field-on = yes magnetic-field-strength = 1d-15\n"
            " magnetic-field-direction = 1 1 1 $end_magnetic-field\n",
            get_control_magnetic_field);
    EXPECT_EQ(printed, " magnetic field = yes\n");
}

TEST_F(FieldControls, MagneticDirectionIn2DMustBeNormalToThePlane) {
    domain(2, {1, 1, 0});
    // In the x-y plane 0 0 1 is accepted. The first two directions are normal to the plane but
    // have the wrong length or sign, and the third lies in the plane; the message is the same for
    // the three.
    for (const char* direction : {"0 0 2", "0 0 -1", "1 0 0"}) {
        const std::string printed = run_stops(std::string("$magnetic-field magnetic-field-on = yes\n"
                                                          " magnetic-field-strength = 1d0\n"
                                                          " magnetic-field-direction = ") +
                                                  direction + "\n$end_magnetic-field\n",
                                              get_control_magnetic_field);
        EXPECT_TRUE(has_line(printed, " Magnetic field vector direction is NOT perpendicular to"))
            << direction;
        EXPECT_TRUE(has_line(printed, " Specifier: magnetic-field-direction")) << printed;
        reset();
        // The domain is set anew after the reset, or the next direction might be judged against
        // another dimension.
        domain(2, {1, 1, 0});
    }
}

// The direction 1 1 0 lies in the plane and would stop the run without the "arbitrary" switch.
// With it the reader prints a note for each failing axis and goes on. The strength 0d0 shows that
// the switch alone decides whether the field counts as on.
TEST_F(FieldControls, ArbitraryMagneticDirectionPrintsOneNotePerFailingAxis) {
    domain(2, {1, 1, 0});
    const std::string printed = run("$magnetic-field magnetic-field-on = yes magnetic-field-strength = 0d0\n"
                                    " arbitrary-magnetic-field-direction = yes\n"
                                    " magnetic-field-direction = 1 1 0\n$end_magnetic-field\n",
                                    get_control_magnetic_field);
    int notes = 0;
    for (const std::string& l : lines(printed))
        if (l == " Note: This makes only sense for 2D NEGF spintronics") ++notes;
    EXPECT_EQ(notes, 3) << printed;
    EXPECT_TRUE(magnetic_field::magneticl);
}

// Adding orientation and direction axis by axis explains the expected flags. 1 1 0 plus 0 0 1
// gives 1 1 1 and no axis fails; 1 1 0 plus 1 1 0 gives 2 2 0 and the three axes fail, as none of
// the sums is 1.
TEST_F(FieldControls, FailingAxesOf2DRule) {
    const std::array<int, 3> xy = {1, 1, 0};
    EXPECT_EQ(get_control_magnetic::failing_axes_2d(xy, {0, 0, 1}),
              (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(get_control_magnetic::failing_axes_2d(xy, {1, 1, 0}), (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(get_control_magnetic::failing_axes_2d({1, 0, 1}, {0, 1, 0}),
              (std::array<bool, 3>{false, false, false}));
    // Components at the int limit: the sums are formed without overflow (the sanitized build reports one).
    constexpr int most = std::numeric_limits<int>::max();
    // On the first two axes the sum is 1 plus the largest int, which an int cannot hold.
    EXPECT_EQ(get_control_magnetic::failing_axes_2d(xy, {most, most, most}),
              (std::array<bool, 3>{true, true, true}));
}

// The rows also fix the order in which the demands are met: strength, "arbitrary" switch,
// direction, sweep step size, number of steps. The last row has no direction either, but the bad
// switch value is reported first. The 3D domain keeps the rules for 1D and 2D out of the way.
TEST_F(FieldControls, MissingValuesOfSwitchedOnMagneticField) {
    domain(3, {1, 1, 1});
    // The entry is placed after magnetic-field-on = yes. The message is kept without the leading
    // blank of the printed line, which the check adds.
    struct row {
        std::string entry, message;
    };
    const row rows[] = {
        {"magnetic-field-direction = 0 0 1", "Input for this flag is missing. It should be a double value."},
        {"magnetic-field-strength = 1d0", "Input for this flag is missing. It should be an integer array."},
        {"magnetic-field-strength = 1d0 magnetic-field-direction = 0 0 1 magnetic-field-sweep-active = yes",
         "Input for this flag is missing. It should be a double value."},
        {"magnetic-field-strength = 1d0 magnetic-field-direction = 0 0 1 magnetic-field-sweep-active = yes\n"
         " magnetic-field-sweep-step-size = 0.5d0",
         "Input for this flag is missing. It should be an integer value."},
        {"magnetic-field-strength = 1d0 magnetic-field-direction = 0 0 1 1",
         "You are allowed to enter only 3 integers, like '0 1 1', '3 1 1', ..."},
        {"magnetic-field-strength = 1d0 arbitrary-magnetic-field-direction = maybe",
         "Input for this flag should be either 'yes' or 'no'."},
    };
    for (const row& r : rows) {
        const std::string printed =
            run_stops("$magnetic-field magnetic-field-on = yes\n " + r.entry + "\n$end_magnetic-field\n",
                      get_control_magnetic_field);
        EXPECT_TRUE(has_line(printed, " " + r.message)) << r.entry << "\n" << printed;
        EXPECT_TRUE(contains(printed, " Keyword:  $magnetic-field")) << printed;
        reset();
        domain(3, {1, 1, 1});
    }
}

// In the second half the sweep is asked for without step size or number of steps. That would stop
// the run if the field were on; with the field off the sweep entries are passed over and the flag
// stays false.
TEST_F(FieldControls, MagneticSweepIsReadOnlyWhenTheFieldIsOn) {
    domain(3, {1, 1, 1});
    run("$magnetic-field magnetic-field-on = yes magnetic-field-strength = 1d0\n"
        " magnetic-field-direction = 0 0 1 magnetic-field-sweep-active = yes\n"
        " magnetic-field-sweep-step-size = 0.5d0 magnetic-field-sweep-number-of-steps = 4\n"
        "$end_magnetic-field\n",
        get_control_magnetic_field);
    EXPECT_TRUE(control_magnetic::magneticfieldsweepl);
    EXPECT_EQ(control_magnetic::magneticfieldsweepstepsize, 0.5);
    EXPECT_EQ(control_magnetic::magneticfieldsweepnumberofsteps, 4);

    reset();
    domain(3, {1, 1, 1});
    run("$magnetic-field magnetic-field-on = no magnetic-field-sweep-active = yes $end_magnetic-field\n",
        get_control_magnetic_field);
    EXPECT_FALSE(control_magnetic::magneticfieldsweepl);
}

// A switched-on field of any strength is taken, at its start and at the end
// of its sweep (beyond 1000 T was refused before, though the runs there are
// sound); the line of its strength is kept for the stops that a field too
// strong for a count leads to.
TEST_F(FieldControls, MagneticFieldOfAnyStrengthIsTakenWithItsLine) {
    // The cases exceed 1000 T by start value, by magnitude with a negative sign, and at the end of
    // a sweep: 900 + 6 * 20 = 1020. Each puts the strength on its second line, which the check of
    // the line number relies on.
    const char* cases[] = {
        "magnetic-field-on = yes\n magnetic-field-strength = 1d300",
        "magnetic-field-on = yes\n magnetic-field-strength = -1000.5d0",
        "magnetic-field-on = yes\n magnetic-field-strength = 9d2 magnetic-field-sweep-active = yes\n"
        " magnetic-field-sweep-step-size = 2d1 magnetic-field-sweep-number-of-steps = 6",
    };
    for (const char* entry : cases) {
        reset();
        domain(3, {1, 1, 1});
        const std::string printed = run(std::string("$magnetic-field\n ") + entry +
                                            "\n magnetic-field-direction = 0 0 1\n$end_magnetic-field\n",
                                        get_control_magnetic_field);
        EXPECT_TRUE(has_line(printed, " magnetic field = yes")) << entry << "\n" << printed;
        EXPECT_EQ(control_magnetic::magnetic_field_strength_line, 3) << entry;
    }
    reset();
    domain(3, {1, 1, 1});
    run("$magnetic-field magnetic-field-on = no $end_magnetic-field\n", get_control_magnetic_field);
    // Zero cannot be a real line number, so it marks that there is no strength line to point to.
    EXPECT_EQ(control_magnetic::magnetic_field_strength_line, 0);
}

// Unlike the magnetic reader, this one asks for the strength before the switch has any effect.
TEST_F(FieldControls, ElectricFieldOffStillNeedsItsStrength) {
    const std::string printed =
        run_stops("$electric-field electric-field-on = no $end_electric-field\n", get_control_electric_field);
    // messages() drops the lines about creating directories, so front() is the first line of the
    // report itself.
    EXPECT_EQ(messages(printed).front(), " Input for this flag should be a double value.");
    EXPECT_TRUE(has_line(printed, " Specifier: electric-field-strength")) << printed;
}

// The direction 0 0 0 passes here because the field is off. The given 1d5 is replaced by zero, so
// later code can use the strength without asking the switch, while the magnetic reader keeps its
// value.
TEST_F(FieldControls, ElectricFieldOffEndsWithStrengthZero) {
    run("$electric-field electric-field-on = no electric-field-strength = 1d5\n"
        " electric-field-direction = 0 0 0 $end_electric-field\n",
        get_control_electric_field);
    // Padded to three characters; a comparison with "no" without the blank would not match.
    EXPECT_EQ(control_electricfield::electric_field_onc, "no ");
    EXPECT_EQ(control_electricfield::electric_field_strength, 0.0);
}

// As the rows show, 0 means valid, 2 that the magnitudes sum past 1, 3 a direction off the axis of
// a 1D run, 4 one out of the plane of a 2D run, 5 a negative component and 6 no direction at all.
// The order of the tests matters: {imin, 0, 0} is negative too but yields 2, and 0 0 0 yields 6 in
// 1D, not 3.
TEST_F(FieldControls, ElectricDirectionRules) {
    constexpr int imax = std::numeric_limits<int>::max(), imin = std::numeric_limits<int>::min();
    struct row {
        int dimension;
        std::array<int, 3> orientation, direction;
        int error;
    };
    // The row {imax, imax, 2} is the sharpest test of the sum: 2 * 2147483647 + 2 is 4294967296,
    // which wraps to 0 in 32 bits and would look like a direction without components.
    const row rows[] = {
        {1, {1, 0, 0}, {1, 0, 0}, 0},
        {1, {1, 0, 0}, {-1, 0, 0}, 5},
        {1, {1, 0, 0}, {1, 1, 0}, 2},
        {1, {1, 0, 0}, {0, 1, 0}, 3},
        {1, {0, 0, 1}, {0, 0, 1}, 0},
        {2, {1, 1, 0}, {0, 0, 1}, 4},
        {2, {1, 1, 0}, {0, 1, 0}, 0},
        {2, {0, 1, 1}, {1, 0, 0}, 4},
        {3, {1, 1, 1}, {0, 0, 1}, 0},
        {3, {1, 1, 1}, {0, -1, 0}, 5},
        {3, {1, 1, 1}, {0, 0, 0}, 6},
        {2, {1, 1, 0}, {0, 0, 0}, 6},
        {1, {1, 0, 0}, {0, 0, 0}, 6},
        // Components at the int limits: their magnitudes sum past 1 whatever
        // an int sum would wrap to (-2147483648 has no int magnitude).
        {1, {1, 0, 0}, {imax, imax, imax}, 2},
        {1, {1, 0, 0}, {imin, 0, 0}, 2},
        {2, {1, 1, 0}, {0, imin, 0}, 2},
        {3, {1, 1, 1}, {imax, imax, 2}, 2},
        {3, {1, 1, 1}, {imin, imin, 0}, 2},
    };
    for (const row& r : rows)
        EXPECT_EQ(get_control_electricfield::direction_error(r.dimension, r.orientation, r.direction),
                  r.error)
            << r.dimension << "D " << r.direction[0] << " " << r.direction[1] << " " << r.direction[2];
}

// The same 0 0 0 that a switched-off field may carry ends the run once the field is on, and the
// report points to the line of the direction entry, the fourth of the input.
TEST_F(FieldControls, ElectricDirectionZeroIsRejectedWithItsPlace) {
    domain(3, {1, 1, 1});
    const std::string printed = run_stops("$electric-field\n"
                                          " electric-field-on = yes\n"
                                          " electric-field-strength = 1d5\n"
                                          " electric-field-direction = 0 0 0\n"
                                          "$end_electric-field\n",
                                          get_control_electric_field);
    EXPECT_TRUE(has_line(printed, " Error detected in SUBROUTINE get_control_electric_field.")) << printed;
    EXPECT_TRUE(contains(printed, "'0 0 0' has no direction")) << printed;
    EXPECT_TRUE(has_line(printed, " Line:            4")) << printed;
    EXPECT_TRUE(has_line(printed, " Specifier: electric-field-direction")) << printed;
}

TEST_F(FieldControls, ElectricFieldFromVoltageOnlyIn1D) {
    // Uses the 1D domain along x from SetUp(), which the direction 1 0 0 has to match. The
    // strength from the input is kept beside the flag.
    run("$electric-field electric-field-on = yes electric-field-strength = 1d5\n"
        " electric-field-strength-from-applied-voltage = yes electric-field-direction = 1 0 0\n"
        "$end_electric-field\n",
        get_control_electric_field);
    EXPECT_TRUE(control_electricfield::electric_field_fromvoltagel);
    EXPECT_EQ(control_electricfield::electric_field_strength, 1e5);

    reset();
    domain(2, {1, 1, 0});
    const std::string printed =
        run_stops("$electric-field electric-field-on = yes electric-field-strength = 1d5\n"
                  " electric-field-strength-from-applied-voltage = no\n"
                  " electric-field-direction = 1 0 0 $end_electric-field\n",
                  get_control_electric_field);
    EXPECT_TRUE(has_line(
        printed, " 'electric-field-strength-from-applied-voltage = yes' only makes sense for 1D so far."))
        << printed;
}

// Switch, strength and direction are given twice, and the second set wins. Had the first "no" been
// kept, the sweep would not have been examined and the run would not stop for its absent number of
// steps.
TEST_F(FieldControls, LaterEntryOverridesAndSweepNeedsItsSteps) {
    domain(3, {1, 1, 1});
    const std::string printed = run_stops("$electric-field\n"
                                          " electric-field-on = no electric-field-strength = 1d5\n"
                                          " electric-field-direction = 1 0 0\n"
                                          " electric-field-on = yes electric-field-strength = 2d5\n"
                                          " electric-field-direction = 0 1 0\n"
                                          " electric-field-sweep-active = yes\n"
                                          " electric-field-sweep-step-size = 1d4\n"
                                          "$end_electric-field\n",
                                          get_control_electric_field);
    EXPECT_TRUE(has_line(printed, " Input for this flag is missing. It should be an integer value."))
        << printed;
    // The variables can still be read after the stop, which shows that switch and direction are
    // stored before the sweep is checked.
    EXPECT_EQ(control_electricfield::electric_field_onc, "yes");
    EXPECT_EQ(control_electricfield::electric_field_directionv, (std::array<int, 3>{0, 1, 0}));
}

} // namespace
