// The electrolytes of an electrolyte-gated device: one record per
// "$electrolyte" block with the buffer dissolved in it, the table of the
// Debye-Hueckel constant A against temperature, and the values the buffer
// chemistry and the pH sweep keep for the run. Record k is electrolyte
// number k; the calculations use electrolyte 1. Regions in the length unit
// of the domain input (nm), concentrations in mol/l, potentials in V.
//
// Also the electrolyte on the grid (per address a = 1 .. lengvecv): ionic
// strength, pH, pKa' and buffer-ion concentrations, and the compensating
// charge density of one-dimensional electrolyte surfaces.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::mod_electrolytecontent {

struct type_of_electrolyte {
    int electrolytenumber = 0;
    std::vector<double> regionv;              // min, max per domain axis
    std::string directoryc;                   // output directory; empty when not given
    std::array<double, 2> phiinfinityv{0, 0}; // 0: equilibrium, 1: gate electrode
    double ph = 0.0;
    double concions = 0.0; // 10^-pH
    bool phsweepactivel = false;
    double phsweepstep = 0.0;
    int phsweepsteps = 0;
    std::string equation; // "Poisson-Boltzmann" or "Debye-Hueckel-app"
    bool usepmfl = false;
    std::string localdielectricconstantc; // "constant-water-density", "hydrophobic", "hydrophilic"
    double eps_min = 0.0, eps_max = 0.0;
    bool includebufferl = false;
    std::string buffername; // "---" without a buffer
    int numberofbufferions = 0;
    std::vector<double> bufferionvalency;
    std::vector<std::string> bufferionname;
    std::vector<double> pka, dpka_dt, z_acid; // one per dissociation step
    double bufferconcentration = 0.0;
    double shiftpmf = 0.0;
    double shiftwaterdensity = 0.0;
    bool readinwaterdensity = false;
    std::string waterdensityfile;
    bool pkatemperaturedependence = false;
    bool pkaionicstrengthdependence = false;
    bool pkaspatialdependence = false;
};

// At least one "$electrolyte" block is given.
extern bool electrolytepresentl;
// Offset from the temperatures of the A(T) table to kelvin.
extern double centigrade2kelvin;
// The A(T) table: temperatures strictly ascending, A between 0.3 and 0.8.
extern std::vector<double> temperaturedatav, constantav;

// Kept by the buffer chemistry: A at the lattice temperature, pKa at that
// temperature, pKa' corrected for ionic strength, charge of each acid form.
extern double constanta;
extern std::vector<double> pkav, pka_primev, z_acidv;
// The pH sweep of the electrolyte modes.
extern bool ph_valuesweepl;
extern int ph_valuesweepnumberofsteps; // the sweep has this many pH values plus one
extern double ph_valuesweepstepsize;

void reset();

} // namespace sq3::mod_electrolytecontent

namespace sq3::mod_params_electrolyte {

// Element k - 1: electrolyte k.
extern std::vector<mod_electrolytecontent::type_of_electrolyte> params_electrolyte;

} // namespace sq3::mod_params_electrolyte

namespace sq3::mod_electrolyte_present {

// The names of the materials that hold electrolyte and graphene, and the
// marks of their addresses in column 1 of gitter::electrolyte_presentm.
extern std::string materialnameelectrolytec, materialnamegraphenec;
extern int numberelectrolyte, numbergraphene;
// The ion densities include the potentials of mean force.
extern bool usepotentialmeanforcel;
extern array1<double> ionicstrengthv, ph_gridv;      // per address
extern array2<double> pkam, bufferionconcentrationm; // (kind, address)

void reset();

} // namespace sq3::mod_electrolyte_present

namespace sq3::mod_ionconcentrationcorrection {

// C/m^3: the charge of the last electrolyte interface state of a 1D device,
// spread over the region of ion 1; 0 otherwise.
extern double ionconcentrationcorrection;

} // namespace sq3::mod_ionconcentrationcorrection
