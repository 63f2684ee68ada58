#include "output/mod_solar.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_solar {

std::array<bool, 3> incidentlightdirectionlv = {false, false, false};
bool incidentlightpositivedirectionl = true;
bool importabsorptionspectruml = false;
std::string filenameabsorptionspectrumc;
bool importreflectivityspectruml = false;
std::string filenamereflectivityspectrumc;
bool importtransmissionspectruml = false;
std::string filenametransmissionspectrumc;
bool importsolarspectruml = false;
std::string filenamesolarspectrumc;
bool calculatesolarcelll = false;
double numberofsuns = 1.0;
bool calculateblackbodyspectruml = false;
array1<double> generationratelightmatgridv;
double power_solarintensity = 0.0;
double i_shortcircuit = 0.0, v_opencircuit = 0.0, p_maximumpower = 0.0, u_maximumpower = 0.0,
       i_maximumpower = 0.0;
double i_opencircuit_previous = 0.0, v_opencircuit_previous = 0.0, p_maximumpower_previous = 0.0;

void reset() {
    incidentlightdirectionlv = {false, false, false};
    incidentlightpositivedirectionl = true;
    importabsorptionspectruml = importreflectivityspectruml = false;
    importtransmissionspectruml = importsolarspectruml = false;
    filenameabsorptionspectrumc.clear();
    filenamereflectivityspectrumc.clear();
    filenametransmissionspectrumc.clear();
    filenamesolarspectrumc.clear();
    calculatesolarcelll = false;
    numberofsuns = 1.0;
    calculateblackbodyspectruml = false;
    generationratelightmatgridv.deallocate();
    power_solarintensity = 0.0;
    i_shortcircuit = v_opencircuit = p_maximumpower = u_maximumpower = i_maximumpower = 0.0;
    i_opencircuit_previous = v_opencircuit_previous = p_maximumpower_previous = 0.0;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_solar
