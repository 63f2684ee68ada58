/*
 * Holds the run-wide state of the light source, the imported spectra and the solar-cell figures as
 * plain namespace variables. The code here gives them their start values and puts them back
 * through reset, which is handed to run_state. The start values stand twice, in the definitions
 * and in reset, so a variable that is added or changed needs both places.
 */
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
int spectrumgridpoints = 0;
array1<double> spectrumwavelengthv;
array1<double> spectrumenergyv;
array1<double> photonfluxv;
array1<double> photonflux_ev_v;
double power_solarintensity = 0.0;
double i_shortcircuit = 0.0, v_opencircuit = 0.0, p_maximumpower = 0.0, u_maximumpower = 0.0,
       i_maximumpower = 0.0;
double i_opencircuit_previous = 0.0, v_opencircuit_previous = 0.0, p_maximumpower_previous = 0.0;
int iv_points = 0;
// These start from the member defaults of figure_step, step -1 and listed false, which mean that
// no bias step has given the figure yet.
figure_step shortcircuit_step, opencircuit_earlier_step, opencircuit_later_step, maximumpower_step,
    previous_point_step;
std::string unevaluated_current_problem;
array1<double> spectrumwavelengthdeltav;
array1<double> spectrumenergydeltav;
std::vector<datamap::datagrid> data_xyz_gridv;
array2<double> absorptioncoefficientm;
array2<double> reflectivitycoefficientm;
array2<double> transmissioncoefficientm;
array1<double> absorptionwavelengthv, absorptionenergyv, absorptioncoefficientv;
int absorptiongridpoints = 0;
array1<double> reflectivitywavelengthv, reflectivityenergyv, reflectivitycoefficientv;
int reflectivitygridpoints = 0;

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
    // The point counts are kept apart from the arrays they describe, so they are zeroed along with
    // the deallocation; otherwise a count could outlive its data.
    spectrumgridpoints = 0;
    for (array1<double>* a : {&spectrumwavelengthv, &spectrumenergyv, &photonfluxv, &photonflux_ev_v,
                              &spectrumwavelengthdeltav, &spectrumenergydeltav})
        a->deallocate();
    power_solarintensity = 0.0;
    i_shortcircuit = v_opencircuit = p_maximumpower = u_maximumpower = i_maximumpower = 0.0;
    i_opencircuit_previous = v_opencircuit_previous = p_maximumpower_previous = 0.0;
    iv_points = 0;
    // Assigning {} builds a fresh figure_step, so a step of 7 with listed true becomes -1 and
    // false, not step 0, which would look like a real step number.
    shortcircuit_step = opencircuit_earlier_step = opencircuit_later_step = {};
    maximumpower_step = previous_point_step = {};
    unevaluated_current_problem.clear();
    // Swapping with an empty temporary also gives up the vector's memory, whereas clear() would
    // keep its capacity.
    std::vector<datamap::datagrid>().swap(data_xyz_gridv);
    for (array2<double>* a : {&absorptioncoefficientm, &reflectivitycoefficientm, &transmissioncoefficientm})
        a->deallocate();
    for (array1<double>* a : {&absorptionwavelengthv, &absorptionenergyv, &absorptioncoefficientv,
                              &reflectivitywavelengthv, &reflectivityenergyv, &reflectivitycoefficientv})
        a->deallocate();
    absorptiongridpoints = reflectivitygridpoints = 0;
}

// Runs during static initialisation, after the variables above it in this file have been
// constructed.
const run_state::registrar registered{reset};

} // namespace sq3::mod_solar
