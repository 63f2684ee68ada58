// Planck's black-body spectrum at the lattice temperature, written for
// comparison with an imported solar spectrum: the spectral energy density,
// irradiance and radiance per wavelength (100 nm to 6000 nm, 1475 points)
// and per photon energy, into the optics output directory.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string_view>

// The arrays of the black-body spectrum; they exist only while
// calculateblackbodyspectrum runs.
namespace sq3::mod_blackbody {

extern int blackbodygridpoints;
extern array1<double> blackbodywavelengthv;   // m while computed, nm afterwards
extern array1<double> blackbodyenergyv;       // eV, ascending
extern array1<double> blackbodyspectrumv;     // energy density per wavelength
extern array1<double> blackbodyspectrum_ev_v; // energy density per photon energy, J/(m^3 eV)

void reset();

} // namespace sq3::mod_blackbody

namespace sq3::solar {

// Planck's spectral energy density per unit wavelength, 8 pi h c / lambda^5
// / (exp(h c / (lambda k T)) - 1), in J/m^4, of the wavelength lambda (m) at
// the temperature (K). A wavelength that is not positive stops the run.
double blackbodyspectralenergydensity(double lambda, double temperature);

// The irradiance (c u / 4, "irradiance") or the radiance (c u / (4 pi),
// "radiance") of the spectral energy density u, in its spectral unit.
// Another kind stops the run.
double convertspectralenergydensity(std::string_view kindc, double u);

// Computes the spectrum at the lattice temperature, prints the total
// irradiance from both grids and writes the six spectrum files.
void calculateblackbodyspectrum();

// ---- the solar cell: look-ups on the solar wavelengths (index i from 1) ----

// "absorption" (1/m), "reflection" or "transmission" (0 unless imported) at
// solar wavelength i; another kind stops the run.
double getforlambdagrid(std::string_view typec, int i);
// (1 - R - T) flux: the photon flux that enters the device at wavelength i.
double getrealphotonfluxforlambdagrid(int i, double photonflux);
// alpha flux' / |e| exp(-alpha z): carriers generated per m^3, s and nm at
// wavelength i and depth z (m) below the illuminated surface.
double getgenerationrateforlambdagrid(int i, double z);
// Quantum efficiencies on both grids from the photon fluxes and the
// depth-integrated generation; 0 where a flux is 0.
void calculatequantumefficiency(std::span<const double> photonflux_lambda,
                                std::span<const double> photonflux_ev,
                                std::span<const double> generation_lambda,
                                std::span<const double> generation_ev, std::span<double> qe_lambda,
                                std::span<double> qe_ev);
// |e| lambda QE / (h c) in A/W, lambda in m.
double getspectralresponse(double lambda, double qe);
// I_max U_max / (I_sc U_oc); 0 with a message when I_sc or U_oc is 0.
double getfillfactor(double i_max, double u_max, double i_sc, double u_oc);
// The solar-cell results after the sweeps (nothing unless the solar cell is
// on); after the table, the figures taken from bias steps that the run lists
// as not converged, with those steps.
void solarcellfeatures();

// ---- look-ups at a wavelength (nm) of the solar module's own tables ----

// (1 - R - T) flux.
double getrelevantphotonflux(double photonflux, double r, double t);
// The photon flux at solar wavelength i.
double getphotonfluxforlambdagrid(int i);
// The photon flux of the first solar wavelength at or above lambda, the
// last one above them all.
double getphotonfluxforlambda(double lambda);
// No transmission table exists: always 0.
double gettransmissionforlambda();
// The reflectivity of the first table wavelength at or above lambda; 0
// without an imported reflectivity or above the table.
double getreflectivityforlambda(double lambda);
// (1 - R) flux with R at lambda.
double getrealphotonfluxforlambda(double lambda, double photonflux);
// The absorption coefficient (1/m) of the first table wavelength at or
// above lambda; 0 above the table.
double getabsorptionforlambda(double lambda);
// alpha flux' / |e| exp(-alpha z) at lambda and depth z (m).
double getgenerationrateforlambda(double lambda, double z);

} // namespace sq3::solar
