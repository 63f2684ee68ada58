// The external fields of a run: the magnetic field ("$magnetic-field") and
// the electric field ("$electric-field"), each switched on or off, with its
// strength, its direction in the simulation (x, y, z) system and an optional
// sweep of the strength. The readers run once at input time; afterwards the
// values are read, and only the program driver steps a swept strength.
#pragma once

#include <array>
#include <string>

namespace sq3::control_magnetic {

extern std::string magnetic_field_onc; // "yes" or "no " (three characters)
extern double magnetic_field_strength; // T
extern std::array<int, 3> magnetic_field_directionv;
extern bool magneticfieldsweepl;
extern double magneticfieldsweepstepsize; // T
extern int magneticfieldsweepnumberofsteps;
extern int magnetic_field_direction_line; // input line of "magnetic-field-direction"; 0 when not given
extern int magnetic_field_strength_line;  // input line of "magnetic-field-strength"; 0 when not given
// Input line of "magnetic-field-sweep-step-size"; 0 when not given.
extern int magneticfieldsweepstepsize_line;

void reset();

// The input lines of the field's strength and, in a field sweep, of its step
// size, for the report of a solve the field enters; with `step_note` a line
// before the step size's says that the sweep takes the strength in its steps.
void place_field_lines(bool step_note = false);

} // namespace sq3::control_magnetic

namespace sq3::magnetic_field {

// The run has a magnetic field.
extern bool magneticl;

} // namespace sq3::magnetic_field

namespace sq3::control_electricfield {

extern std::string electric_field_onc; // "yes" or "no " (three characters)
extern double electric_field_strength; // V/m; 0 when the field is off
extern std::array<int, 3> electric_field_directionv;
extern bool electric_field_fromvoltagel; // strength from the applied voltage (1D only)
extern bool electricfieldsweepl;
extern double electricfieldsweepstepsize; // V/m
extern int electricfieldsweepnumberofsteps;
// Input line of "electric-field-sweep-step-size"; 0 when not given.
extern int electricfieldsweepstepsize_line;

void reset();

} // namespace sq3::control_electricfield

namespace sq3::get_control_magnetic {

// Reads "$magnetic-field", sets magnetic_field::magneticl and prints the state
// of the field; bad input ends the run with a located message.
void get_control_magnetic_field();

// The axes (0 = x, 1 = y, 2 = z) at which a magnetic field direction fails
// the two-dimensional rule: it must be the unit vector along the one axis
// that the domain does not span.
std::array<bool, 3> failing_axes_2d(const std::array<int, 3>& orientation,
                                    const std::array<int, 3>& direction);

} // namespace sq3::get_control_magnetic

namespace sq3::get_control_electricfield {

// Reads "$electric-field"; bad input ends the run with a located message.
void get_control_electric_field();

// The number of the direction error of a switched-on field in a simulation
// of the dimension with the orientation (1 for each spanned axis), or 0 when
// the direction is allowed: 2 more than one non-zero component, 3 (1D) not
// along the simulation axis, 4 (2D) out of the plane, 5 a component other than
// 0 or 1, 6 no direction at all (0 0 0).
int direction_error(int dimension, const std::array<int, 3>& orientation,
                    const std::array<int, 3>& direction);

} // namespace sq3::get_control_electricfield
