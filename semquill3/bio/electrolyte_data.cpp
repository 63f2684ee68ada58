/*
 * Holds the single instance of the electrolyte globals that the rest of the program shares: the
 * electrolyte records, the buffer chemistry and the per-address arrays. One function puts the
 * run-dependent values back to their initial state and is handed to run_state through a static
 * registrar object.
 */
#include "bio/electrolyte_data.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_electrolytecontent {

bool electrolytepresentl = false;
double centigrade2kelvin = 0.0;
std::vector<double> temperaturedatav, constantav;
double constanta = 0.0;
std::vector<double> pkav, pka_primev, z_acidv;
bool ph_valuesweepl = false;
int ph_valuesweepnumberofsteps = 0;
double ph_valuesweepstepsize = 0.0;

void reset() {
    electrolytepresentl = false;
    centigrade2kelvin = 0.0;
    temperaturedatav.clear();
    constantav.clear();
    constanta = 0.0;
    pkav.clear();
    pka_primev.clear();
    z_acidv.clear();
    ph_valuesweepl = false;
    ph_valuesweepnumberofsteps = 0;
    ph_valuesweepstepsize = 0.0;
    // Clearing destroys the records, so references obtained earlier from the inquiry functions
    // must not be used after a reset.
    mod_params_electrolyte::params_electrolyte.clear();
}

} // namespace sq3::mod_electrolytecontent

namespace sq3::mod_params_electrolyte {
std::vector<mod_electrolytecontent::type_of_electrolyte> params_electrolyte;
}

namespace sq3::mod_electrolyte_present {

std::string materialnameelectrolytec = "Electrolyte", materialnamegraphenec = "Graphene";
int numberelectrolyte = 1, numbergraphene = 2;
bool usepotentialmeanforcel = false;
array1<double> ionicstrengthv, ph_gridv;
array2<double> pkam, bufferionconcentrationm;

// The material names and the address marks 1 and 2 are not touched here and keep their current
// values.
void reset() {
    usepotentialmeanforcel = false;
    ionicstrengthv.deallocate();
    ph_gridv.deallocate();
    pkam.deallocate();
    bufferionconcentrationm.deallocate();
}

} // namespace sq3::mod_electrolyte_present

namespace sq3::mod_ionconcentrationcorrection {
double ionconcentrationcorrection = 0.0;
}

namespace sq3 {
namespace {
void reset_electrolyte() {
    mod_electrolytecontent::reset();
    mod_electrolyte_present::reset();
    mod_ionconcentrationcorrection::ionconcentrationcorrection = 0.0;
}
// Constructed with the program's static objects, so no explicit call is needed to register the
// reset.
const run_state::registrar registered{reset_electrolyte};
} // namespace
} // namespace sq3
