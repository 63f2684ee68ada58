/*
 * Holds the shared settings, constants and work arrays of the spin-resolved NEGF mode as plain
 * globals, and fills the settings from "$NEGF-spintronics". The reader first puts its settings
 * back to their start values, then walks the entries of the section; each entry that carries the
 * on/off specifier sets the output directory, creates its tree, reads the numbers and flags and
 * finally picks the matrix ordering. A value that fails a check ends the run with a report of
 * where it stands in the input. The work arrays are defined and released here, but get no storage
 * here. A reset function handed to run_state restores everything, arrays included, to the state at
 * program start.
 */
#include "spintronics/common_spin.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/block_entries.hpp"

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

namespace sq3::global_variables_spin {

// The initial values here are repeated in reset, and those of the input settings also in
// start_values, so a changed default has to be changed in each of these places.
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
double conv_density = 0.0;
int dim_work = 0;

// The arrays are defined without extents. A new one also needs its extern declaration in the
// header and a place in the release_all list of its element type and rank.
negf_array<complex8, 2> leftm, abm, greenrm, diag_greenrm, spin_non_diag_greenrm;
negf_array<int, 1> ipiv;
negf_array<complex8, 2> int_greenrm, int_greenlm, selfrm, selflm;
negf_array<complex8, 2> left_contact_selfm, right_contact_selfm, up_contact_selfm, down_contact_selfm;
negf_array<double, 1> eigen_leftv, eigen_rightv, eigen_upv, eigen_downv;
negf_array<double, 2> left_vectorm, right_vectorm, up_vectorm, down_vectorm;
negf_array<double, 1> workv;
negf_array<complex8, 2> densitym;
negf_array<complex8, 3> spin_densityt3, spin_correlationt3, old_densityt3;
negf_array<complex8, 3> x_spin_currentt3, y_spin_currentt3;
negf_array<complex8, 2> greenlm;
negf_array<double, 1> e_mappingv;
negf_array<double, 2> potentialm;

} // namespace sq3::global_variables_spin

namespace sq3::numerical_constants_spin {

// The reader sets only ne and min_e of this group; the grid sizes, extents, spacings and max_e are
// merely cleared by reset here and are not derived from the input in this unit.
int nx = 0, ny = 0;
double length = 0.0, height = 0.0;
double delta_x = 0.0, delta_y = 0.0;
int ne = 120;
double min_e = 0.075, max_e = 0.0;
double start_time = 0.0, end_time = 0.0;

} // namespace sq3::numerical_constants_spin

namespace sq3::physical_constants_spin {

// From the input come only the fields at the four leads, the four Fermi levels and
// magnetic_contactsl. The other values are just zeroed here, so reading the section does not make
// them usable.
double elementary_charge = 0.0;
double planck_constant_evs = 0.0;
double temperature = 0.0;
double mass = 0.0;
double mass_density = 0.0;
double sound_velocity = 0.0;
double acoustic_deformation_potential = 0.0;
double kinetic_x = 0.0, kinetic_y = 0.0;
double rashba_x = 0.0, rashba_y = 0.0;
double bia_x = 0.0, bia_y = 0.0;
double magnetic_x = 0.0, magnetic_y = 0.0;
double bx_field = 0.0, by_field = 0.0, bz_field = 0.0;
double bx_field_left = 0.0, by_field_left = 0.0, bz_field_left = 0.0;
double bx_field_right = 0.0, by_field_right = 0.0, bz_field_right = 0.0;
double bx_field_up = 0.0, by_field_up = 0.0, bz_field_up = 0.0;
double bx_field_down = 0.0, by_field_down = 0.0, bz_field_down = 0.0;
double mu_left = 0.0, mu_right = 0.0, mu_up = 0.0, mu_down = 0.0;
bool magnetic_contactsl = false;
bool periodicl = false;
negf_array<double, 1> mu_upv, mu_downv;
double potential_left = 0.0, potential_right = 0.0, potential_up = 0.0, potential_down = 0.0;
double b_field_left = 0.0, b_field_right = 0.0, b_field_up = 0.0, b_field_down = 0.0;

} // namespace sq3::physical_constants_spin

namespace sq3::spin_arrays {

namespace gv = global_variables_spin;
namespace pc = physical_constants_spin;

// Declared noreturn in the header: ensure relies on that, as it has no path for going on with an
// array that could not be allocated.
void allocation_failed(std::string_view label) {
    out::print({"Error: Allocation failed. - ", label});
    stop();
}

// The arrays are grouped by element type and rank because a braced list in a range-for must hold
// pointers of one single type. ipiv is the only integer array and therefore stands alone at the
// end. Settings and grid sizes are left untouched.
void release_all() {
    for (auto* a :
         {&gv::leftm, &gv::abm, &gv::greenrm, &gv::diag_greenrm, &gv::spin_non_diag_greenrm, &gv::int_greenrm,
          &gv::int_greenlm, &gv::selfrm, &gv::selflm, &gv::left_contact_selfm, &gv::right_contact_selfm,
          &gv::up_contact_selfm, &gv::down_contact_selfm, &gv::densitym, &gv::greenlm})
        a->deallocate();
    for (auto* a : {&gv::eigen_leftv, &gv::eigen_rightv, &gv::eigen_upv, &gv::eigen_downv, &gv::workv,
                    &gv::e_mappingv, &pc::mu_upv, &pc::mu_downv})
        a->deallocate();
    for (auto* a :
         {&gv::left_vectorm, &gv::right_vectorm, &gv::up_vectorm, &gv::down_vectorm, &gv::potentialm})
        a->deallocate();
    for (auto* a : {&gv::spin_densityt3, &gv::spin_correlationt3, &gv::old_densityt3, &gv::x_spin_currentt3,
                    &gv::y_spin_currentt3})
        a->deallocate();
    gv::ipiv.deallocate();
}

namespace {

namespace nc = numerical_constants_spin;

// Every value of the three state modules as at program start.
void reset() {
    gv::negf_spintronicsl = false;
    gv::negfspindirectoryc = "NEGF_spin/";
    gv::negfspindirtransmissionsc = "transmissions/";
    gv::include_spinl = true;
    gv::scatteringl = false;
    gv::scattering_iterations = 30;
    gv::bia_coupling = gv::sia_coupling = 0.0;
    gv::calculatecontactleftl = gv::calculatecontactrightl = true;
    gv::calculatecontactupl = gv::calculatecontactdownl = true;
    gv::calculatetransmissionl = true;
    gv::contactsleftandrightl = true;
    gv::reorderedl = false;
    gv::conv_density = 0.0;
    gv::dim_work = 0;
    // Releasing the arrays belongs to the reset: ensure keeps the values of an array whose extents
    // already match, so a following run with the same grid would otherwise start from the old
    // contents.
    release_all();

    nc::nx = nc::ny = 0;
    nc::length = nc::height = nc::delta_x = nc::delta_y = 0.0;
    nc::ne = 120;
    nc::min_e = 0.075;
    nc::max_e = nc::start_time = nc::end_time = 0.0;

    // The list names each scalar double of the physical constants by hand; one that is added above
    // but not here would carry its value over a reset. The two arrays mu_upv and mu_downv are
    // handled by release_all.
    for (double* v : {&pc::elementary_charge,
                      &pc::planck_constant_evs,
                      &pc::temperature,
                      &pc::mass,
                      &pc::mass_density,
                      &pc::sound_velocity,
                      &pc::acoustic_deformation_potential,
                      &pc::kinetic_x,
                      &pc::kinetic_y,
                      &pc::rashba_x,
                      &pc::rashba_y,
                      &pc::bia_x,
                      &pc::bia_y,
                      &pc::magnetic_x,
                      &pc::magnetic_y,
                      &pc::bx_field,
                      &pc::by_field,
                      &pc::bz_field,
                      &pc::bx_field_left,
                      &pc::by_field_left,
                      &pc::bz_field_left,
                      &pc::bx_field_right,
                      &pc::by_field_right,
                      &pc::bz_field_right,
                      &pc::bx_field_up,
                      &pc::by_field_up,
                      &pc::bz_field_up,
                      &pc::bx_field_down,
                      &pc::by_field_down,
                      &pc::bz_field_down,
                      &pc::mu_left,
                      &pc::mu_right,
                      &pc::mu_up,
                      &pc::mu_down,
                      &pc::potential_left,
                      &pc::potential_right,
                      &pc::potential_up,
                      &pc::potential_down,
                      &pc::b_field_left,
                      &pc::b_field_right,
                      &pc::b_field_up,
                      &pc::b_field_down})
        *v = 0.0;
    pc::magnetic_contactsl = false;
    pc::periodicl = false;
}
// Nothing in this unit calls reset directly; constructing this object passes it on. It must stay
// below the globals: objects of one translation unit are initialized in order of definition, so
// the strings and arrays that reset touches already exist at this point.
const run_state::registrar registered{reset};

} // namespace

} // namespace sq3::spin_arrays

namespace sq3::get_control_negf {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;
using block_entries::entries;

constexpr std::string_view keyword = "$NEGF-spintronics";

// The start values every call assigns before the input is read.
void start_values() {
    // Covers only what the reader itself takes from the input, a smaller set than reset: the
    // arrays, the grid sizes, the transmission sub-directory and reorderedl are left as they are.
    // It keeps a repeated call from inheriting settings of the previous one.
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

// Used where a value could not be read or accepted: the message comes first, then the place lines
// for the entry, then the stop. Range and count errors go through error below instead.
[[noreturn]] void located_stop(const entries& e, std::string_view first) {
    out::print({first});
    block_entries::place_lines(e, block_entries::labels::compact);
    stop();
}

// The reader's own report of a wrong value.
[[noreturn]] void error(const entries& e, int code, const std::vector<double>& given = {}, int value = 0) {
    // Code 1 is used for a count that must be at least 1, code 2 for a vector without three
    // components, and 3 falls to the default for a count that may be zero. Code 2 prints the list
    // given, the others the integer value. The specifier is taken from e, so a check belongs
    // directly behind its own read.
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

// When get finds nothing the target is left alone, so the start value or that of an earlier entry
// stands. Text that is neither yes nor no stops the run rather than counting as no.
void flag(entries& e, std::string_view specifier, bool& target) {
    std::string value;
    if (!e.get(specifier, value)) return;
    const auto v = block_entries::yes_no(value);
    if (!v) located_stop(e, "Input for this flag should be either 'yes' or 'no'.");
    target = *v;
}

// Unlike flag there is no fallback: if get fails, the run stops. The start values 30 and 120 thus
// only matter when no entry is read as far as these specifiers.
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

// A spin-orbit coupling in eV nm. The Hamiltonian takes it in eV Angstrom,
// ten times the value: one beyond the largest double there fills every
// Green's function and result with NaN, so it stops the run here.
double coupling(entries& e, std::string_view specifier) {
    // The product is tested but the value is returned unscaled, still in eV nm. The largest double
    // is about 1.8e308, so the limit is about 1.8e307: an input of 2e307 is itself finite, yet ten
    // times it overflows to infinity and stops the run. The same holds for -2e307, as isfinite
    // ignores the sign.
    const double value = required_double(e, specifier);
    if (std::isfinite(value * 10.0)) return value;
    out::print({"The coupling is not finite in eV Angstrom, ten times its value in eV nm."});
    out::print({"At most ", std::numeric_limits<double>::max() / 10.0, " [eV nm] are taken; found ", value});
    located_stop(e, "Input for this flag should be a finite coupling.");
}

void field(entries& e, std::string_view specifier, const std::array<double*, 3>& target) {
    // An absent field is written as zero instead of being skipped, so a later entry without it
    // clears what an earlier entry had set. The count is checked before anything is stored; the
    // components go to the targets in the order given, which the callers pass as x, y, z.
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

// The mode's output directory and its sub-directories, the per-energy
// lesser diagonals' "densities/eden/" among them.
void create_tree() {
    // Paths are formed by plain concatenation, so the base has to end in a separator already:
    // "out/" and "contact/left/" give "out/contact/left/". The empty first part stands for the
    // base itself, and each parent is listed before its sub-directories.
    const std::string base = gv::negfspindirectoryc;
    for (const std::string& part :
         {std::string(), gv::negfspindirtransmissionsc, std::string("contact/"), std::string("densities/"),
          std::string("densities/eden/"), std::string("ret_green/"), std::string("test/"),
          std::string("contact/left/"), std::string("contact/right/"), std::string("contact/up/"),
          std::string("contact/down/"), std::string("contact/test/")})
        directoryfileexist::directoryexist(base + part);
}

void read_entry(entries& e) {
    std::string on;
    // An entry without this specifier is skipped as a whole: its other settings are not looked at
    // and no directory is made.
    if (!e.get("NEGF-spintronics-on", on)) return;
    const auto v = block_entries::yes_no(on);
    if (!v) located_stop(e, "Input for this flag should be either 'yes' or 'no'.");
    // A "no" is only stored and does not end the reading, so the directory tree is still created
    // and the required numbers below must still be present.
    gv::negf_spintronicsl = *v;

    std::string directory;
    gv::negfspindirectoryc = directoryfileexist::getglobaldirectoryname(
        e.get("directory-NEGF-spintronics", directory) ? directory : std::string("NEGF_spin/"));
    // The mode puts its file and sub-directory names right behind the
    // directory, so a name given without a closing separator gets one.
    const char last = gv::negfspindirectoryc.empty() ? '/' : gv::negfspindirectoryc.back();
    // An empty name was given '/' as its last character above, which avoids calling back() on an
    // empty string and leaves the name empty here. Both kinds of slash count as closing: "out/"
    // and "out\" stay as they are, while "out" gets the separator of the current system.
    if (last != '/' && last != '\\')
        gv::negfspindirectoryc += system_specific_module::currentsystem.dirseparatorc;
    // Has to follow the separator step, since it appends its parts directly. As it precedes the
    // remaining reads, a stop on a wrong value further down leaves the directories behind.
    create_tree();

    flag(e, "include-spin", gv::include_spinl);
    flag(e, "include-scattering", gv::scatteringl);
    gv::scattering_iterations = required_integer(e, "scattering-iterations");
    // Zero iterations are accepted here, whereas the energy grid below needs at least one point.
    // Both checks run right after the read, so a rejected value is reported together with its own
    // specifier.
    if (gv::scattering_iterations < 0) error(e, 3, {}, gv::scattering_iterations);
    out::print({"scattering-iterations = ", gv::scattering_iterations});
    nc::ne = required_integer(e, "grid-points-in-energy");
    if (nc::ne < 1) error(e, 1, {}, nc::ne);
    nc::min_e = required_double(e, "minimum-energy");
    gv::bia_coupling = coupling(e, "bulk-inversion-asymmetry");
    gv::sia_coupling = coupling(e, "structure-inversion-asymmetry");
    field(e, "magnetic-field-B-left", {&pc::bx_field_left, &pc::by_field_left, &pc::bz_field_left});
    field(e, "magnetic-field-B-right", {&pc::bx_field_right, &pc::by_field_right, &pc::bz_field_right});
    field(e, "magnetic-field-B-up", {&pc::bx_field_up, &pc::by_field_up, &pc::bz_field_up});
    field(e, "magnetic-field-B-down", {&pc::bx_field_down, &pc::by_field_down, &pc::bz_field_down});
    pc::mu_left = required_double(e, "Fermi-level-left");
    pc::mu_right = required_double(e, "Fermi-level-right");
    pc::mu_up = required_double(e, "Fermi-level-up");
    pc::mu_down = required_double(e, "Fermi-level-down");
    // These flags have to be read before the choice of ordering at the end, which depends on the
    // left, right and transmission flags and on contacts-left-and-right.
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
    // With all flags at "yes" the dense ordering is chosen and the function ends here. On every
    // path reorderedl ends up as the opposite of contactsleftandrightl.
    if (left_right_needed && gv::contactsleftandrightl) {
        gv::reorderedl = false;
        return;
    }
    // With left, right and transmission all "no", contacts-left-and-right is forced to "no", and
    // the message appears only if that overrides a "yes". If one of the three is needed but
    // contacts-left-and-right was "no", this block is skipped and the ordering is still changed
    // below.
    if (!left_right_needed) {
        if (gv::contactsleftandrightl) {
            out::print({"If 'calculate-contact-left  = no' and"});
            out::print({"   'calculate-contact-right = no' and"});
            out::print({"   'calculate-transmission  = no' then I automatically set:"});
            out::print({"   'contacts-left-and-right = no'"});
        }
        gv::contactsleftandrightl = false;
    }
    // Selects the band numbering, which puts the two spins of a point side by side. For nx = 3, ny
    // = 2 and point p = 4 the dense indices are 4 and 4 + 6 = 10, the band indices 7 and 8, so
    // code that indexes a device matrix must look at this flag first.
    gv::reorderedl = true;
    out::print({"The calculations are speeded up by reordering the whole Hamiltonian,"});
    out::print({"i.e. the inverse Green's function."});
    out::print({"If you still want to calculate the transmission function,"});
    out::print({"some reprogramming is necessary."});
}

} // namespace

// The start values must come before the loop, as flag leaves its target alone when a specifier is
// absent. With several entries the later one wins for each value it gives; flags it omits keep the
// earlier setting, while omitted fields and an omitted directory return to their defaults.
void get_control_negf_spin() {
    start_values();
    entries e(keyword);
    while (e.next())
        read_entry(e);
}

} // namespace sq3::get_control_negf
