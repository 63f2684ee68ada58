// The doping functions of the input and their doping files, as the reader
// of "$doping-function" leaves them (read_doping_info). Each doping function
// places one impurity with a profile that is the product of up to three
// one-dimensional base functions, one per domain direction, scaled to its
// concentration at a reference position. Records count from 1 (index =
// doping-function number); lengths are in nm, concentrations in 1e18 cm^-3.
// Read-only after reading, except the concentration of the swept function
// (doping sweep) and the imported doping-file data (doping set-up).
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sq3 {

// Database numbers of the base functions that the profile evaluation knows.
namespace base_function {
inline constexpr int constant = 1;
inline constexpr int gauss_1d = 2;
inline constexpr int step_1d = 3;
inline constexpr int well_1d = 4;
inline constexpr int linear = 5;
} // namespace base_function

// The parameters of one base function, in input order.
struct baseparams {
    std::vector<double> paramsv;
};

struct type_doping_function {
    int impurity_number = 0;
    // Base function along each domain direction (1 .. domain_dimension).
    std::vector<int> base_functionv;
    std::vector<baseparams> base_paramsv;
    std::optional<std::vector<double>> positionv;
    std::optional<std::vector<int>> exclude_materialsv;
    // Lower and upper bound of direction 1, then of 2 and 3.
    std::optional<std::vector<double>> only_regionv;
    double concentration = 0.0;
    bool concentration_given = false; // a doping file may stand in for it
    bool sweep_activel = false;
    double sweep_step_size = 0.0;
    int sweep_step_size_line = 0; // input line of "doping-sweep-step-size"; 0 when not given
    int sweep_number_of_steps = 0;
};

struct doping_file_info_type {
    std::string filenamec;
    bool read_in_filel = false;
    // (material grid point, data column); unallocated until the doping set-up
    // imports the file.
    array2<double> doping_datam;
};

} // namespace sq3

namespace sq3::mod_para_doping_func {

// Absent until read_doping_info has run; then one record per doping function.
extern std::optional<std::vector<type_doping_function>> para_doping_func;
extern bool dopingsweepl;
extern int dopingsweepnumberofsteps;
extern double dopingsweepconcstep;

void reset();

} // namespace sq3::mod_para_doping_func

namespace sq3::mod_doping_file {

extern std::vector<doping_file_info_type> doping_file_infov;
extern int num_of_dopingfiles;

void reset();

} // namespace sq3::mod_doping_file
