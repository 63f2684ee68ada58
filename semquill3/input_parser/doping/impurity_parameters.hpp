// The impurities of the input ("$impurity-parameters"): their kind (the
// database's "$known-impurity-types": 1 n-type, 2 p-type, 3 trap), energy
// levels (eV, relative to the band edge: below the conduction band for a
// donor, above the valence band for an acceptor), degeneracies and, for
// traps, transition times. Records count from 1, index = impurity number.
// Filled once by read_impurity_info, read through the inquiry functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sq3 {

struct type_impurity_param {
    int impurity_number = 0;
    std::string namec = "unknown";
    std::string typec;
    int type_number = 0;
    int number_of_levels = 0;
    std::vector<double> levelsv;
    std::vector<int> degeneraciesv;
    std::optional<std::vector<double>> cb_to_st_timesv;
    std::optional<std::vector<double>> st_to_vb_timesv;
};

} // namespace sq3

namespace sq3::mod_impurity_param {

extern std::vector<type_impurity_param> para_impurities;

void reset();

} // namespace sq3::mod_impurity_param

namespace sq3::impurity_input {

// Reads and checks the impurity input against the doping functions and the
// database; needs read_doping_info to have run. Without doping functions
// neither the block nor the database is read.
void read_impurity_info();

} // namespace sq3::impurity_input

namespace sq3::mod_imp_inquiry_funcs {

// Each takes an impurity number; one outside 1 .. number_of_impurities()
// prints the inquiry message and stops the run.
int number_of_impurities();
int impurity_type_number(int n);
int impurity_number_of_levels(int n);
const std::vector<double>& impurity_levels(int n);
const std::vector<int>& impurity_degeneracies(int n);
// Absent (null) when the input gives no times.
const std::vector<double>* impurity_cb_to_st_times(int n);
const std::vector<double>* impurity_st_to_vb_times(int n);
const std::string& impurity_name(int n);
const std::string& impurity_type(int n);

} // namespace sq3::mod_imp_inquiry_funcs
