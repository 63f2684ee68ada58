// The interface-state input of a device and the functions through which the
// rest of the program reads it: which materials meet at a numbered material
// interface, which interface states each interface carries, and the record
// of each state.
//
// Numbers from 1: materials 1 .. the largest "material-number" of
// "$material", interfaces 1 .. M of "$material-interfaces", states 1 .. N of
// "$interface-states". State types are the texts "trap", "fixed-charge",
// "electrolyte" and "gas". Units as the input gives them: densities in
// cm^-2, energies in eV (trap levels counted downward from the
// conduction-band edge), pressure in Pa, frequencies in Hz, masses in u.
// Without interfaces both interface tables are absent and no state record
// exists; the inquiry functions then answer 0.
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sq3::mod_if_state_params {

struct type_if_state {
    std::string state_type; // without trailing blanks
    int number_of_levels = 0;
    std::optional<std::vector<double>> energies;
    std::optional<std::vector<int>> degeneracies;
    double state_density = 0.0;
    std::optional<std::vector<double>> times_cb_to_st;
    std::optional<std::vector<double>> times_st_to_vb;
    std::optional<double> ads_const;
    std::optional<double> diss_const;
    std::optional<double> pressure;
    std::optional<std::vector<double>> surf_phon_freq;     // weak, strong
    std::optional<std::vector<double>> accomod_coeff;      // weak, strong
    std::optional<std::vector<double>> chemisorb_energies; // weak, strong
    std::optional<double> free_molecule_energy;
    std::optional<double> molecule_mass;
    int num_gas_entries = 0;
};

// Element n - 1: state n.
extern std::vector<type_if_state> if_state_params;

void reset();

} // namespace sq3::mod_if_state_params

namespace sq3::mod_mat_interfaces {

// (a, b) and (b, a): the interface between materials a and b, 0 for none.
// Not allocated when no interface is defined.
extern array2<int> mat_interface_to_int_num;
extern int max_material_number;

} // namespace sq3::mod_mat_interfaces

namespace sq3::mod_interface_to_state_num {

struct type_if_state_list {
    std::vector<int> state_numbers; // in input order
};
// Element i - 1: interface i; absent when no interface is defined.
extern std::optional<std::vector<type_if_state_list>> ifs_to_states;

} // namespace sq3::mod_interface_to_state_num

namespace sq3::mod_if_state_inquiry_error {

// The report of if_state_numbers for interface i: code 1 (i below 1), code
// 2 (i above the last interface). Stops the run.
[[noreturn]] void error(int code, int interface);

} // namespace sq3::mod_if_state_inquiry_error

namespace sq3::mod_if_state_inquiry_funcs {

// The interface between two materials; 0 when there is none, when no
// interface is defined, or when a material number lies outside the table.
int interface_number(int mat1, int mat2);
// The number of states of that interface (0 as above).
int number_of_if_states(int mat1, int mat2);
// The states of interface i; an i outside 1 .. M stops the run.
const std::vector<int>& if_state_numbers(int interface);

// The fields of state n. A state number outside 1 .. N, or a field the
// state's kind does not have, gives 0 (an empty text or vector); the first
// prints a report of the illegal call.
std::string if_state_type(int n);
int num_of_if_state_levels(int n);
const std::vector<double>& if_state_energies(int n);
const std::vector<int>& if_state_degeneracies(int n);
double if_state_density(int n);
const std::vector<double>& if_state_times_cb_to_st(int n);
const std::vector<double>& if_state_times_st_to_vb(int n);
double if_state_ads_const(int n);
double if_state_diss_const(int n);
double if_state_pressure(int n);
double if_state_surfphonfreqweak(int n);
double if_state_surfphonfreqstrong(int n);
double if_state_accomodcoeffweak(int n);
double if_state_accomodcoeffstrong(int n);
double if_state_weakchemisorbstate(int n);
double if_state_strongchemisorbstate(int n);
double if_state_freemoleculeenergy(int n);
double if_state_moleculemass(int n);

} // namespace sq3::mod_if_state_inquiry_funcs
