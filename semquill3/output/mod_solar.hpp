// The light source of optical and solar-cell calculations: the direction of
// the incident light, the spectra read from files (absorption, reflectivity,
// transmission, solar), the number of suns and the black-body spectrum. The
// optical-absorption reader sets these values at input time.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <string>

namespace sq3::mod_solar {

// Light along the first, second or third axis, and whether it runs in the
// positive direction of that axis.
extern std::array<bool, 3> incidentlightdirectionlv;
extern bool incidentlightpositivedirectionl;
extern bool importabsorptionspectruml;
extern std::string filenameabsorptionspectrumc;
extern bool importreflectivityspectruml;
extern std::string filenamereflectivityspectrumc;
extern bool importtransmissionspectruml;
extern std::string filenametransmissionspectrumc;
extern bool importsolarspectruml;
extern std::string filenamesolarspectrumc;
// Solar-cell properties are calculated (solar and absorption spectra imported).
extern bool calculatesolarcelll;
extern double numberofsuns; // light intensity in suns
extern bool calculateblackbodyspectruml;
// The generation rate of the absorbed light at every material grid point,
// filled by the solar-cell calculation; unallocated until it runs.
extern array1<double> generationratelightmatgridv;
// The light intensity of the solar-cell calculation (W/m^2), and what the
// current-voltage output finds over the bias steps of the run: short-circuit
// current (A/m^2), open-circuit voltage (V), the maximum-power point, and
// the previous step's values it compares with.
extern double power_solarintensity;
extern double i_shortcircuit, v_opencircuit, p_maximumpower, u_maximumpower, i_maximumpower;
extern double i_opencircuit_previous, v_opencircuit_previous, p_maximumpower_previous;

void reset();

} // namespace sq3::mod_solar
