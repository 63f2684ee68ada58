#include "spintronics/common_spin.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"

#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sq3::global_variables_spin {

bool negf_spintronicsl = false;
std::string negfspindirectoryc = "NEGF_spin/";
std::string negfspindirtransmissionsc = "transmissions/";
bool include_spinl = true;
bool scatteringl = false;
int scattering_iterations = 30;
double bia_coupling = 0.0;
double sia_coupling = 0.0;
bool calculatecontactleftl = true, calculatecontactrightl = true, calculatecontactupl = true,
     calculatecontactdownl = true;
bool calculatetransmissionl = true;
bool contactsleftandrightl = true;
bool reorderedl = false;

namespace {
void reset() {
    reorderedl = false;
    negfspindirtransmissionsc = "transmissions/";
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::global_variables_spin

namespace sq3::numerical_constants_spin {

int ne = 120;
double min_e = 0.075;

} // namespace sq3::numerical_constants_spin

namespace sq3::physical_constants_spin {

double bx_field_left = 0.0, by_field_left = 0.0, bz_field_left = 0.0;
double bx_field_right = 0.0, by_field_right = 0.0, bz_field_right = 0.0;
double bx_field_up = 0.0, by_field_up = 0.0, bz_field_up = 0.0;
double bx_field_down = 0.0, by_field_down = 0.0, bz_field_down = 0.0;
double mu_left = 0.0, mu_right = 0.0, mu_up = 0.0, mu_down = 0.0;
bool magnetic_contactsl = false;

} // namespace sq3::physical_constants_spin

namespace sq3::get_control_negf {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;
using block_entries::entries;

constexpr std::string_view keyword = "$NEGF-spintronics";

// The start values every call assigns before the input is read.
void start_values() {
    gv::negf_spintronicsl = false;
    gv::negfspindirectoryc = "NEGF_spin/";
    gv::include_spinl = true;
    gv::scatteringl = false;
    gv::scattering_iterations = 30;
    gv::bia_coupling = 0.0;
    gv::sia_coupling = 0.0;
    gv::calculatecontactleftl = gv::calculatecontactrightl = true;
    gv::calculatecontactupl = gv::calculatecontactdownl = true;
    gv::calculatetransmissionl = true;
    gv::contactsleftandrightl = true;
    nc::ne = 120;
    nc::min_e = 0.075;
    for (double* b : {&pc::bx_field_left, &pc::by_field_left, &pc::bz_field_left, &pc::bx_field_right,
                      &pc::by_field_right, &pc::bz_field_right, &pc::bx_field_up, &pc::by_field_up,
                      &pc::bz_field_up, &pc::bx_field_down, &pc::by_field_down, &pc::bz_field_down,
                      &pc::mu_left, &pc::mu_right, &pc::mu_up, &pc::mu_down})
        *b = 0.0;
    pc::magnetic_contactsl = false;
}

[[noreturn]] void located_stop(const entries& e, std::string_view first) {
    out::print({first});
    block_entries::place_lines(e, block_entries::labels::compact);
    stop();
}

// The reader's own report of a wrong value.
[[noreturn]] void error(const entries& e, int code, const std::vector<double>& given = {}, int value = 0) {
    out::print({"Error detected in SUBROUTINE get_control_NEGF_spin."});
    switch (code) {
    case 1:
        out::print({"The expected integer value must be a positive number."});
        break;
    case 2:
        out::print({"I expect exactly three entries."});
        break;
    default:
        out::print({"The expected integer value must be a nonnegative number."});
        break;
    }
    out::print({"Keyword  : ", e.keyword()});
    out::print({"Specifier: ", e.specifier()});
    if (code == 2)
        block_entries::values_line("Your wrong entry was: ", given);
    else
        out::print({"Your wrong entry was: ", value});
    stop();
}

void flag(entries& e, std::string_view specifier, bool& target) {
    std::string value;
    if (!e.get(specifier, value)) return;
    const auto v = block_entries::yes_no(value);
    if (!v) located_stop(e, "Input for this flag should be either 'yes' or 'no'.");
    target = *v;
}

int required_integer(entries& e, std::string_view specifier) {
    int value = 0;
    if (!e.get(specifier, value)) located_stop(e, "Input for this flag should be an integer.");
    return value;
}

double required_double(entries& e, std::string_view specifier) {
    double value = 0.0;
    if (!e.get(specifier, value)) located_stop(e, "Input for this flag should be a double value.");
    return value;
}

void field(entries& e, std::string_view specifier, const std::array<double*, 3>& target) {
    const std::vector<double>* values = nullptr;
    if (!e.get(specifier, values)) {
        for (double* t : target)
            *t = 0.0;
        return;
    }
    if (values->size() != 3) error(e, 2, *values);
    for (std::size_t i = 0; i < 3; ++i)
        *target[i] = (*values)[i];
}

// The mode's output directory and its sub-directories.
void create_tree() {
    const std::string base = gv::negfspindirectoryc;
    for (const std::string& part :
         {std::string(), gv::negfspindirtransmissionsc, std::string("contact/"), std::string("densities/"),
          std::string("ret_green/"), std::string("test/"), std::string("contact/left/"),
          std::string("contact/right/"), std::string("contact/up/"), std::string("contact/down/"),
          std::string("contact/test/")})
        directoryfileexist::directoryexist(base + part);
}

void read_entry(entries& e) {
    std::string on;
    if (!e.get("NEGF-spintronics-on", on)) return;
    const auto v = block_entries::yes_no(on);
    if (!v) located_stop(e, "Input for this flag should be either 'yes' or 'no'.");
    gv::negf_spintronicsl = *v;

    std::string directory;
    gv::negfspindirectoryc = directoryfileexist::getglobaldirectoryname(
        e.get("directory-NEGF-spintronics", directory) ? directory : std::string("NEGF_spin/"));
    create_tree();

    flag(e, "include-spin", gv::include_spinl);
    flag(e, "include-scattering", gv::scatteringl);
    gv::scattering_iterations = required_integer(e, "scattering-iterations");
    if (gv::scattering_iterations < 0) error(e, 3, {}, gv::scattering_iterations);
    out::print({"scattering-iterations = ", gv::scattering_iterations});
    nc::ne = required_integer(e, "grid-points-in-energy");
    if (nc::ne < 1) error(e, 1, {}, nc::ne);
    nc::min_e = required_double(e, "minimum-energy");
    gv::bia_coupling = required_double(e, "bulk-inversion-asymmetry");
    gv::sia_coupling = required_double(e, "structure-inversion-asymmetry");
    field(e, "magnetic-field-B-left", {&pc::bx_field_left, &pc::by_field_left, &pc::bz_field_left});
    field(e, "magnetic-field-B-right", {&pc::bx_field_right, &pc::by_field_right, &pc::bz_field_right});
    field(e, "magnetic-field-B-up", {&pc::bx_field_up, &pc::by_field_up, &pc::bz_field_up});
    field(e, "magnetic-field-B-down", {&pc::bx_field_down, &pc::by_field_down, &pc::bz_field_down});
    pc::mu_left = required_double(e, "Fermi-level-left");
    pc::mu_right = required_double(e, "Fermi-level-right");
    pc::mu_up = required_double(e, "Fermi-level-up");
    pc::mu_down = required_double(e, "Fermi-level-down");
    flag(e, "calculate-contact-left", gv::calculatecontactleftl);
    flag(e, "calculate-contact-right", gv::calculatecontactrightl);
    flag(e, "calculate-contact-up", gv::calculatecontactupl);
    flag(e, "calculate-contact-down", gv::calculatecontactdownl);
    flag(e, "calculate-transmission", gv::calculatetransmissionl);
    flag(e, "magnetic-contacts", pc::magnetic_contactsl);
    flag(e, "contacts-left-and-right", gv::contactsleftandrightl);

    // Without a left or right contact or a transmission the Hamiltonian is
    // reordered, which only the left-right arrangement cannot use.
    const bool left_right_needed =
        gv::calculatecontactleftl || gv::calculatecontactrightl || gv::calculatetransmissionl;
    if (left_right_needed && gv::contactsleftandrightl) {
        gv::reorderedl = false;
        return;
    }
    if (!left_right_needed) {
        if (gv::contactsleftandrightl) {
            out::print({"If 'calculate-contact-left  = no' and"});
            out::print({"   'calculate-contact-right = no' and"});
            out::print({"   'calculate-transmission  = no' then I automatically set:"});
            out::print({"   'contacts-left-and-right = no'"});
        }
        gv::contactsleftandrightl = false;
    }
    gv::reorderedl = true;
    out::print({"The calculations are speeded up by reordering the whole Hamiltonian,"});
    out::print({"i.e. the inverse Green's function."});
    out::print({"If you still want to calculate the transmission function,"});
    out::print({"some reprogramming is necessary."});
}

} // namespace

void get_control_negf_spin() {
    start_values();
    entries e(keyword);
    while (e.next())
        read_entry(e);
}

} // namespace sq3::get_control_negf
