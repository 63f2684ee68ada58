// The electrolyte of an electrolyte-gated device as the pH modes read and
// change it: the interface states with their pH, the pH sweep, the
// concentrations of the ion species and the position-dependent ionic
// strength, pH, pKa values and buffer-ion concentrations. The readers of
// "$interface-states", "$electrolyte" and "$electrolyte-ion-content" are not
// part of this build, so every store keeps its empty start value.
//
// Indices from 1: interface state s, ion species 1 .. N (the last four are
// the proton, the hydroxide ion and the anion and cation that neutralise the
// pH), grid address a. Concentrations in mol per litre.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::interfacestates {

extern int num_interface_states;
// Element s - 1 of each: interface state s.
extern std::vector<std::string> state_typev;                  // e.g. "electrolyte"
extern std::vector<double> ph_valuev;                         // pH
extern std::vector<double> conc_ionsv;                        // proton concentration
extern std::vector<std::array<int, 2>> pos_interface_statesv; // materials below and above

void reset();

} // namespace sq3::interfacestates

namespace sq3::mod_electrolytecontent {

extern bool ph_valuesweepl;
extern int ph_valuesweepnumberofsteps; // the sweep has this many pH values plus one
extern double ph_valuesweepstepsize;

void reset();

} // namespace sq3::mod_electrolytecontent

namespace sq3::mod_params_ion {

struct ion_params {
    double concentration = 0.0;
};
// Element i - 1: ion species i.
extern std::vector<ion_params> params_ion;

void reset();

} // namespace sq3::mod_params_ion

namespace sq3::mod_electrolyte_present {

extern array1<double> ionicstrengthv, ph_gridv;      // per address
extern array2<double> pkam, bufferionconcentrationm; // (kind, address)

void reset();

} // namespace sq3::mod_electrolyte_present
