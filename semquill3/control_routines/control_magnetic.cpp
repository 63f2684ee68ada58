/*
 * Reads the "$magnetic-field" and "$electric-field" entries of the input into run-wide values, and
 * stops the run with the place in the input when a required value is missing or a direction does
 * not suit the domain. One reader, read_field, serves both: a constant field_table supplies the
 * words and rules, field_values the references to fill, and function pointers the steps that
 * differ. The domain's dimension and orientation must be set before the readers run, because the
 * direction checks compare against them. Registered resets put the values of both fields back
 * between runs in one process.
 */
#include "control_routines/control_magnetic.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::control_magnetic {

// The blank after "no" belongs to the value: on_text writes "yes" or "no ", and the readers below
// compare the whole text.
std::string magnetic_field_onc = "no ";
double magnetic_field_strength = 0.0;
std::array<int, 3> magnetic_field_directionv = {0, 0, 0};
bool magneticfieldsweepl = false;
double magneticfieldsweepstepsize = 0.0;
int magneticfieldsweepnumberofsteps = 0;
// Input lines where the values were read; 0 means that no line is known, and place_field_lines
// then leaves that place out.
int magnetic_field_direction_line = 0;
int magnetic_field_strength_line = 0;
int magneticfieldsweepstepsize_line = 0;

// These values repeat the initialisers above. A value added there needs its line here too, or a
// second run in the same process starts with what the first one left.
void reset() {
    magnetic_field_onc = "no ";
    magnetic_field_direction_line = 0;
    magnetic_field_strength_line = 0;
    magnetic_field_strength = 0.0;
    magnetic_field_directionv = {0, 0, 0};
    magneticfieldsweepl = false;
    magneticfieldsweepstepsize = 0.0;
    magneticfieldsweepnumberofsteps = 0;
    magneticfieldsweepstepsize_line = 0;
    // This flag lives in another namespace that registers no reset of its own, so it is put back
    // together with the switch it is derived from.
    magnetic_field::magneticl = false;
}

const run_state::registrar registered{reset};

// Prints where the field strength came from: the line of the strength and, in a sweep with a known
// step line, that of the step size as well. step_note adds the sentence that links the two.
void place_field_lines(bool step_note) {
    if (magnetic_field_strength_line > 0)
        block_entries::place_lines(magnetic_field_strength_line, "$magnetic-field", "magnetic-field-strength",
                                   block_entries::labels::compact);
    if (!magneticfieldsweepl || magneticfieldsweepstepsize_line <= 0) return;
    // In a sweep the strength of the step is the start plus the steps taken.
    if (step_note)
        out::print({"The magnetic-field sweep takes the strength there in steps of",
                    magneticfieldsweepstepsize, "[T]:"});
    block_entries::place_lines(magneticfieldsweepstepsize_line, "$magnetic-field",
                               "magnetic-field-sweep-step-size", block_entries::labels::compact);
}

} // namespace sq3::control_magnetic

namespace sq3::magnetic_field {

bool magneticl = false;

} // namespace sq3::magnetic_field

namespace sq3::control_electricfield {

std::string electric_field_onc = "no ";
double electric_field_strength = 0.0;
std::array<int, 3> electric_field_directionv = {0, 0, 0};
bool electric_field_fromvoltagel = false;
bool electricfieldsweepl = false;
double electricfieldsweepstepsize = 0.0;
int electricfieldsweepnumberofsteps = 0;
int electricfieldsweepstepsize_line = 0;

void reset() {
    electric_field_onc = "no ";
    electric_field_strength = 0.0;
    electric_field_directionv = {0, 0, 0};
    electric_field_fromvoltagel = false;
    electricfieldsweepl = false;
    electricfieldsweepstepsize = 0.0;
    electricfieldsweepnumberofsteps = 0;
    electricfieldsweepstepsize_line = 0;
}

const run_state::registrar registered{reset};

} // namespace sq3::control_electricfield

namespace sq3 {

namespace {

using block_entries::entries;

constexpr block_entries::place_labels field_place = block_entries::labels::compact;

// Prints each message as a line of its own, then the place where the entry stands, and stops. As
// it does not return, callers go on as if their condition held: flag() may hand back v, and
// read_field may dereference its switch.
[[noreturn]] void located_stop(const entries& e, std::initializer_list<std::string_view> message) {
    for (std::string_view m : message)
        out::print({m});
    block_entries::place_lines(e, field_place);
    stop();
}

// A yes/no specifier: the value when given, else nothing.
std::optional<bool> flag(entries& e, std::string_view specifier) {
    std::string value;
    if (!e.get(specifier, value)) return std::nullopt;
    const auto v = block_entries::yes_no(value);
    if (!v) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
    return v;
}

// The on-switch of a field, stored as "yes" or "no ".
std::string on_text(bool on) {
    return on ? "yes" : "no ";
}

// The sweep of a switched-on field's strength.
struct sweep_names {
    std::string_view active, step_size, number_of_steps;
};

// An active sweep needs both its step size and its number of steps; an inactive one still stores
// them when they are given. When the entry does not name the active specifier, `active` keeps the
// value it came with, which may be from an earlier entry of the same keyword.
void read_sweep(entries& e, const sweep_names& names, bool& active, double& step_size, int& number_of_steps,
                int& step_size_line) {
    if (const auto a = flag(e, names.active)) active = *a;
    if (e.get(names.step_size, step_size))
        step_size_line = e.line();
    else if (active)
        located_stop(e, {"Input for this flag is missing. It should be a double value."});
    if (!e.get(names.number_of_steps, number_of_steps) && active)
        located_stop(e, {"Input for this flag is missing. It should be an integer value."});
}

// Copies at most three components and leaves the rest 0, so an orientation that is empty or
// shorter than three cannot be read past its end.
std::array<int, 3> orientation_of_domain() {
    std::array<int, 3> o = {0, 0, 0};
    const auto& v = module_common_masks::simulation_orientation;
    for (std::size_t i = 0; i < 3 && i < v.size(); ++i)
        o[i] = v[i];
    return o;
}

// The lines of one error code of a field reader (empty lines are left out).
struct error_text {
    int code;
    std::array<std::string_view, 3> lines;
};

// What tells the "$magnetic-field" and "$electric-field" readers apart: the
// keyword, the routine their errors name, the specifiers, the messages of a
// missing value, and the lines of their error codes. Code 1, a direction that
// is not three integers, is common to both with its own frame line.
struct field_table {
    // The texts and the error list are views, not copies, so a table may only refer to data that
    // outlives it, such as the literals and constant arrays used below.
    std::string_view keyword, routine;
    std::string_view on, strength, extra_flag, direction;
    sweep_names sweep;
    bool strength_always; // the strength is required even when the field is off
    std::string_view strength_missing;
    bool direction_always; // the direction likewise
    std::string_view direction_missing;
    std::string_view direction_frame;
    std::span<const error_text> errors;
};

// The values one field reader fills.
struct field_values {
    // Filled by position from a braced list, where two values of the same type can be swapped
    // without a complaint from the compiler: keep the order here and in both callers equal. The
    // two line pointers at the end may be null, as they are for the electric field, and are then
    // skipped.
    std::string& on;
    double& strength;
    std::array<int, 3>& direction;
    bool& sweep_active;
    double& sweep_step_size;
    int& sweep_number_of_steps;
    int& sweep_step_size_line;
    int* direction_line = nullptr;
    int* strength_line = nullptr;
};

// Names the routine, explains the code, shows the place and stops. `given` is used by code 1
// alone, to repeat the wrong direction entry.
[[noreturn]] void field_error(const field_table& t, const entries& e, int code,
                              const std::vector<int>& given = {}) {
    out::print({std::string("Error detected in SUBROUTINE ") + std::string(t.routine) + "."});
    if (code == 1) {
        out::print({"You are allowed to enter only 3 integers, like '0 1 1', '3 1 1', ..."});
        out::print({"You cannot specify 4 Miller indices in the wurtzite case."});
        out::print({t.direction_frame});
        out::print({"See documentation for details."});
        out::print({"Keyword  : ", e.keyword()});
        out::print({"Specifier: ", e.specifier()});
        block_entries::values_line("Your wrong entry was: ", given);
    }
    // Neither table lists code 1, so nothing is added to the block above for it. A new code needs
    // its entry in the table, or the stop would show only the routine and the place.
    for (const error_text& x : t.errors) {
        if (x.code != code) continue;
        for (std::string_view l : x.lines)
            if (!l.empty()) out::print({l});
    }
    block_entries::place_lines(e, field_place);
    stop();
}

// Checks of a switched-on field's direction: the entry, the entry as it stood
// at the on-switch, and the field's extra yes/no specifier (false when absent).
using direction_check = void (*)(const field_table& t, const entries& e, const entries& on_place, bool extra);
// What the extra yes/no specifier does when it is given.
using extra_action = void (*)(const entries& e, bool value);

// Reads every entry of the field's keyword; a later entry overrides an earlier one.
void read_field(const field_table& t, const field_values& v, extra_action on_extra, direction_check check) {
    entries e(t.keyword);
    while (e.next()) {
        std::string on_value;
        // An entry without the on-switch is skipped whole; its strength, direction and sweep are
        // not looked at.
        if (!e.get(t.on, on_value)) continue;
        const auto on = block_entries::yes_no(on_value);
        if (!on) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
        v.on = on_text(*on);
        // Kept to name the switch in a report about the switched-on field.
        const entries on_place = e;

        // With strength_always false, a switched-off field may omit the strength; a value that is
        // given is stored in either case.
        if (e.get(t.strength, v.strength)) {
            if (v.strength_line) *v.strength_line = e.line();
        } else if (t.strength_always || *on) {
            located_stop(e, {t.strength_missing});
        }

        // Read before the direction, so that e stands at the direction when check() reports an
        // error there.
        const auto extra = flag(e, t.extra_flag);
        if (extra && on_extra) on_extra(e, *extra);

        const std::vector<int>* direction = nullptr;
        if (e.get(t.direction, direction)) {
            // The size must be checked before the copy, which indexes three components: '0 0 0 1'
            // stops here with code 1.
            if (direction->size() != 3) field_error(t, e, 1, *direction);
            for (std::size_t i = 0; i < 3; ++i)
                v.direction[i] = (*direction)[i];
            // The direction has to be stored by now, because the checks read it from the run-wide
            // value and are not handed it.
            if (v.direction_line) *v.direction_line = e.line();
        } else if (t.direction_always || *on) {
            located_stop(e, {t.direction_missing});
        }

        // A switched-off field ends here: its direction is not held against the domain, and its
        // sweep specifiers are not read.
        if (!*on) continue;
        check(t, e, on_place, extra.value_or(false));
        read_sweep(e, t.sweep, v.sweep_active, v.sweep_step_size, v.sweep_number_of_steps,
                   v.sweep_step_size_line);
    }
}

} // namespace

namespace get_control_magnetic {

namespace {

constexpr error_text magnetic_errors[] = {
    {2, {"Magnetic field is not allowed for 1D simulation!"}},
    {3,
     {"Magnetic field vector direction is NOT perpendicular to",
      "simulation area! (-> Constraint for 2D simulation)"}},
};

// The two false values let a switched-off magnetic field leave out its strength and direction.
constexpr field_table magnetic = {
    "$magnetic-field",
    "get_control_magnetic_field",
    "magnetic-field-on",
    "magnetic-field-strength",
    "arbitrary-magnetic-field-direction",
    "magnetic-field-direction",
    {"magnetic-field-sweep-active", "magnetic-field-sweep-step-size", "magnetic-field-sweep-number-of-steps"},
    false,
    "Input for this flag is missing. It should be a double value.",
    false,
    "Input for this flag is missing. It should be an integer array.",
    "The directon of the B field vector is in the xyz-simulation system.",
    magnetic_errors,
};

// 1D forbids the field; in 2D it must be normal to the plane unless an
// arbitrary direction is allowed, which notes every failing axis.
void check_magnetic(const field_table& t, const entries& e, const entries& on_place, bool arbitrary) {
    switch (module_common_masks::domain_dimension) {
    case 1:
        // field_error does not return, so control cannot run on into the 2D case. The place is
        // that of the on-switch, since in 1D the field itself is refused, whatever its direction.
        field_error(t, on_place, 2);
    case 2: {
        const auto failing =
            failing_axes_2d(orientation_of_domain(), control_magnetic::magnetic_field_directionv);
        for (bool f : failing) {
            if (!f) continue;
            if (!arbitrary) field_error(t, e, 3);
            out::print({"This flag allows the magnetic field vector to be oriented along any direction."});
            out::print({"Note: This makes only sense for 2D NEGF spintronics"});
            out::print({"      but not for the usual semquill3 Schroedinger equation in 2D."});
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// An axis passes when direction and orientation add up to 1, that is, when exactly one of them is
// 1 and the other 0 for the usual entries. With orientation 1 0 1, direction 0 1 0 gives the sums
// 1 1 1 and passes; 0 0 1 gives 1 0 2, so the second and third axes fail.
std::array<bool, 3> failing_axes_2d(const std::array<int, 3>& orientation,
                                    const std::array<int, 3>& direction) {
    std::array<bool, 3> failing = {false, false, false};
    // Summed in 64 bits: a direction component near the int limit must not wrap.
    for (std::size_t i = 0; i < 3; ++i)
        failing[i] = static_cast<long long>(direction[i]) + orientation[i] != 1;
    return failing;
}

void get_control_magnetic_field() {
    namespace cm = control_magnetic;
    // Only the sweep is cleared here. Switch, strength, direction and their lines keep what they
    // held when no entry gives them; reset() is what restores those.
    cm::magneticfieldsweepl = false;
    cm::magneticfieldsweepnumberofsteps = 0;
    cm::magneticfieldsweepstepsize = 0.0;
    cm::magneticfieldsweepstepsize_line = 0;

    read_field(magnetic,
               {cm::magnetic_field_onc, cm::magnetic_field_strength, cm::magnetic_field_directionv,
                cm::magneticfieldsweepl, cm::magneticfieldsweepstepsize, cm::magneticfieldsweepnumberofsteps,
                cm::magneticfieldsweepstepsize_line, &cm::magnetic_field_direction_line,
                &cm::magnetic_field_strength_line},
               nullptr, check_magnetic);

    magnetic_field::magneticl = cm::magnetic_field_onc == "yes";
    // The strength is logged only for a switched-on field whose magnitude exceeds 1e-14; the line
    // with the switch follows in every case.
    if (magnetic_field::magneticl && std::abs(cm::magnetic_field_strength) > 1e-14)
        out::write("(A,EN16.6,A)", {" magnetic-field-strength = ", cm::magnetic_field_strength, " [T]"});
    out::write("(A,A)", {" magnetic field = ", cm::magnetic_field_onc});
}

} // namespace get_control_magnetic

namespace get_control_electricfield {

namespace {

// The codes are those that direction_error returns, so the two must be changed together.
constexpr error_text electric_errors[] = {
    {2,
     {"Currently it is only allowed for the electric field to be",
      "oriented parallel to any of the simulation domain coordinate axes,",
      "i.e. '1 0 0', '0 1 0' or '0 0 1'."}},
    {3,
     {"Electric field vector direction must be parallel to the",
      "simulation axis! (-> Constraint for 1D simulation)"}},
    {4,
     {"Electric field vector direction is NOT in plane of the",
      "simulation area! (-> Constraint for 2D simulation)"}},
    {5, {"For electric field vector direction only zeros ('0') and", "ones ('1') are allowed."}},
    {6,
     {"The electric field vector direction '0 0 0' has no direction.",
      "Specify the axis of the field, i.e. '1 0 0', '0 1 0' or '0 0 1'."}},
};

// Both values set to true make strength and direction required even when the field is off.
constexpr field_table electric = {
    "$electric-field",
    "get_control_electric_field",
    "electric-field-on",
    "electric-field-strength",
    "electric-field-strength-from-applied-voltage",
    "electric-field-direction",
    {"electric-field-sweep-active", "electric-field-sweep-step-size", "electric-field-sweep-number-of-steps"},
    true,
    "Input for this flag should be a double value.",
    true,
    "Input for this flag should be an integer array.",
    "The directon of the E field vector is in the xyz-simulation system.",
    electric_errors,
};

// The strength from the applied voltage is known in 1D only.
void from_voltage(const entries& e, bool value) {
    control_electricfield::electric_field_fromvoltagel = value;
    if (module_common_masks::domain_dimension == 1) return;
    out::print({"Error get_control_electric_field:"});
    out::print({"Keyword:  ", e.keyword()});
    out::print({"Specifier: ", e.specifier()});
    out::print({"'electric-field-strength-from-applied-voltage = yes' only makes sense for 1D so far."});
    stop();
}

// The last two parameters are there only to fit direction_check; from_voltage has already dealt
// with the extra specifier.
void check_electric(const field_table& t, const entries& e, const entries&, bool) {
    const int code = direction_error(module_common_masks::domain_dimension, orientation_of_domain(),
                                     control_electricfield::electric_field_directionv);
    if (code != 0) field_error(t, e, code);
}

} // namespace

// Returns the first rule that the direction breaks, or 0. The order matters: once the zero vector
// (6) and a magnitude sum above 1 (2) are out, exactly one component is 1 or -1, and the later
// tests build on that. '0 1 1' and '0 0 2' both have the sum 2 and give 2.
int direction_error(int dimension, const std::array<int, 3>& orientation,
                    const std::array<int, 3>& direction) {
    if (direction == std::array<int, 3>{0, 0, 0}) return 6;
    // Magnitudes and their sum in 64 bits: a component of -2147483648 has no
    // int magnitude, and three near the int limit must not wrap below 2.
    std::array<long long, 3> magnitude{};
    for (std::size_t i = 0; i < 3; ++i)
        magnitude[i] = std::llabs(static_cast<long long>(direction[i]));
    if (magnitude[0] + magnitude[1] + magnitude[2] > 1) return 2;
    // In 1D the axis must be the domain's own, compared by magnitude, so a negative sign passes
    // here and is left to the last test. In 2D the component may not lie on an axis whose
    // orientation is 0. Other dimensions have no rule of their own.
    if (dimension == 1) {
        for (std::size_t i = 0; i < 3; ++i)
            if (magnitude[i] != orientation[i]) return 3;
    } else if (dimension == 2) {
        for (std::size_t i = 0; i < 3; ++i)
            if (orientation[i] == 0 && direction[i] != 0) return 4;
    }
    // Only -1 can still be caught here: '0 0 -1' in a 1D domain with orientation 0 0 1 passes the
    // axis test and gives 5.
    for (int c : direction)
        if (c != 0 && c != 1) return 5;
    return 0;
}

void get_control_electric_field() {
    namespace ce = control_electricfield;
    ce::electric_field_fromvoltagel = false;
    ce::electricfieldsweepl = false;
    ce::electricfieldsweepnumberofsteps = 0;
    ce::electricfieldsweepstepsize = 0.0;
    ce::electricfieldsweepstepsize_line = 0;

    read_field(electric,
               {ce::electric_field_onc, ce::electric_field_strength, ce::electric_field_directionv,
                ce::electricfieldsweepl, ce::electricfieldsweepstepsize, ce::electricfieldsweepnumberofsteps,
                ce::electricfieldsweepstepsize_line},
               from_voltage, check_electric);

    // The strength is read even for a switched-off field, so it is set to 0 here and later readers
    // of the value see no field.
    if (ce::electric_field_onc == "no ") ce::electric_field_strength = 0.0;
}

} // namespace get_control_electricfield

} // namespace sq3
