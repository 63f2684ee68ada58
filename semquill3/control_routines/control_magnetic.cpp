#include "control_routines/control_magnetic.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sq3::control_magnetic {

std::string magnetic_field_onc = "no ";
double magnetic_field_strength = 0.0;
std::array<int, 3> magnetic_field_directionv = {0, 0, 0};
bool magneticfieldsweepl = false;
double magneticfieldsweepstepsize = 0.0;
int magneticfieldsweepnumberofsteps = 0;

void reset() {
    magnetic_field_onc = "no ";
    magnetic_field_strength = 0.0;
    magnetic_field_directionv = {0, 0, 0};
    magneticfieldsweepl = false;
    magneticfieldsweepstepsize = 0.0;
    magneticfieldsweepnumberofsteps = 0;
    magnetic_field::magneticl = false;
}

const run_state::registrar registered{reset};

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

void reset() {
    electric_field_onc = "no ";
    electric_field_strength = 0.0;
    electric_field_directionv = {0, 0, 0};
    electric_field_fromvoltagel = false;
    electricfieldsweepl = false;
    electricfieldsweepstepsize = 0.0;
    electricfieldsweepnumberofsteps = 0;
}

const run_state::registrar registered{reset};

} // namespace sq3::control_electricfield

namespace sq3 {

namespace {

using block_entries::entries;

constexpr block_entries::place_labels field_place = block_entries::labels::compact;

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

// A direction that is not three integers (code 1 of both reports).
void direction_count_lines(const entries& e, std::string_view field_line, const std::vector<int>& given) {
    out::print({"You are allowed to enter only 3 integers, like '0 1 1', '3 1 1', ..."});
    out::print({"You cannot specify 4 Miller indices in the wurtzite case."});
    out::print({field_line});
    out::print({"See documentation for details."});
    out::print({"Keyword  : ", e.keyword()});
    out::print({"Specifier: ", e.specifier()});
    block_entries::values_line("Your wrong entry was: ", given);
}

// The sweep of a switched-on field's strength.
struct sweep_names {
    std::string_view active, step_size, number_of_steps;
};

void read_sweep(entries& e, const sweep_names& names, bool& active, double& step_size, int& number_of_steps) {
    if (const auto a = flag(e, names.active)) active = *a;
    if (!e.get(names.step_size, step_size) && active)
        located_stop(e, {"Input for this flag is missing. It should be a double value."});
    if (!e.get(names.number_of_steps, number_of_steps) && active)
        located_stop(e, {"Input for this flag is missing. It should be an integer value."});
}

std::array<int, 3> orientation_of_domain() {
    std::array<int, 3> o = {0, 0, 0};
    const auto& v = module_common_masks::simulation_orientation;
    for (std::size_t i = 0; i < 3 && i < v.size(); ++i)
        o[i] = v[i];
    return o;
}

} // namespace

namespace get_control_magnetic {

namespace {

constexpr std::string_view keyword = "$magnetic-field";

[[noreturn]] void error(const entries& e, int code, const std::vector<int>& given = {}) {
    out::print({"Error detected in SUBROUTINE get_control_magnetic_field."});
    switch (code) {
    case 1:
        direction_count_lines(e, "The directon of the B field vector is in the xyz-simulation system.",
                              given);
        break;
    case 2:
        out::print({"Magnetic field is not allowed for 1D simulation!"});
        break;
    case 3:
        out::print({"Magnetic field vector direction is NOT perpendicular to"});
        out::print({"simulation area! (-> Constraint for 2D simulation)"});
        break;
    default:
        break;
    }
    block_entries::place_lines(e, field_place);
    stop();
}

} // namespace

std::array<bool, 3> failing_axes_2d(const std::array<int, 3>& orientation,
                                    const std::array<int, 3>& direction) {
    std::array<bool, 3> failing = {false, false, false};
    for (std::size_t i = 0; i < 3; ++i)
        failing[i] = direction[i] + orientation[i] != 1;
    return failing;
}

void get_control_magnetic_field() {
    namespace cm = control_magnetic;
    cm::magneticfieldsweepl = false;
    cm::magneticfieldsweepnumberofsteps = 0;
    cm::magneticfieldsweepstepsize = 0.0;

    entries e(keyword);
    while (e.next()) {
        std::string on_value;
        if (!e.get("magnetic-field-on", on_value)) continue;
        const auto on = block_entries::yes_no(on_value);
        if (!on) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
        cm::magnetic_field_onc = on_text(*on);
        // Kept to name the switch in the report of a field that 1D forbids.
        const entries on_place = e;

        if (!e.get("magnetic-field-strength", cm::magnetic_field_strength) && *on)
            located_stop(e, {"Input for this flag is missing. It should be a double value."});

        const bool arbitrary = flag(e, "arbitrary-magnetic-field-direction").value_or(false);

        const std::vector<int>* direction = nullptr;
        if (e.get("magnetic-field-direction", direction)) {
            if (direction->size() != 3) error(e, 1, *direction);
            for (std::size_t i = 0; i < 3; ++i)
                cm::magnetic_field_directionv[i] = (*direction)[i];
        } else if (*on) {
            located_stop(e, {"Input for this flag is missing. It should be an integer array."});
        }

        if (!*on) continue;
        switch (module_common_masks::domain_dimension) {
        case 1:
            error(on_place, 2);
        case 2: {
            const auto failing = failing_axes_2d(orientation_of_domain(), cm::magnetic_field_directionv);
            for (bool f : failing) {
                if (!f) continue;
                if (!arbitrary) error(e, 3);
                out::print(
                    {"This flag allows the magnetic field vector to be oriented along any direction."});
                out::print({"Note: This makes only sense for 2D NEGF spintronics"});
                out::print({"      but not for the usual semquill3 Schroedinger equation in 2D."});
            }
            break;
        }
        default:
            break;
        }
        read_sweep(e,
                   {"magnetic-field-sweep-active", "magnetic-field-sweep-step-size",
                    "magnetic-field-sweep-number-of-steps"},
                   cm::magneticfieldsweepl, cm::magneticfieldsweepstepsize,
                   cm::magneticfieldsweepnumberofsteps);
    }

    magnetic_field::magneticl = cm::magnetic_field_onc == "yes";
    if (magnetic_field::magneticl && std::abs(cm::magnetic_field_strength) > 1e-14)
        out::write("(A,EN16.6,A)", {" magnetic-field-strength = ", cm::magnetic_field_strength, " [T]"});
    out::write("(A,A)", {" magnetic field = ", cm::magnetic_field_onc});
}

} // namespace get_control_magnetic

namespace get_control_electricfield {

namespace {

constexpr std::string_view keyword = "$electric-field";

[[noreturn]] void error(const entries& e, int code, const std::vector<int>& given = {}) {
    out::print({"Error detected in SUBROUTINE get_control_electric_field."});
    switch (code) {
    case 1:
        direction_count_lines(e, "The directon of the E field vector is in the xyz-simulation system.",
                              given);
        break;
    case 2:
        out::print({"Currently it is only allowed for the electric field to be"});
        out::print({"oriented parallel to any of the simulation domain coordinate axes,"});
        out::print({"i.e. '1 0 0', '0 1 0' or '0 0 1'."});
        break;
    case 3:
        out::print({"Electric field vector direction must be parallel to the"});
        out::print({"simulation axis! (-> Constraint for 1D simulation)"});
        break;
    case 4:
        out::print({"Electric field vector direction is NOT in plane of the"});
        out::print({"simulation area! (-> Constraint for 2D simulation)"});
        break;
    case 5:
        out::print({"For electric field vector direction only zeros ('0') and"});
        out::print({"ones ('1') are allowed."});
        break;
    case 6:
        out::print({"The electric field vector direction '0 0 0' has no direction."});
        out::print({"Specify the axis of the field, i.e. '1 0 0', '0 1 0' or '0 0 1'."});
        break;
    default:
        break;
    }
    block_entries::place_lines(e, field_place);
    stop();
}

} // namespace

int direction_error(int dimension, const std::array<int, 3>& orientation,
                    const std::array<int, 3>& direction) {
    if (direction == std::array<int, 3>{0, 0, 0}) return 6;
    if (std::abs(direction[0]) + std::abs(direction[1]) + std::abs(direction[2]) > 1) return 2;
    if (dimension == 1) {
        for (std::size_t i = 0; i < 3; ++i)
            if (std::abs(direction[i]) != orientation[i]) return 3;
    } else if (dimension == 2) {
        for (std::size_t i = 0; i < 3; ++i)
            if (orientation[i] == 0 && direction[i] != 0) return 4;
    }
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

    entries e(keyword);
    while (e.next()) {
        std::string on_value;
        if (!e.get("electric-field-on", on_value)) continue;
        const auto on = block_entries::yes_no(on_value);
        if (!on) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
        ce::electric_field_onc = on_text(*on);

        if (!e.get("electric-field-strength", ce::electric_field_strength))
            located_stop(e, {"Input for this flag should be a double value."});

        if (const auto from_voltage = flag(e, "electric-field-strength-from-applied-voltage")) {
            ce::electric_field_fromvoltagel = *from_voltage;
            if (module_common_masks::domain_dimension != 1) {
                out::print({"Error get_control_electric_field:"});
                out::print({"Keyword:  ", e.keyword()});
                out::print({"Specifier: ", e.specifier()});
                out::print(
                    {"'electric-field-strength-from-applied-voltage = yes' only makes sense for 1D so far."});
                stop();
            }
        }

        const std::vector<int>* direction = nullptr;
        if (!e.get("electric-field-direction", direction))
            located_stop(e, {"Input for this flag should be an integer array."});
        if (direction->size() != 3) error(e, 1, *direction);
        for (std::size_t i = 0; i < 3; ++i)
            ce::electric_field_directionv[i] = (*direction)[i];

        if (!*on) continue;
        const int code = direction_error(module_common_masks::domain_dimension, orientation_of_domain(),
                                         ce::electric_field_directionv);
        if (code != 0) error(e, code);
        read_sweep(e,
                   {"electric-field-sweep-active", "electric-field-sweep-step-size",
                    "electric-field-sweep-number-of-steps"},
                   ce::electricfieldsweepl, ce::electricfieldsweepstepsize,
                   ce::electricfieldsweepnumberofsteps);
    }

    if (ce::electric_field_onc == "no ") ce::electric_field_strength = 0.0;
}

} // namespace get_control_electricfield

} // namespace sq3
