// The device-profile sections of the NEGF input: per section a list of
// entries, each a value on a range of NEGF grid points (grid indices, both
// ends included; a later entry overwrites an earlier one where they meet).
// A missing value key of the doping, potential, mass, nonparabolicity or
// dielectric section asks for the main simulation's profile instead.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_input_keys.hpp"
#include "green/negf_input_sections.hpp"
#include "green/numerical_constants.hpp"
#include "input_parser/block_entries.hpp"

#include <string>
#include <vector>

namespace sq3::input_driver_mod::sections {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
using keys::hint;
using keys::section;

using profile = negf_array<double, 1>;

struct range {
    int start = 1;
    int end = 1;
    bool keys_absent = false; // the entry names neither end: the whole range
};

// Per NEGF point, the input line of the "$potential-profile" entry that set
// the external potential there; 0 where none did.
std::vector<int> potential_lines;
std::vector<int> doping_lines;

void reset() {
    potential_lines.clear();
    doping_lines.clear();
}
const run_state::registrar registered{reset};

// The range of an entry on the points 1..bound: an absent or inadmissible
// start is 1, an absent end or one outside start..bound is the bound. The
// hint names an integer as the fault; a given point that falls back gets a
// line after it that says where the point lies and which points the entry
// then sets.
range range_of(section& s, const char* start_key, const char* end_key, int bound,
               const char* grid = "NEGF grid") {
    range r;
    int v = 0;
    const bool start_given = s.get(start_key, v);
    const int start_value = v, start_line = s.line();
    const bool start_taken = start_given && v >= 1 && v <= bound;
    if (start_taken) {
        r.start = v;
    } else {
        keys::hint_block(s, hint::integer);
        out::print({"taking the default value:", 1});
        r.start = 1;
    }
    const bool end_given = s.get(end_key, v);
    const int end_value = v, end_line = s.line();
    const bool end_taken = end_given && v >= r.start && v <= bound;
    if (end_taken) {
        r.end = v;
    } else {
        keys::hint_block(s, hint::integer);
        out::print({"taking the default value:", bound});
        r.end = bound;
    }
    r.keys_absent = !start_given && !end_given;

    const std::string last = "the last point " + std::to_string(bound) + " of the " + grid;
    const std::string taken = ": the entry is set on the points " + std::to_string(r.start) + " to " +
                              std::to_string(r.end) + " of the " + grid + ".";
    const auto say = [&](const char* key, int value, int line, const std::string& where) {
        out::print({"Warning: " + std::string(key) + " = " + std::to_string(value) + keys::where(s, line) +
                    " " + where + taken});
    };
    if (start_given && !start_taken)
        say(start_key, start_value, start_line,
            start_value < 1 ? "lies before the first point 1 of the " + std::string(grid)
                            : "lies past " + last);
    if (end_given && !end_taken)
        say(end_key, end_value, end_line,
            end_value > bound ? "lies past " + last
            : start_taken
                ? "lies before " + std::string(start_key) + " = " + std::to_string(r.start) + " of its entry"
                : "lies before the entry's start, point " + std::to_string(r.start));
    return r;
}

void assign(profile& p, const range& r, double value) {
    for (int i = r.start; i <= r.end; ++i)
        p(i) = value;
}

// A profile section whose missing value key switches the main simulation's
// profile on.
struct main_profile {
    const char* keyword;
    const char* value_key;
    const char* start_key;
    const char* end_key;
    profile* target;
    bool* from_main;
    const char* taken_line;
    const char* switch_line;
    std::vector<int>* lines = nullptr; // the line that set each point, when kept
    // A value that must be positive (a mass, a dielectric constant): its unit
    // and what a value of 0 or below breaks; nullptr for a value of any sign.
    const char* positive_unit = nullptr;
    const char* positive_why = nullptr;
};

void missing_required(const section& s) {
    out::print({"I have not found required specifier ", s.specifier()});
    out::print({"of keyword ", s.keyword()});
}

void missing_required_framed(const section& s) {
    out::print({"Keyword:                             ", s.keyword()});
    out::print({"I have not found required specifier: ", s.specifier()});
}

// The sections of the doping, potential, mass and nonparabolicity profiles;
// with the dielectric one the optical constant follows each static value.
void read_main_profile(const main_profile& m, int& line, bool dielectric = false) {
    section s(m.keyword, line);
    if (m.lines) m.lines->assign(static_cast<std::size_t>(nc::nz), 0);
    bool earlier = false; // an entry before this one set points
    while (s.next()) {
        double value = 0.0;
        if (!s.get(m.value_key, value)) {
            missing_required(s);
            *m.from_main = true;
            out::print({m.taken_line});
            out::print({m.switch_line});
            continue;
        }
        const int value_line = s.line();
        if (m.positive_unit && !(value > 0.0)) {
            out::print({"Error " + std::string(m.keyword) + ": " + m.value_key + " =", value,
                        std::string(m.positive_unit) + " must be positive:"});
            out::print({m.positive_why});
            block_entries::place_lines(value_line, m.keyword, m.value_key, block_entries::labels::compact);
            stop();
        }
        const range r = range_of(s, m.start_key, m.end_key, nc::nz);
        assign(*m.target, r, value);
        // Kept as the input says, but an entry that names no range after others
        // (a second value on one line starts one) replaces them all.
        if (r.keys_absent && earlier)
            out::write("(A,G0.6,A)",
                       {" Warning: " + std::string(m.value_key) + " = ", value,
                        " (line " + std::to_string(value_line) + ", " + m.keyword + ") names neither " +
                            m.start_key + " nor " + m.end_key + ": it is set on every point 1 to " +
                            std::to_string(nc::nz) + ", over the entries before it."});
        earlier = true;
        if (m.lines)
            for (int i = r.start; i <= r.end; ++i)
                at1(*m.lines, i) = value_line;
        if (!dielectric) continue;
        double optic = 0.0;
        if (!s.get("dielectric_inf", optic) || !(optic > 0.0)) {
            keys::hint_block(s, hint::real);
            optic = 10.89;
            out::print({"taking the default value:", optic});
        }
        assign(gv::dielec_epsinfv, r, optic);
    }
}

void contact_potential(const char* keyword, const char* prefix, profile& target, int& line) {
    const std::string p(prefix);
    target.fill(0.0);
    section s(keyword, line);
    while (s.next()) {
        double value = 0.0;
        if (!s.get(p + "potential_height", value)) {
            target.fill(0.0);
            continue;
        }
        assign(target,
               range_of(s, (p + "start_point").c_str(), (p + "end_point").c_str(), nc::c_nz, "contact grid"),
               value);
    }
}

// Widths and correlation lengths are given in nm and kept in Angstrom.
void roughness(int& line) {
    gv::correlation_lengthv.fill(80.0);
    gv::roughness_widthv.fill(6.0);
    section s("$roughness-profile", line);
    while (s.next()) {
        double width = 0.0;
        if (!s.get("roughness_width", width)) {
            missing_required_framed(s);
            gv::roughness_widthv.fill(6.0);
            out::write("(A,F12.6,A)", {" Setting the roughness_width to the default value: ", 0.6, " [nm]"});
            continue;
        }
        const range r = range_of(s, "start_point", "end_point", nc::nz);
        assign(gv::roughness_widthv, r, 10.0 * width);
        double length = 0.0;
        if (s.get("correlation_length", length)) {
            assign(gv::correlation_lengthv, r, 10.0 * length);
        } else {
            out::print({"correlation_length is missing!"});
            gv::correlation_lengthv.fill(80.0);
            out::write("(A,F12.6,A)",
                       {" Setting the correlation_length to the default value: ", 8.0, " [nm]"});
        }
    }
}

void alloy(int& line) {
    gv::alloy_concentrationv.fill(0.0);
    gv::alloy_pot_differencev.fill(0.0);
    section s("$alloy-profile", line);
    while (s.next()) {
        double x = 0.0;
        if (!s.get("alloy_concentration", x)) {
            missing_required_framed(s);
            out::print({"setting the alloy_concentrationV to the previously given scalar: ", 0.0});
            gv::alloy_concentrationv.fill(0.0);
            gv::alloy_pot_differencev.fill(0.0);
            continue;
        }
        const range r = range_of(s, "start_point", "end_point", nc::nz);
        assign(gv::alloy_concentrationv, r, x);
        double potential = 0.0;
        if (s.get("alloy_pot_difference", potential)) {
            assign(gv::alloy_pot_differencev, r, potential);
        } else {
            out::print({"alloy_pot_difference is missing!"});
            out::print({"using the default value [eV]", 0.0});
            gv::alloy_pot_differencev.fill(0.0);
        }
    }
}

} // namespace

int potential_line(int point) {
    return point >= 1 && point <= static_cast<int>(potential_lines.size()) ? at1(potential_lines, point) : 0;
}

int doping_line(int point) {
    return point >= 1 && point <= static_cast<int>(doping_lines.size()) ? at1(doping_lines, point) : 0;
}

void device_profiles(int& line) {
    read_main_profile({"$doping-function-NEGF", "doping_density", "start_point", "end_point", &gv::dopingv,
                       &gv::getdopingprofilel, "Thus we take the doping profile from semquill3.",
                       "==> 'get-doping-from-semquill = yes'", &doping_lines},
                      line);
    read_main_profile({"$potential-profile", "potential_height", "start_point", "end_point",
                       &gv::ex_potentialv, &gv::getcbprofilel,
                       "Thus we take the conduction band profile as calculated from semquill3.",
                       "==> 'get-cb-from-semquill = yes'", &potential_lines},
                      line);
    contact_potential("$left-contact-potential-profile", "left_", gv::left_contact_potv, line);
    contact_potential("$right-contact-potential-profile", "right_", gv::right_contact_potv, line);
    roughness(line);
    alloy(line);
    read_main_profile({"$mass-profile", "effective_mass", "start_point", "end_point", &gv::massv,
                       &gv::geteffmassprofilel,
                       "Thus we take the conduction band effective mass profile from semquill3.",
                       "==> 'get-cb-masses-from-semquill = yes'", nullptr, "[m0]",
                       "a mass of 0 or below gives the kinetic energy no positive scale."},
                      line);
    read_main_profile({"$nonparabolicity-profile", "nonparabolicity", "start-point", "end-point",
                       &gv::non_parabolv, &gv::getnonparabolicityprofilel,
                       "Thus we take the nonparabolicity profile from semquill3.",
                       "==> 'get-nonparabolicity-from-semquill = yes'"},
                      line);
    read_main_profile({"$dielectric-profile", "dielectric_const", "start_point", "end_point",
                       &gv::dielec_eps0v, &gv::getdielectricprofilel,
                       "Thus we take the dielectric constants from semquill3.",
                       "==> 'get-dielectric-from-semquill = yes'", nullptr, "[]",
                       "a static dielectric constant of 0 or below leaves the Poisson equation no solution."},
                      line, true);
}

} // namespace sq3::input_driver_mod::sections
