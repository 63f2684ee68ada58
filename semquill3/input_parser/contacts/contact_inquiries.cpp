/*
 * Answers questions about contacts by scanning mod_poisson_regions::poisson_regions anew at every
 * call that concerns a contact, so the answers follow the table as it stands. A contact is found
 * by counting the records that match its kind, and for some functions its control too, until the
 * n-th is met. Its region cluster number then leads to the grid points in cluster_grid_points. The
 * public functions choose the kind, header and message texts and leave the search to the shared
 * helpers of the unnamed namespace. With an empty table the counts are 0 and a request for a
 * contact stops the run.
 */
#include "input_parser/contacts/contact_inquiries.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <initializer_list>
#include <string>

namespace sq3 {

namespace {

using out::item;

// Cuts blanks at the end only; leading blanks and tabs stay. The result is a view into the
// caller's text, so that text must outlive it: "voltage  " gives "voltage", and a text of blanks
// gives an empty view.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The framed message of an inquiry, then the stop.
[[noreturn]] void fail(std::string_view header, std::initializer_list<std::initializer_list<item>> lines) {
    // The same rule is printed above and below the header, so the header texts are padded by hand
    // where they are to line up with it.
    const std::string frame = "!------------------------------------------------------------!";
    out::line(frame);
    out::line(header);
    out::line(frame);
    // Each inner list is one printed line. Strings built inside the braces of a call live until
    // the call ends, so the lists may hold temporaries.
    for (const auto& l : lines)
        out::print(l);
    // The function is declared noreturn, and callers use the record they looked for without a
    // further test, so control must not come back from here.
    stop();
}

// The whole word is compared, with case: "Fermi" does not match a "Fermi-linear" contact, and
// "Mixed" would match nothing because the stored word is "mixed".
bool is_kind(const pois_info& r, std::string_view kind) {
    return trimmed(r.typeC) == kind;
}

// The record of the n-th contact of the kind, or nullptr; `found` gets the
// number of matches met before the search ended.
const pois_info* nth(std::string_view kind, int n, int& found) {
    // Set before the range test so that the caller's message has a defined number even when no
    // search takes place.
    found = 0;
    if (n < 1) return nullptr;
    // The increment stands behind the kind test, so other kinds do not use up a number. With
    // Dirichlet, ohmic, Dirichlet in the table, n = 2 returns the third record; n = 3 ends with
    // found = 2 and nullptr.
    for (const auto& r : mod_poisson_regions::poisson_regions)
        if (is_kind(r, kind) && ++found == n) return &r;
    return nullptr;
}

// Uses the same kind test as nth, so 1 .. count(kind) are exactly the numbers nth can find.
int count(std::string_view kind) {
    int found = 0;
    for (const auto& r : mod_poisson_regions::poisson_regions)
        if (is_kind(r, kind)) ++found;
    return found;
}

// Call it only for an ohmic or Schottky record: any kind but ohmic is answered from the Schottky
// group, whose control is an empty text in a record of another kind.
const std::string& control_of(const pois_info& r) {
    return r.typeC == "ohmic" ? r.ohmic_bc.controlc : r.schottky_bc.controlc;
}

// Ohmic and Schottky contacts selected by a control argument. The argument
// is checked at every contact of the kind, before the contact's own control
// is compared, so a wrong word passes unnoticed when there is none.
// `bad_control` reports a word that is neither "voltage" nor "current".
template <class BadControl>
const pois_info* nth_controlled(std::string_view kind, std::string_view control, int n, int& found,
                                BadControl bad_control) {
    // Trimmed once here, so the comparison and the word handed to bad_control both lack trailing
    // blanks.
    const std::string_view c = trimmed(control);
    found = 0;
    for (const auto& r : mod_poisson_regions::poisson_regions) {
        if (!is_kind(r, kind)) continue;
        // The callers' bad_control ends the run. One that returned would let the scan go on with a
        // word that is neither of the two.
        if (c != "voltage" && c != "current") bad_control(c);
        // found grows only at a contact with the right control and starts from 1, so an n below 1
        // is never reached. The num_of_ functions use this: with n = -1 the scan runs to the end
        // and found is the full count.
        if (trimmed(control_of(r)) == c && ++found == n) return &r;
    }
    // Reached when fewer than n contacts match; found then holds how many did.
    return nullptr;
}

// The n-th contact of the kind whose control is `own`, or nullptr; a
// contact whose control is neither word counts as missing too.
const pois_info* nth_of_control(std::string_view kind, std::string_view own, int n) {
    // The count covers contacts of this control only. For ohmic contacts with controls voltage,
    // current, voltage, own = "voltage" and n = 2 give the third one, the same contact that
    // nth_controlled finds for these arguments.
    int found = 0;
    if (n < 1) return nullptr;
    for (const auto& r : mod_poisson_regions::poisson_regions) {
        if (!is_kind(r, kind)) continue;
        const std::string_view c = trimmed(control_of(r));
        if (c == own) {
            if (++found == n) return &r;
        } else if (c != "voltage" && c != "current") {
            // Ends the search at once, so a matching contact behind this one is not reached, while
            // one in front of it has already been returned.
            return nullptr;
        }
    }
    return nullptr;
}

// The n-th contact of a control fixed by the function's name.
const pois_info& of_control(std::string_view kind, std::string_view own, int n, std::string_view header,
                            std::string_view what) {
    // A null result covers n below 1, too few contacts and an unreadable control alike; all three
    // give the one message made of `what` and n.
    const pois_info* r = nth_of_control(kind, own, n);
    if (!r) fail(header, {{what, n}});
    return *r;
}

// Shared by the ohmic and Schottky functions, which pass their own contact name. `dont` exists
// because barrier_for_schottky spells the word with another apostrophe.
[[noreturn]] void unknown_control(std::string_view header, std::string_view contacts,
                                  std::string_view control, std::string_view dont = "Don't") {
    fail(header, {{std::string(dont) + " know the control flag " + std::string(control)},
                  {std::string(contacts) + " contacts can be either >current< controlled or"},
                  {">voltage< controlled."}});
}

// "Can't find requested number of ... boundary conditions" of the apply_ functions.
[[noreturn]] void apply_missing(std::string_view header, std::string_view kind, int n, int found) {
    fail(header, {{"Can't find requested number of " + std::string(kind) + " boundary conditions"},
                  {"Requested number was = ", n},
                  {"There are only ", found, " " + std::string(kind) + " boundary conditions defined."}});
}

// Common body of the apply_ functions for the five kinds without a control argument. The result is
// a region cluster number, to be passed to the _grid_points functions, and not the contact's
// Poisson cluster number.
int region_of(std::string_view kind, std::string_view header, int n) {
    int found = 0;
    const pois_info* r = nth(kind, n, found);
    // nth has stopped short of n here, so found is passed on as the number of contacts that exist.
    if (!r) apply_missing(header, kind, n, found);
    return r->region_cluster_number;
}

// The record of a value function; `total` adds the "There are only" line.
const pois_info& value_of(std::string_view kind, std::string_view header, std::string_view name, int n,
                          std::string_view total = "") {
    int found = 0;
    // `kind` is the stored word used for the search, while `name` is only the spelling in the
    // message; the two differ for "Dirichlet" and "dirichlet".
    const pois_info* r = nth(kind, n, found);
    // The reference points into the contact table and is good only until that table is changed;
    // the callers read one number from it at once.
    if (r) return *r;
    const std::string what = "Can`t find requested number of " + std::string(name) + " boundary condition";
    // fail does not return, so the longer message below is printed only when `total` has a text.
    if (total.empty()) fail(header, {{what}, {"Requested number was = ", n}});
    fail(header, {{what}, {"Requested number was = ", n}, {"There are only ", found, total}});
}

// c is a region cluster number, such as an apply_ function returns, and not the n of a contact.
std::span<const int> points_of(int c, std::string_view header, std::string_view what,
                               std::string_view label) {
    const auto& lists = mod_cluster_grid_points::cluster_grid_points;
    // Tested before the access, with the size cast to int so that both comparisons are signed.
    // With no region clusters the size is 0 and every c is refused.
    if (c < 1 || c > static_cast<int>(lists.size())) fail(header, {{what}, {label, c}});
    return at1(lists, c).grid_points;
}

} // namespace

namespace mod_num_of_dirichlets {
// The upper end of the range of n for the other Dirichlet functions; the counts of the other kinds
// serve in the same way.
int num_of_dirichlets() {
    return count("Dirichlet");
}
} // namespace mod_num_of_dirichlets
namespace mod_num_of_neumanns {
int num_of_neumanns() {
    return count("Neumann");
}
} // namespace mod_num_of_neumanns
namespace mod_num_of_mixed {
int num_of_mixed() {
    return count("mixed");
}
} // namespace mod_num_of_mixed
namespace mod_num_of_fermis {
int num_of_fermis() {
    return count("Fermi");
}
} // namespace mod_num_of_fermis
namespace mod_num_of_fermis_linear {
// These contacts are counted apart from the "Fermi" ones, so each of the two kinds has its own
// numbering from 1.
int num_of_fermis_linear() {
    return count("Fermi-linear");
}
} // namespace mod_num_of_fermis_linear

namespace mod_num_of_ohmics {
// Gives 0 for any control word when the input has no ohmic contact, since the word is looked at
// only when such a contact is met.
int num_of_ohmics(std::string_view control) {
    int found = 0;
    // The returned pointer is dropped because n = -1 makes the call a pure count, left in found.
    nth_controlled("ohmic", control, -1, found, [](std::string_view c) {
        unknown_control("!---- ERROR - in - FUNCTION num_of_ohmics(control)        ---!", "Ohmic", c);
    });
    return found;
}
} // namespace mod_num_of_ohmics

namespace mod_num_of_schottkys {
int num_of_schottkys(std::string_view control) {
    int found = 0;
    // Counts as for the ohmic contacts, with the Schottky group's control and the message under
    // this function's header.
    nth_controlled("Schottky", control, -1, found, [](std::string_view c) {
        unknown_control("!---- ERROR - in - FUNCTION num_of_schottkys(control)     ---!", "Schottky", c);
    });
    return found;
}
} // namespace mod_num_of_schottkys

namespace mod_apply_dirichlet_to_cluster {
// n runs over Dirichlet contacts only. If Poisson clusters 2 and 5 are the Dirichlet ones, n = 2
// gives the region cluster of number 5.
int apply_dirichlet_to_cluster(int n) {
    return region_of("Dirichlet", "! Error apply_dirichlet_to_cluster(..,..)", n);
}
} // namespace mod_apply_dirichlet_to_cluster
namespace mod_apply_neumann_to_cluster {
int apply_neumann_to_cluster(int n) {
    return region_of("Neumann", "! Error apply_neumann_to_cluster(..,..)", n);
}
} // namespace mod_apply_neumann_to_cluster
namespace mod_apply_mixed_to_cluster {
int apply_mixed_to_cluster(int n) {
    return region_of("mixed", "! Error apply_mixed_to_cluster(..,..)", n);
}
} // namespace mod_apply_mixed_to_cluster
namespace mod_apply_fermi_to_cluster {
int apply_fermi_to_cluster(int n) {
    return region_of("Fermi", "! Error apply_Fermi_to_cluster(..,..)", n);
}
} // namespace mod_apply_fermi_to_cluster
namespace modapplyfermilineartocluster {
int apply_fermilinear_to_cluster(int n) {
    return region_of("Fermi-linear", "! Error apply_FermiLinear_to_cluster(..,..)", n);
}
} // namespace modapplyfermilineartocluster

namespace mod_apply_ohmic_to_cluster {
// n counts the ohmic contacts of the given control, so it pairs with num_of_ohmics(control) and,
// for the same control, with voltage_for_ohmic or current_for_ohmic.
int apply_ohmic_to_cluster(int n, std::string_view control) {
    constexpr std::string_view header = "! Error apply_ohmic_to_cluster(..,..)";
    int found = 0;
    // An n below 1 skips the scan and with it the test of the control word, so it is reported as a
    // missing contact whatever the word is.
    const pois_info* r =
        n < 1 ? nullptr : nth_controlled("ohmic", control, n, found, [&](std::string_view c) {
            unknown_control(header, "Ohmic", c);
        });
    if (!r)
        fail(header, {{"No entry for Ohmic contact ", n},
                      {"Ohmic contact was " + std::string(trimmed(control)) + "-controlled"}});
    return r->region_cluster_number;
}
} // namespace mod_apply_ohmic_to_cluster

namespace mod_apply_schottky_to_cluster {
// The numbering is the one of num_of_schottkys(control) and barrier_for_schottky for the same
// control.
int apply_schottky_to_cluster(int n, std::string_view control) {
    constexpr std::string_view header = "! Error apply_schottky_to_cluster(..,..)";
    int found = 0;
    const pois_info* r =
        n < 1 ? nullptr : nth_controlled("Schottky", control, n, found, [&](std::string_view c) {
            unknown_control(header, "Schottky", c);
        });
    if (!r) fail(header, {{"No entry for Schottky contact ", n}});
    return r->region_cluster_number;
}
} // namespace mod_apply_schottky_to_cluster

namespace mod_potential_for_dirichlet {
// Reads the same stored number as voltage_for_dirichlet; the two differ only in the message for a
// missing contact.
double potential_for_dirichlet(int n) {
    return value_of("Dirichlet", "!---- ERROR - in - FUNCTION potential_for_dirichlet(...)    -!",
                    "dirichlet", n)
        .dirichlet_bc.potential;
}
} // namespace mod_potential_for_dirichlet
namespace mod_voltage_for_dirichlet {
double voltage_for_dirichlet(int n) {
    return value_of("Dirichlet", "!---- ERROR - in - FUNCTION voltage_for_dirichlet(...)      -!",
                    "dirichlet", n, " Dirichlet conditions defined.")
        .dirichlet_bc.potential;
}
} // namespace mod_voltage_for_dirichlet
namespace mod_field_for_neumann {
double field_for_neumann(int n) {
    return value_of("Neumann", "!---- ERROR - in - FUNCTION field_for_neumann(...)          -!", "neumann", n)
        .neumann_bc.electric_field;
}
} // namespace mod_field_for_neumann
namespace mod_potential_for_mixed {
double potential_for_mixed(int n) {
    return value_of("mixed", "!---- ERROR - in - FUNCTION potential_for_mixed(...)        -!", "mixed", n)
        .mixed_bc.potential;
}
} // namespace mod_potential_for_mixed
namespace mod_voltage_for_mixed {
// Same number as potential_for_mixed, but the message for a missing contact also tells how many
// mixed contacts there are.
double voltage_for_mixed(int n) {
    return value_of("mixed", "!---- ERROR - in - FUNCTION voltage_for_mixed(...)          -!", "mixed", n,
                    " mixed conditions defined.")
        .mixed_bc.potential;
}
} // namespace mod_voltage_for_mixed
namespace mod_field_for_mixed {
double field_for_mixed(int n) {
    return value_of("mixed", "!---- ERROR - in - FUNCTION field_for_mixed(...)            -!", "mixed", n)
        .mixed_bc.electric_field;
}
} // namespace mod_field_for_mixed

namespace mod_voltage_for_fermi {
// Searches with nth directly instead of value_of because its message is a single line of its own
// wording.
double voltage_for_fermi(int n) {
    int found = 0;
    const pois_info* r = nth("Fermi", n, found);
    if (!r)
        fail("!---- ERROR - in - FUNCTION voltage_for_Fermi             ---!",
             {{"No entry for Fermi contact ", n}});
    return r->fermi_bc.applied_voltage;
}
} // namespace mod_voltage_for_fermi
namespace mod_voltage_for_fermi_linear {
double voltage_for_fermi_linear(int n) {
    int found = 0;
    const pois_info* r = nth("Fermi-linear", n, found);
    if (!r)
        fail("!---- ERROR - in - FUNCTION voltage_for_Fermi_linear      ---!",
             {{"No entry for Fermi-linear contact ", n}});
    return r->fermi_bc.applied_voltage;
}
} // namespace mod_voltage_for_fermi_linear

namespace mod_voltage_for_ohmic {
// The control is part of the search, so applied_voltage is read only from a contact that has one;
// in a current-controlled record it would be the default 0.
double voltage_for_ohmic(int n) {
    return of_control("ohmic", "voltage", n, "!---- ERROR - in - FUNCTION voltage_for_ohmic(ohmic_num)  ---!",
                      "No entry for voltage controlled ohmic contact ")
        .ohmic_bc.applied_voltage;
}
} // namespace mod_voltage_for_ohmic
namespace mod_current_for_ohmic {
// n counts current-controlled contacts alone: with controls voltage, current the second ohmic
// contact is number 1 here.
double current_for_ohmic(int n) {
    return of_control("ohmic", "current", n, "!---- ERROR - in - FUNCTION current_for_ohmic(ohmic_num)  ---!",
                      "No entry for current controlled ohmic contact ")
        .ohmic_bc.fixed_current;
}
} // namespace mod_current_for_ohmic
namespace mod_voltage_for_schottky {
double voltage_for_schottky(int n) {
    return of_control("Schottky", "voltage", n,
                      "!---- ERROR - in FUNCTION voltage_for_schottky(schottky_num) !",
                      "No entry for voltage controlled Schottky contact ")
        .schottky_bc.applied_voltage;
}
} // namespace mod_voltage_for_schottky
namespace mod_current_for_schottky {
double current_for_schottky(int n) {
    return of_control("Schottky", "current", n,
                      "!---- ERROR - in FUNCTION current_for_schottky(schottky_num) !",
                      "No entry for current controlled Schottky contact ")
        .schottky_bc.fixed_current;
}
} // namespace mod_current_for_schottky

namespace mod_barrier_for_schottky {
// A barrier is stored under both controls, so the control argument only decides which contacts n
// counts. Use the same control as for the voltage or current to stay on the same contact.
double barrier_for_schottky(int n, std::string_view control) {
    constexpr std::string_view header = "!---- ERROR - in FUNCTION barrier_for_schottky(schottky_num) !";
    int found = 0;
    const pois_info* r =
        n < 1 ? nullptr : nth_controlled("Schottky", control, n, found, [&](std::string_view c) {
            unknown_control(header, "Schottky", c, "Don`t");
        });
    if (!r) fail(header, {{"No entry for voltage controlled Schottky contact ", n}});
    return r->schottky_bc.schottky_barrier;
}
} // namespace mod_barrier_for_schottky

namespace mod_dirichlet_grid_points {
// The kind of the contact on c is not looked at: the name only selects the message, and a cluster
// without a Dirichlet contact gives its points too.
std::span<const int> dirichlet_grid_points(int c) {
    return points_of(c, "!---- ERROR - in - FUNCTION dirichlet_grid_points(...)      -!",
                     "Can`t find requested cluster number for dirichlet_grid_points",
                     "Requested cluster number was = ");
}
} // namespace mod_dirichlet_grid_points
namespace mod_neumann_grid_points {
std::span<const int> neumann_grid_points(int c) {
    return points_of(c, "!---- ERROR - in - FUNCTION neumann_grid_points(...)        -!",
                     "Can`t find requested cluster number for neumann condition.", "Requested number was = ");
}
} // namespace mod_neumann_grid_points
namespace mod_mixed_grid_points {
std::span<const int> mixed_grid_points(int c) {
    return points_of(c, "!---- ERROR - in - FUNCTION mixed_grid_points(...)       ----!",
                     "Can`t find requested cluster number for mixed boundary cond.",
                     "Requested number was = ");
}
} // namespace mod_mixed_grid_points
namespace mod_fermi_grid_points {
std::span<const int> fermi_grid_points(int c) {
    return points_of(c, "!---- ERROR - in - FUNCTION Fermi_grid_points(...)       ----!",
                     "Can`t find requested cluster number for Fermi boundary condition.",
                     "Requested number was = ");
}
} // namespace mod_fermi_grid_points
namespace mod_ohmic_grid_points {
std::span<const int> ohmic_grid_points(int c) {
    return points_of(c, "!---- ERROR - in - FUNCTION ohmic_grid_points(...)       ----!",
                     "Can`t find requested cluster number for Ohmic boundary condition.",
                     "Requested number was = ");
}
} // namespace mod_ohmic_grid_points
namespace mod_schottky_grid_points {
// The span refers to the stored list, so take it again after anything that rebuilds
// cluster_grid_points.
std::span<const int> schottky_grid_points(int c) {
    return points_of(c, "!---- ERROR - in - FUNCTION schottky_grid_points(...)    ----!",
                     "Can't find requested cluster number for Schottky boundary condition.",
                     "Requested number was = ");
}
} // namespace mod_schottky_grid_points

} // namespace sq3
