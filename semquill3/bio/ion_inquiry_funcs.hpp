// The functions through which the program reads the ion table
// (mod_ion_content.hpp) and the electrolyte table (electrolyte_data.hpp).
// Each takes a record number; a number outside the table prints the report
// of an illegal call and gives 0 (an empty text or vector), and the run goes
// on. The functions that give a stored value give access to it, so the pH
// sweep and the buffer chemistry can set concentrations in place.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3::mod_ion_inquiry_funcs {

// T, the number of records (0 without ions).
int number_of_all_ions();
int number_of_ion(int n);
const std::string& name_of_ion(int n);
double& concentration_of_ion(int n);
double& valency_of_ion(int n);
const std::vector<double>& region_of_ion(int n);
std::vector<double>& pmf_of_ion(int n);

// The report of an illegal call, code 1 with the ion number.
void error(int code, int n);

} // namespace sq3::mod_ion_inquiry_funcs

namespace sq3::mod_electrolyteinquiryfuncs {

// N, the number of electrolytes (0 without any).
int number_of_all_electrolytes();
const std::vector<double>& electrolyteregionofions(int n);
const std::string& electrolytedirectoryc(int n);
// The reference potentials in V: index 0 in equilibrium, index 1 at the gate
// electrode in the electrolyte.
std::array<double, 2> electrolytephiinfinity(int n);
void setelectrolytephiinfinity(int n, const std::array<double, 2>& values);
double electrolyte_ph_value(int n);
double electrolyte_conc_ions(int n);
bool phsweepactive(int n);
double phsweepstepsize(int n);
int phsweepnumberofsteps(int n);
const std::string& name_of_electrolyteequation(int n);
bool usepmf(int n);
const std::string& localdielectricconstant(int n);
// eps_min for "min", eps_max for "max"; any other selector stops the run.
double localdielectricconstantminmax(int n, std::string_view which);
bool includebuffer(int n);
const std::string& name_of_buffer(int n);
double concentration_of_buffer(int n);
int number_of_all_bufferions(int n);
const std::vector<double>& valency_of_bufferions(int n);
const std::vector<std::string>& name_of_bufferions(int n);
const std::vector<double>& get_pka_values(int n);
const std::vector<double>& get_dpka_dt_values(int n);
const std::vector<double>& get_z_acid_values(int n);
bool pka_temperaturedependence(int n);
bool pka_ionicstrengthdependence(int n);
bool pka_spatialdependence(int n);

// The report of an illegal call, code 1 with the electrolyte number.
void error(int code, int n);

} // namespace sq3::mod_electrolyteinquiryfuncs
