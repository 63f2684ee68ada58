// The light source of optical and solar-cell calculations: the direction of
// the incident light, the spectra read from files (absorption, reflectivity,
// transmission, solar), the number of suns and the black-body spectrum. The
// optical-absorption reader sets the switches and file names at input time;
// the start-up import fills the spectra.
//
// Spectra lie on two grids: the wavelengths of the solar spectrum in nm, in
// file order (ascending), and the photon energies in eV in reverse order, so
// that energy entry n+1-i belongs to wavelength i and ascends as well.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/integration/datamap.hpp"

#include <array>
#include <string>
#include <vector>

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
// What the current-voltage output finds over the bias steps of the run:
// short-circuit current (A/m^2), open-circuit voltage (V), the maximum-power
// point, and the previous step's values it compares with.
extern double i_shortcircuit, v_opencircuit, p_maximumpower, u_maximumpower, i_maximumpower;
extern double i_opencircuit_previous, v_opencircuit_previous, p_maximumpower_previous;
// The number of points of the current-voltage characteristic evaluated for
// the solar cell so far: without one, there are no solar-cell figures.
extern int iv_points;
// The bias step that a figure was taken from (the driver's step number, -1
// where no step gave it) and whether the run lists that step as one whose
// current-Poisson iteration did not converge.
struct figure_step {
    int step = -1;
    bool listed = false;
};
// The short-circuit point; the two points between which the current changed
// sign for the open-circuit voltage; the maximum-power point; and the
// previous point of the characteristic.
extern figure_step shortcircuit_step, opencircuit_earlier_step, opencircuit_later_step, maximumpower_step,
    previous_point_step;
// Where the run wrote a characteristic that the solar-cell figures are not
// evaluated on (a 1D device whose current equations were not integrated),
// the input name of the current problem it solved; empty otherwise.
extern std::string unevaluated_current_problem;

// The imported solar spectrum, scaled to the number of suns: its number of
// points n, the wavelengths (nm) and photon energies (eV) of the two grids,
// the spectral irradiance divided by the photon energy on the wavelength
// grid (W/(m^2 nm eV)) and the photon flux density on the energy grid
// (photons/(cm^2 s eV)), and the intensity of the spectrum (W/m^2).
extern int spectrumgridpoints;
extern array1<double> spectrumwavelengthv;
extern array1<double> spectrumenergyv;
extern array1<double> photonfluxv;
extern array1<double> photonflux_ev_v;
extern double power_solarintensity;
// Control-volume widths of the two grids and the wavelengths as target
// points of the spectrum import, kept for the light generation.
extern array1<double> spectrumwavelengthdeltav;
extern array1<double> spectrumenergydeltav;
extern std::vector<datamap::datagrid> data_xyz_gridv;
// The absorption coefficient (1/m), the reflectivity and the transmission
// at the wavelengths of the solar spectrum, (point, 1).
extern array2<double> absorptioncoefficientm;
extern array2<double> reflectivitycoefficientm;
extern array2<double> transmissioncoefficientm;
// Per-wavelength absorption (1/m) and reflectivity tables of their own
// grids, read by the wavelength look-ups of the solar module only.
extern array1<double> absorptionwavelengthv, absorptionenergyv, absorptioncoefficientv;
extern int absorptiongridpoints;
extern array1<double> reflectivitywavelengthv, reflectivityenergyv, reflectivitycoefficientv;
extern int reflectivitygridpoints;

void reset();

} // namespace sq3::mod_solar
