/*
 * Holds the run's table of interface states and answers questions about it. A caller goes from a
 * pair of materials to an interface number, from there to the list of state numbers, and with a
 * state number to the single properties. Numbers count from 1, and 0 means that there is no
 * interface. The tables are objects at namespace scope that are filled elsewhere; reset() empties
 * them together, so that no number outlives the table it points into. An unknown state number
 * gives a message and a zero or empty result, whereas an unknown interface number in
 * if_state_numbers leads to stop().
 */
#include "input_parser/interfaces/if_state_inquiry_funcs.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_if_state_params {

std::vector<type_if_state> if_state_params;

void reset() {
    if_state_params.clear();
    mod_mat_interfaces::mat_interface_to_int_num.deallocate();
    mod_mat_interfaces::max_material_number = 0;
    mod_interface_to_state_num::ifs_to_states.reset();
}

namespace {
// Constructed with the other namespace-scope objects, it hands reset to the run state without a
// call from elsewhere in this code.
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_if_state_params

namespace sq3::mod_mat_interfaces {
// Entry (mat1, mat2) is the interface number of that pair, or 0 if it has none.
array2<int> mat_interface_to_int_num;
int max_material_number = 0;
} // namespace sq3::mod_mat_interfaces

namespace sq3::mod_interface_to_state_num {
// Entry i lists the states of interface i. No value at all means that no lists exist, which the
// functions below treat like a list of length 0.
std::optional<std::vector<type_if_state_list>> ifs_to_states;
}

namespace sq3::mod_if_state_inquiry_error {

// Code 1 is for numbers below 1 and adds the hint about a 0 from interface_number; code 2 is for
// numbers beyond the last interface.
void error(int code, int interface) {
    out::print({"Illegal call to FUNCTION if_state_numbers(interface_number)."});
    out::print({"The requested interface number ", interface, " is not known."});
    out::print({"Most likely, this is due to a misuse of the function."});
    if (code == 1) {
        out::print({"If the prior call to FUNCTION interface_number(mat1,mat2)"});
        out::print({"returns a value of 0 for the interface number, it signals"});
        out::print({"that there are no interface states. Therefore, a call for"});
        out::print({"their state numbers is nonsense."});
    }
    stop();
}

} // namespace sq3::mod_if_state_inquiry_error

namespace sq3::mod_if_state_inquiry_funcs {

namespace {

namespace p = mod_if_state_params;
namespace mi = mod_mat_interfaces;

// The common lookup behind the property functions. The pointer leads into if_state_params, so it
// must not be kept across a change of that vector.
const p::type_if_state* state(int n) {
    if (n >= 1 && n <= static_cast<int>(p::if_state_params.size())) return &at1(p::if_state_params, n);
    out::print({"Illegal call to an interface state inquiry function. The requested"});
    out::print({"interface state ", n, " is not known; its value is taken as 0."});
    return nullptr;
}

template <class T>
const std::vector<T>& vector_of(int n, std::optional<std::vector<T>> p::type_if_state::*field) {
    // The result is a reference, so the empty vector has to outlive the call; a local one would
    // leave the caller with a dangling reference.
    static const std::vector<T> none;
    const auto* s = state(n);
    return s && s->*field ? *(s->*field) : none;
}

// An unknown state and a property that was not set both give 0.0; a caller cannot tell them from a
// stored zero.
double scalar_of(int n, std::optional<double> p::type_if_state::*field) {
    const auto* s = state(n);
    return s && s->*field ? *(s->*field) : 0.0;
}

// k counts from 1, and just its upper limit is checked. With one stored value, k = 1 returns it
// and k = 2 gives 0.0.
double element_of(int n, std::optional<std::vector<double>> p::type_if_state::*field, int k) {
    const auto& v = vector_of(n, field);
    return static_cast<int>(v.size()) >= k ? at1(v, k) : 0.0;
}

} // namespace

int interface_number(int mat1, int mat2) {
    const auto& m = mi::mat_interface_to_int_num;
    if (!m.allocated()) return 0;
    // The extents can be asked for only after the allocation test above. The order of the two
    // materials matters, as the pair is looked up exactly as given.
    if (mat1 < 1 || mat2 < 1 || mat1 > m.extent(1) || mat2 > m.extent(2)) return 0;
    return m(mat1, mat2);
}

int number_of_if_states(int mat1, int mat2) {
    const int i = interface_number(mat1, mat2);
    // Index 0 must not reach at1, which counts from 1.
    if (i == 0 || !mod_interface_to_state_num::ifs_to_states) return 0;
    return static_cast<int>(at1(*mod_interface_to_state_num::ifs_to_states, i).state_numbers.size());
}

const std::vector<int>& if_state_numbers(int interface) {
    const auto& lists = mod_interface_to_state_num::ifs_to_states;
    const int m = lists ? static_cast<int>(lists->size()) : 0;
    // Without lists m is 0, so each number ends in one of the two errors: 0 in the first, 3 in the
    // second. The access below needs 1 <= interface <= m and relies on error() not returning.
    if (interface < 1) mod_if_state_inquiry_error::error(1, interface);
    if (interface > m) mod_if_state_inquiry_error::error(2, interface);
    return at1(*lists, interface).state_numbers;
}

std::string if_state_type(int n) {
    const auto* s = state(n);
    return s ? s->state_type : std::string();
}
int num_of_if_state_levels(int n) {
    const auto* s = state(n);
    return s ? s->number_of_levels : 0;
}
const std::vector<double>& if_state_energies(int n) {
    return vector_of(n, &p::type_if_state::energies);
}
const std::vector<int>& if_state_degeneracies(int n) {
    return vector_of(n, &p::type_if_state::degeneracies);
}
double if_state_density(int n) {
    const auto* s = state(n);
    return s ? s->state_density : 0.0;
}
const std::vector<double>& if_state_times_cb_to_st(int n) {
    return vector_of(n, &p::type_if_state::times_cb_to_st);
}
const std::vector<double>& if_state_times_st_to_vb(int n) {
    return vector_of(n, &p::type_if_state::times_st_to_vb);
}
double if_state_ads_const(int n) {
    return scalar_of(n, &p::type_if_state::ads_const);
}
double if_state_diss_const(int n) {
    return scalar_of(n, &p::type_if_state::diss_const);
}
double if_state_pressure(int n) {
    return scalar_of(n, &p::type_if_state::pressure);
}
// The weak and strong values of a property share one vector: element 1 is weak, element 2 strong.
// The accommodation coefficients and chemisorption energies below follow the same order, so
// whoever fills the vectors has to keep it.
double if_state_surfphonfreqweak(int n) {
    return element_of(n, &p::type_if_state::surf_phon_freq, 1);
}
double if_state_surfphonfreqstrong(int n) {
    return element_of(n, &p::type_if_state::surf_phon_freq, 2);
}
double if_state_accomodcoeffweak(int n) {
    return element_of(n, &p::type_if_state::accomod_coeff, 1);
}
double if_state_accomodcoeffstrong(int n) {
    return element_of(n, &p::type_if_state::accomod_coeff, 2);
}
double if_state_weakchemisorbstate(int n) {
    return element_of(n, &p::type_if_state::chemisorb_energies, 1);
}
double if_state_strongchemisorbstate(int n) {
    return element_of(n, &p::type_if_state::chemisorb_energies, 2);
}
double if_state_freemoleculeenergy(int n) {
    return scalar_of(n, &p::type_if_state::free_molecule_energy);
}
double if_state_moleculemass(int n) {
    return scalar_of(n, &p::type_if_state::molecule_mass);
}

} // namespace sq3::mod_if_state_inquiry_funcs
