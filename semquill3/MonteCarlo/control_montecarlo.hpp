// The run-wide settings of the Monte Carlo mobility calculation, filled once
// per run from the "$Monte-Carlo" block by get_control_montecarlo and read
// by every Monte Carlo routine afterwards. Units as stored: fs, V/m, cm^-3
// for the doping densities, m and m^-2 for the geometry and sheet densities
// (converted from the input's nm and cm^-2), SI for the material constants.
#pragma once

#include <string>
#include <vector>

namespace sq3::control_montecarlo {

extern bool montecarlol;
extern bool scatteringsimplel;
// The directory of every result file; names are appended to it.
extern std::string mcdirectoryc;
// The position [nm] whose material supplies the parameters; empty when the
// block does not give it, else domain_dimension coordinates.
extern std::vector<double> mcgridpositionv;
// "kp_Dispersion" or "parabolicDisp".
extern std::string mcenergydispersionc;
// "el" or "hl".
extern std::string mcchargec;
extern int mcsimulatedcarriers;
extern int mcnumberoftimesteps;
extern double mctimestep;
extern int mcnumberofelectricfieldsteps;
extern double mcelectricfieldstartvaluev[2];
extern double mcelectricfieldstep;
extern double mcelectricfieldstepfactor;
extern int mcstartaveragaftertimesteps;
extern int mcexeaveragaftertimesteps;
extern double mcimpbackgrounddopingconc;
extern double mcdopingconc;

extern bool laphononscatteringl;
extern bool lophononscatteringl;
extern bool taphononscatteringl;
extern bool tophononscatteringl;
extern bool acousticphononscatteringl;
extern bool polaropticalphononscatteringl;
extern bool plasmonscatteringl;
extern bool ionizedimpurityscatteringl;
extern bool surfaceroughnessscatteringl;
extern bool electronholescatteringl;
extern bool impactionizationscatteringl;
extern bool alloyscatteringl;

extern double alloyscatteringpotential;
extern bool alloyscatteringpotentiall;
extern double massdensity;
extern bool massdensityl;
extern double soundvelocity;
extern bool soundvelocityl;
extern double acousticdeformationpotential;
extern bool acousticdeformationpotentiall;
extern double quantumwellwidth;
extern double spacerwidth;
extern double remotedopingsheetdensity;
extern double sheetdensity2deg;
extern bool sheetdensity2degl;
extern int sheetdensity2degnumsubbands;

// Every setting back to its value without a block (the output directory
// alone as mcdirectoryc).
void set_defaults();

// After a stop on a carrier that no mechanism scatters: the switch of every
// scattering mechanism, with the input line of each one the input gives.
void place_scattering_switches();

} // namespace sq3::control_montecarlo

namespace sq3::mod_control_montecarlo {

// Reads the "$Monte-Carlo" block into control_montecarlo, creates the
// destination directory and echoes the material constants; stops the run
// naming line, keyword and specifier on a wrong or missing value.
void get_control_montecarlo();

} // namespace sq3::mod_control_montecarlo
