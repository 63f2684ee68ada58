#include "bio/electrolyte_data.hpp"

#include "common/run_state.hpp"

namespace sq3::interfacestates {

int num_interface_states = 0;
std::vector<std::string> state_typev;
std::vector<double> ph_valuev;
std::vector<double> conc_ionsv;
std::vector<std::array<int, 2>> pos_interface_statesv;

void reset() {
    num_interface_states = 0;
    state_typev.clear();
    ph_valuev.clear();
    conc_ionsv.clear();
    pos_interface_statesv.clear();
}

} // namespace sq3::interfacestates

namespace sq3::mod_electrolytecontent {

bool ph_valuesweepl = false;
int ph_valuesweepnumberofsteps = 0;
double ph_valuesweepstepsize = 0.0;

void reset() {
    ph_valuesweepl = false;
    ph_valuesweepnumberofsteps = 0;
    ph_valuesweepstepsize = 0.0;
}

} // namespace sq3::mod_electrolytecontent

namespace sq3::mod_params_ion {

std::vector<ion_params> params_ion;

void reset() {
    params_ion.clear();
}

} // namespace sq3::mod_params_ion

namespace sq3::mod_electrolyte_present {

array1<double> ionicstrengthv, ph_gridv;
array2<double> pkam, bufferionconcentrationm;

void reset() {
    ionicstrengthv.deallocate();
    ph_gridv.deallocate();
    pkam.deallocate();
    bufferionconcentrationm.deallocate();
}

} // namespace sq3::mod_electrolyte_present

namespace sq3 {
namespace {
void reset_electrolyte() {
    interfacestates::reset();
    mod_electrolytecontent::reset();
    mod_params_ion::reset();
    mod_electrolyte_present::reset();
}
const run_state::registrar registered{reset_electrolyte};
} // namespace
} // namespace sq3
