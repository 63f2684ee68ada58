/*
 * Reads the material interfaces and their states from the input, checks them and fills the shared
 * tables that the inquiry functions use. The order of the steps is fixed: the largest material
 * number sizes the pair table, the interface numbers size the state lists, and the state numbers
 * size the records, so a number is checked before it serves as an index. States are read in two
 * passes, first type and density, then the fields that belong to the type. The state lists of the
 * interfaces are checked last, against the finished records.
 */
#include "input_parser/interfaces/read_mat_interfaces.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/interfaces/if_state_inquiry_funcs.hpp"
#include "input_parser/interfaces/reader_trouble.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sq3::mod_read_mat_interfaces {

namespace {

using block_entries::entries;
namespace p = mod_if_state_params;

constexpr const char* routine = "read_mat_interfaces";
constexpr const char* interfaces_keyword = "$material-interfaces";
constexpr const char* states_keyword = "$interface-states";

// The place in the input that the helpers below print. A step that may fail stores the reader's
// place here before it tests the result, because the report code has no entries object to ask;
// otherwise a report would show an earlier place.
reader_trouble::place last;

void k() {
    last.k();
}
// Prints the same keyword as k under a label with different spacing. The reports choose between k
// and k2, and between s and s2, so swapping one for the other changes the printed text.
void k2() {
    last.k2();
}
void s() {
    last.s();
}
void s2() {
    last.s2();
}
void l() {
    last.l();
}

using block_entries::values_line;
using reader_trouble::logicals_line;

// The frame, the lines of the report and the stop.
[[noreturn]] void fail(const std::function<void()>& lines) {
    reader_trouble::frame(routine);
    lines();
    // Control must not come back from here: fail is declared noreturn, and callers such as
    // required_value go on to use a result that is valid only if the test before it passed.
    stop();
}

// Prints a framed report as fail does, but returns, so the caller has to deal with the missing
// value itself.
void warn(const std::function<void()>& lines) {
    reader_trouble::frame(routine);
    lines();
}

[[noreturn]] void missing(int state) {
    fail([&] {
        out::print({"Missing input:"});
        k();
        s2();
        out::print({"Where are the parameters for the states on the interface(s)?"});
        out::print({"state-number = ", state});
    });
}

// Errors 30 to 33: a value of the wrong sign; `value_lines` names it.
[[noreturn]] void wrong_sign_report(int state, bool positive_expected,
                                    const std::function<void()>& value_lines) {
    fail([&] {
        out::print({"Inconsistent input:"});
        k2();
        s2();
        l();
        out::print({positive_expected ? "You specified a negative value for"
                                      : "You specified a positive value for"});
        out::print({"interface state number ", state});
        out::print({positive_expected ? "However, I expect a positive value."
                                      : "However, I expect a negative value."});
        value_lines();
    });
}

// Errors 30, 31: a single value.
[[noreturn]] void wrong_sign(int state, double value, bool positive_expected) {
    wrong_sign_report(state, positive_expected, [&] { out::print({"your value = ", value}); });
}

// Errors 32, 33: one of the two gas values.
[[noreturn]] void wrong_signs(int state, const std::vector<double>& values, bool positive_expected) {
    wrong_sign_report(state, positive_expected, [&] { values_line("your values = ", values); });
}

// --- the material and interface numbers ---

[[noreturn]] void no_materials() {
    fail([] {
        out::print({"Couldn`t find any material specifications in input file,"});
        out::print({"therefore any specification of interfaces between materials"});
        out::print({"seems nonsense to me."});
    });
}

// Gives the largest number and not the count of materials, because it sizes the table of material
// pairs: the numbers 1, 3 and 2 give 3 and thus a table of 3 by 3. An entry without a number stops
// the run, as does an input without materials, which shows only after the loop.
int maximum_material_number() {
    entries e("$material");
    int largest = 0;
    bool any = false;
    while (e.next()) {
        int m = 0;
        if (!e.get("material-number", m)) no_materials();
        any = true;
        largest = std::max(largest, m);
    }
    if (!any) no_materials();
    return largest;
}

// The order of the tests matters. The numbers 1, 2, 2 leave the third mark unset and would be
// reported as a gap if the test for repeated numbers did not come first. Once all three tests
// pass, the scanned numbers are exactly 1 to the largest and can index the interface lists.
void check_interface_numbers(const reader_trouble::numbering& n) {
    last.keyword = n.keyword;
    last.specifier = n.specifier;
    if (n.smallest != 1)
        fail([&] {
            out::print({"Found invalid input for interface numbers. Minimum interface"});
            out::print({"number must be >one<, however I found ", n.smallest});
            out::print({"Unique, ascending (after sort) numbering, starting at one"});
            out::print({"expected."});
            out::print({"Keyword    = ", n.keyword});
            out::print({"Specifier  = ", n.specifier});
        });
    if (n.twice != 0)
        fail([&] {
            out::print({"Interface numbering not unique. Interface number ", n.twice});
            out::print({"already in use."});
            out::print({"Keyword         = ", n.keyword});
            out::print({"Specifier       = ", n.specifier});
            out::print({"Last line read  = ", n.twice_line});
        });
    if (!n.dense())
        fail([&] {
            out::print({"Interface numbering not dense. I`ve found input as follows:"});
            out::print({">FALSE< refers to missing Interface input."});
            out::print({"Position of >FALSE< refers to Interface number."});
            // The marks are printed one by one only when marks_all holds; otherwise one line with
            // the largest number and the entry count takes their place.
            if (n.marks_all())
                logicals_line("I have: ", n.marked);
            else
                n.beyond_table_line("interface");
        });
}

// The two materials of the entry: errors 5 to 8.
void check_material_pair(const std::vector<int>& pair, int maximum) {
    const auto v = [&] { values_line("Last specifier: " + last.specifier + " = ", pair); };
    // The length has to be tested first, since the tests that follow read both elements.
    if (pair.size() != 2)
        fail([&] {
            out::print({"Invalid input:"});
            k();
            v();
            l();
            out::print({"Two material numbers are expected here to specify a certain"});
            out::print({"interface. However ", static_cast<int>(pair.size()), " are present."});
        });
    if (pair[0] < 1 || pair[1] < 1)
        fail([&] {
            out::print({"Inconsistent input:"});
            k();
            v();
            l();
            out::print({"At least one of the material numbers is less than 1, which"});
            out::print({"is the lowest possible material number."});
            out::print({"Time for a coffee ?"});
        });
    // With a maximum of 3, the pair 2, 4 stops here, while 3, 1 passes all tests: the two
    // materials may come in either order.
    if (pair[0] > maximum || pair[1] > maximum)
        fail([&] {
            out::print({"Inconsistent input:"});
            k();
            v();
            l();
            out::print({"At least one of the material numbers is greater than the"});
            out::print({"maximum material number ", maximum, "  specified."});
            out::print({"Time for a coffee ?"});
        });
    if (pair[0] == pair[1])
        fail([&] {
            out::print({"Stupid input:"});
            k();
            v();
            l();
            out::print({"Where is the interface between materials which are the same?"});
            out::print({"Have a break - have a ...?"});
        });
}

// Needs interface numbers that have passed check_interface_numbers, because each one indexes a
// list with exactly that many elements. The pair table is filled with 0 first, so pairs that no
// entry names keep that value.
void read_interfaces(int interfaces) {
    const int materials = mod_mat_interfaces::max_material_number;
    mod_mat_interfaces::mat_interface_to_int_num.allocate({materials, materials}, 0);
    mod_interface_to_state_num::ifs_to_states.emplace(static_cast<std::size_t>(interfaces));
    auto& table = mod_mat_interfaces::mat_interface_to_int_num;
    entries e(interfaces_keyword);
    while (e.next()) {
        int i = 0;
        e.get("interface-number", i);
        const std::vector<int>* pair = nullptr;
        e.get("apply-between-material-numbers", pair);
        last.from(e);
        // A missing specifier becomes an empty list, so check_material_pair reports it through its
        // length test as 0 numbers present.
        const std::vector<int> materials_of_pair = pair ? *pair : std::vector<int>{};
        check_material_pair(materials_of_pair, materials);
        // Both orders are stored, so a lookup need not sort its two materials. For interface 4
        // between materials 1 and 3, the elements (1, 3) and (3, 1) both become 4.
        table(materials_of_pair[0], materials_of_pair[1]) = i;
        table(materials_of_pair[1], materials_of_pair[0]) = i;
        // An interface may go without states: its list is then empty and the later checks pass
        // over it. The state numbers are stored untested, because the state records do not exist
        // yet; check_listed_states tests them at the end.
        const std::vector<int>* states = nullptr;
        e.get("state-numbers", states);
        at1(*mod_interface_to_state_num::ifs_to_states, i).state_numbers =
            states ? *states : std::vector<int>{};
    }
}

// --- the interface states ---

int check_state_numbers() {
    // The start value 1000000 is what remains as the smallest number when there is no entry. An
    // input with interfaces but without any state therefore stops at the test for 1 below instead
    // of passing as an empty numbering.
    const auto n = reader_trouble::scan_numbers(states_keyword, "state-number", 1000000);
    last.keyword = n.keyword;
    last.specifier = n.specifier;
    last.line = n.line;
    // Comes first because the scan ends at the entry without a number, so its other results cover
    // only the entries before it. The report gives the last number that was read: 2 if the entries
    // 1 and 2 came before, 0 if the first entry already lacks its number.
    if (n.missing) missing(n.numbers.empty() ? 0 : n.numbers.back());
    if (n.smallest != 1)
        fail([] {
            out::print({"Unexpected input:"});
            k();
            s();
            out::print({"Smallest interface state number must be 1 !"});
        });
    if (n.twice != 0)
        fail([&] {
            out::print({"Inconsistent input:"});
            k();
            s();
            out::print({"Input for interface state-number not unique."});
            out::print({"Interface state number ", n.twice, " already in use."});
        });
    if (!n.dense())
        fail([&] {
            out::print({"Inconsistent input:"});
            k();
            s();
            out::print({"Input for interface state-number not dense."});
            out::print({"State numbering must be dense (after sort) and start at 1."});
            if (!n.marks_all()) {
                n.beyond_table_line("interface state");
                return;
            }
            // The marks say which numbers are present, while this report lists the missing ones,
            // so they are inverted. States 1 and 3 give the marks T, F, T, which are printed as F,
            // T, F.
            std::vector<bool> absent(n.marked.size());
            std::transform(n.marked.begin(), n.marked.end(), absent.begin(), [](bool b) { return !b; });
            logicals_line("Missing : ", absent);
            out::print({"A value of .T. indicates a missing state number."});
            out::print({"The state number refers to the position in the values above."});
        });
    // The numbers now run from 1 to this value without gap or repeat, so it is also the number of
    // state records to create.
    return n.largest;
}

// Looks up the type of each state by walking the database block from its start. It needs the types
// of all records to be filled in already, which the first pass of read_states does. A block
// without entries leaves known false and so rejects the type.
void check_known_types() {
    for (auto& state : p::if_state_params) {
        entries d("$interface-state-limitations", block_entries::source::database);
        bool known = false;
        while (d.next() && !known) {
            std::string name;
            if (!d.get("known-state-type-name", name)) {
                last.from(d);
                fail([] {
                    out::print({"Database corrupted:"});
                    k();
                    s();
                    out::print({"Where are the entries in the data base for these names ?"});
                });
            }
            // state_type was stored without surrounding padding by the first pass, so the database
            // name has to be trimmed as well for equal names to match.
            known = fortran_text::trim(name) == state.state_type;
        }
        if (!known)
            fail([&] {
                out::print({"Unknown state-type name:"});
                k();
                s();
                out::print({"state-type = ", state.state_type});
                out::print({"does not appear in database."});
            });
    }
}

// A required array of the current entry, or error 16.
const std::vector<double>& required_list(entries& e, std::string_view specifier, int state) {
    const std::vector<double>* v = nullptr;
    const bool given = e.get(specifier, v);
    // Stored before the test, so that the report on a missing list shows the place reached by this
    // request and not by the one before.
    last.from(e);
    if (!given) missing(state);
    return *v;
}

// The counterpart of required_list for a single number. It tests only that the value is given;
// limits on its sign are left to the caller.
double required_value(entries& e, std::string_view specifier, int state) {
    double v = 0.0;
    const bool given = e.get(specifier, v);
    last.from(e);
    if (!given) missing(state);
    return v;
}

// Completes the record of a trap. Energies and degeneracies are required, the two lists of
// transition times are not. A density of 0 is accepted, as only negative values are refused.
void read_trap(entries& e, int n, p::type_if_state& r) {
    if (r.state_density < 0.0)
        fail([&] {
            out::print({"Inconsistent input for interface-density:"});
            out::print({"In case of state-type = `trap`, a positive number is"});
            out::print({"expected for the trap density at the interface."});
            out::print({"Keyword = $interface-states"});
            out::print({"state-number = ", n});
        });
    // The count is read before the lists because each of them must have exactly this length. A
    // negative count needs no test of its own: no list can match it, so the run stops at the
    // energies at the latest.
    int levels = 0;
    const bool given = e.get("number-of-energy-levels", levels);
    last.from(e);
    if (!given) missing(n);
    r.number_of_levels = levels;

    // Errors 17 and 19: a level list is missing; 18 and 20: it has another length.
    const auto missing_list = [&] {
        fail([&] {
            out::print({"Missing input:"});
            k();
            s();
            out::print({"Where are the parameters for the states on the interface(s)?"});
            out::print({"state-number = ", n});
        });
    };
    // With 3 levels, a list of 2 energies stops the run with both numbers in the report. The flag
    // second_label selects only the spacing of a label.
    const auto check_count = [&](std::size_t count, const char* what, bool second_label) {
        if (static_cast<int>(count) == levels) return;
        fail([&] {
            out::print({"Inconsistent input:"});
            k();
            if (second_label)
                s2();
            else
                s();
            out::print({std::string("The number of ") + what + " you specified = ", static_cast<int>(count)});
            out::print({"for state-number = ", n});
            out::print({"The number of energy levels you specified for the same"});
            out::print({"state number is ", levels});
            out::print({"Somehow this doesn`t fit together :-) ?"});
        });
    };

    const std::vector<double>* energies = nullptr;
    const bool has_energies = e.get("energy-levels-relative", energies);
    last.from(e);
    if (!has_energies) missing_list();
    check_count(energies->size(), "energies", false);
    r.energies = *energies;

    // A list that is not given leaves the field absent, which check_listed_states later turns into
    // a warning. A list that is given must match the level count; whether its times are positive
    // is also tested there, not here.
    const auto times = [&](std::string_view specifier, std::optional<std::vector<double>>& field) {
        const std::vector<double>* t = nullptr;
        if (!e.get(specifier, t)) return;
        last.from(e);
        if (static_cast<int>(t->size()) != levels)
            fail([&] {
                out::print({"Inconsistent input:"});
                k2();
                s();
                l();
                out::print({"You specified ", levels, " energy levels for interface state"});
                out::print({"number ", n});
                out::print({"However, I found ", static_cast<int>(t->size()), " transition times."});
            });
        field = *t;
    };
    times("transition-times-cb-to-levels", r.times_cb_to_st);
    times("transition-times-levels-to-vb", r.times_st_to_vb);

    const std::vector<int>* degeneracies = nullptr;
    const bool has_degeneracies = e.get("degeneracy-of-energy-levels", degeneracies);
    last.from(e);
    if (!has_degeneracies) missing_list();
    check_count(degeneracies->size(), "degeneracies", true);
    r.degeneracies = *degeneracies;
}

// One of the three two-valued gas lists: errors 34, then 33 or 32.
std::vector<double> gas_pair(entries& e, std::string_view specifier, int n, const p::type_if_state& r,
                             bool positive) {
    const std::vector<double> v = required_list(e, specifier, n);
    // Relies on read_gas having set num_gas_entries to 2 before the first call; with the default
    // of 0, a correct list of two values would be refused.
    if (static_cast<int>(v.size()) != r.num_gas_entries)
        fail([&] {
            out::print({"Inconsistent input:"});
            k2();
            s2();
            l();
            out::print({"You specified a different number of expected entries for"});
            out::print({"interface state number ", n});
            out::print({"However, I expect exactly ", r.num_gas_entries, " values."});
            out::print({"number of entries found = ", static_cast<int>(v.size())});
            values_line("your values = ", v);
        });
    // Zero is refused for either sign. With positive values expected, the list 0.3, 0 stops at its
    // second element, and the report prints the whole list.
    for (double x : v)
        if (positive ? x <= 0.0 : x >= 0.0) wrong_signs(n, v, positive);
    return v;
}

// Completes the record of a gas state. Values are tested before they are stored, and a missing or
// badly signed one stops the run at once, so a record that gets past this method has all its gas
// fields.
void read_gas(entries& e, int n, p::type_if_state& r) {
    r.num_gas_entries = 2;
    const double pressure = required_value(e, "pressure", n);
    if (pressure <= 0.0) wrong_sign(n, pressure, true);
    r.pressure = pressure;
    r.surf_phon_freq = gas_pair(e, "surface-phonon-frequencies", n, r, true);
    r.accomod_coeff = gas_pair(e, "accomodation-coefficients", n, r, true);
    const auto energies = gas_pair(e, "energy-levels-chemisorbed-states", n, r, false);
    // Both elements exist, because gas_pair accepts only lists of two. The weak state comes first:
    // -0.5, -1.2 passes, whereas -1.2, -0.5 stops since -0.5 is not below -1.2. Equal energies
    // stop too.
    if (energies[1] >= energies[0])
        fail([&] {
            out::print({"Inconsistent input:"});
            k2();
            s2();
            l();
            out::print({"The energy of the strongly chemisorbed state must be more"});
            out::print({"negative than the energy of the weakly chemisorbed state."});
            out::print({"energy of weakly   chemisorbed state = ", energies[0]});
            out::print({"energy of strongly chemisorbed state = ", energies[1]});
            values_line("your values = ", energies);
        });
    r.chemisorb_energies = energies;
    const double free_energy = required_value(e, "free-molecule-energy", n);
    if (free_energy >= 0.0) wrong_sign(n, free_energy, false);
    r.free_molecule_energy = free_energy;
    const double mass = required_value(e, "molecule-mass", n);
    if (mass <= 0.0) wrong_sign(n, mass, true);
    r.molecule_mass = mass;
    if (r.state_density < 0.0) wrong_sign(n, r.state_density, true);
}

// The state number picks the record, so the entries may come in any order. The first pass gives
// every record its type and density, which lets check_known_types refuse unknown types before the
// second pass reads fields that depend on the type.
void read_states() {
    entries e(states_keyword);
    while (e.next()) {
        int n = 0;
        e.get("state-number", n);
        auto& r = at1(p::if_state_params, n);
        std::string type;
        e.get("state-type", type);
        r.state_type = fortran_text::trim(type);
        e.get("interface-density", r.state_density);
    }
    check_known_types();
    entries again(states_keyword);
    while (again.next()) {
        int n = 0;
        again.get("state-number", n);
        last.from(again);
        auto& r = at1(p::if_state_params, n);
        if (r.state_type == "trap") {
            read_trap(again, n, r);
        } else if (r.state_type == "fixed-charge") {
            // The lists are made present but empty, unlike the fields of other types, which stay
            // absent. The density is not tested here, so a fixed charge may have either sign.
            r.number_of_levels = 0;
            r.energies.emplace();
            r.degeneracies.emplace();
            r.times_cb_to_st.emplace();
            r.times_st_to_vb.emplace();
        } else if (r.state_type == "electrolyte") {
            r.ads_const = required_value(again, "adsorption-constant", n);
            r.diss_const = required_value(again, "dissociation-constant", n);
            if (r.state_density < 0.0) wrong_sign(n, r.state_density, true);
        } else if (r.state_type == "gas") {
            read_gas(again, n, r);
        } else {
            // Reached when the database lists a type for which this chain has no branch. Adding a
            // type therefore takes both a database entry and a branch here.
            fail([&] {
                out::print({"Source code not up to date:"});
                out::print({"It seems you've introduced a new state-type. Therefore, an"});
                out::print({"appropriate check has to be added in this subroutine for"});
                out::print({"state-type = ", r.state_type});
            });
        }
    }
}

// Steps 13 and 14: the states each interface lists.
void check_listed_states(int states) {
    const auto& lists = *mod_interface_to_state_num::ifs_to_states;
    for (int i = 1; i <= static_cast<int>(lists.size()); ++i) {
        const auto& listed = at1(lists, i).state_numbers;
        // Inside this loop s is a state number and hides the function s. The range test has to
        // stay ahead of at1, which uses the number as an index into the records.
        for (int s : listed) {
            if (s < 1 || s > states)
                fail([&] {
                    out::print({"Inconsistent input at keyword  = $material-interfaces"});
                    out::print({"for specifier = state-numbers."});
                    if (s < 1) {
                        out::print({"The smallest state number in the numbering of interface"});
                        out::print({"states is 1. Therefore, the state-number = ", s, " specified"});
                        out::print({"for interface number ", i, " is obviously nonsense."});
                    } else {
                        out::print({"The maximum state number specified in the input file under"});
                        out::print({"keyword = $interface-states is ", states, "."});
                        out::print({"Therefore, the state-number = ", s, " specified"});
                        out::print({"for interface number ", i, " cannot be used."});
                        out::print({"Add the state information needed for the state number ", s});
                        out::print({"with keyword = $interface-states, specifier =  state-number."});
                    }
                });
            const auto& r = at1(p::if_state_params, s);
            if (r.state_type != "trap") continue;
            // Deals with one direction of transitions. Missing times give a warning and an early
            // return, needed because the next test looks into the list; a single time of 0 or less
            // stops the run. The warning is repeated for each interface that lists the state.
            const auto times = [&](const std::optional<std::vector<double>>& t, bool to_state) {
                if (!t) {
                    warn([&] {
                        out::print({"WARNING - WARNING - WARNING - WARNING - WARNING - WARNING"});
                        out::print({"Missing transition times for interface state number ", s});
                        if (to_state) {
                            out::print({"for transitions from conduction bands to state."});
                            out::print({"IGNORED - maybe I`ll have an idea what to do later on."});
                        } else {
                            out::print({"for transitions from state levels to valence bands."});
                            out::print({"IGNORED - I`ll do what I want - are you content with that?"});
                        }
                    });
                    return;
                }
                if (std::any_of(t->begin(), t->end(), [](double x) { return x <= 0.0; }))
                    fail([&] {
                        out::print({"Transition times for interface state number ", s});
                        out::print({to_state ? "for transitions from conduction bands to state"
                                             : "for transitions from state levels to valence bands"});
                        out::print({"were found to be zero or negative. No kidding!"});
                    });
            };
            times(r.times_cb_to_st, true);
            times(r.times_st_to_vb, false);
        }
    }
    // Runs after all lists have passed the range test, so a bad number at a later interface is
    // reported before a repeat at an earlier one. A copy is sorted, which keeps the stored list in
    // input order: 3, 1, 3 becomes 1, 3, 3, and the equal neighbours reveal state 3.
    for (int i = 1; i <= static_cast<int>(lists.size()); ++i) {
        std::vector<int> sorted = at1(lists, i).state_numbers;
        std::sort(sorted.begin(), sorted.end());
        const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
        if (twice != sorted.end())
            fail([&] {
                out::print({"Interface state is specified twice at interface ", i});
                out::print({"State number is ", *twice});
            });
    }
}

} // namespace

void read_mat_interfaces() {
    mod_if_state_params::reset();
    last = {};
    mod_mat_interfaces::max_material_number = maximum_material_number();
    const auto numbers = reader_trouble::scan_numbers(interfaces_keyword, "interface-number", 1000000);
    const int interfaces = numbers.largest;
    // Without interfaces the state entries are not looked at, and neither interface table is
    // allocated. The largest material number has been set by then.
    if (interfaces == 0) return;
    check_interface_numbers(numbers);
    read_interfaces(interfaces);
    const int states = check_state_numbers();
    // Creates all records before read_states runs, because it fills them by index and does not add
    // any.
    p::if_state_params.assign(static_cast<std::size_t>(states), {});
    read_states();
    check_listed_states(states);
}

} // namespace sq3::mod_read_mat_interfaces
