// The transport models of the current clusters, filled once by
// get_current_models while the input is read and only read afterwards:
// `current_model` gives every current cluster its transport model and the
// number of its simple-drift model; `simple_drift` holds per simple-drift
// model its materials, mobility model, charge carriers, recombination
// switches, minimum densities and the per-material parameter matrices.
// Both stay empty when the input defines no current cluster.
//
// Vectors are indexed from 1 through at1 (element c - 1 is cluster c, model
// c or material row c); the parameter matrices are farrays indexed
// (material row, parameter position), the positions being those of the
// model's table in transport_parameter_tables.hpp.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3 {

// One current cluster.
struct current_model_type {
    std::string transport_modelc; // "transport-model-name" (trailing blanks removed) or "deactivated"
    int simple_drift_number = 0;  // its simple-drift model; 0 when deactivated
};

// One simple-drift model.
struct simple_drift_type {
    int num_materials = 0;
    std::vector<std::string> material_namesv; // as the material records give them
    std::vector<bool> is_alloyv;              // a zincblende or wurtzite ternary
    // For an alloy row the rows of its first and second end binary (the
    // order of its parameter record: the x end, then the 1 - x end); 0, 0
    // for a binary.
    std::vector<std::array<int, 2>> end_binariesv;
    std::string mobility_modelc = "deactivated"; // "mobility-model" as given
    int num_mobility_parameters = 0;
    array2<double> mobility_parametersm;      // num_materials x num_mobility_parameters
    std::string charge_carriersc = "el - hl"; // "el - hl", "el-only" or "hl-only"
    bool srh_recombinationl = false;
    int num_srh_parameters = 0;
    array2<double> srh_parametersm; // num_materials x 4
    bool auger_recombinationl = false;
    int num_auger_parameters = 0;
    array2<double> auger_parametersm; // num_materials x 2
    bool direct_recombinationl = false;
    int num_direct_parameters = 0;
    array2<double> direct_parametersm; // num_materials x 1
    // Electrons, holes (m^-3): the input value in cm^-3 times 1e6; 1e-4 by default.
    std::array<double, 2> minimum_densityv{1e-4, 1e-4};
};

} // namespace sq3

namespace sq3::mod_current_model {

// Element c - 1: current cluster c.
extern std::vector<current_model_type> current_model;

void reset();

} // namespace sq3::mod_current_model

namespace sq3::mod_transport_models {

// Element s - 1: simple-drift model s.
extern std::vector<simple_drift_type> simple_drift;

// The charge carriers of the first simple-drift model: "el - hl",
// "el-only" or "hl-only".
const std::string& getchargecarriersc();

// The minimum density (m^-3) of "el" or "hl" of the first simple-drift
// model; another carrier text ends the run.
double getminimumdensity(std::string_view chargeC);

// The row of material `name` in the record's material list (exact, trailing
// blanks not counting); 0 when the list does not hold it.
int material_row(const simple_drift_type& record, std::string_view name);

void reset();

} // namespace sq3::mod_transport_models
