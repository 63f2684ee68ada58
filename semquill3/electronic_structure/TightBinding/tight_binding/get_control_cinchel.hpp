// The settings of the integrated tight-binding program and its input
// generators (section "$cinchel"), read once during input processing. Texts
// are stored trimmed; their widths are the limits the reader enforces.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3::mod_cinchel_control {

inline constexpr std::size_t short_text_width = 30; // method, model, Hamiltonian and derivative settings
inline constexpr std::size_t path_width = 987;      // directories and file names
inline constexpr std::size_t sample_type_width = 60;

extern bool cinchell;
extern std::string cinchelmethodc;     // "rashba2cinchel", "rashba2cinchel-cinchel" or "cinchel"
extern bool call_rashba2cinchell;      // run the converter that writes the program's input files
extern bool call_cinchell;             // run the program itself
extern std::string tightbindingmodelc; // "Scholz" or "Sarma"
extern std::string tightbindingdirectoryc;
extern std::string tightbindinginputdirectoryc;
extern std::string filenamematerialparametersc;
extern std::string filenamedistanceparametersc;
extern std::string filenamecinchelc;
extern std::string filename_k_vectorsc;
extern std::string filenamestatesc;
extern std::string calculateeigenvectorsc; // "yes" or "no"
extern double tightbinding_scale_out;
extern int tbdebuglevel;
extern std::string k_vectors_sampletypec;
extern int number_of_k_points;
extern std::array<double, 3> k_vectorv; // units of 2 pi / a
extern double powerofdistancedependence;
extern double potentialenergyleft;  // eV
extern double potentialenergyright; // eV
extern bool calculateonlylatticel;
extern std::string outputhamiltonianc;       // "full", "lower" or "none"
extern std::string calculate_k_derivativesc; // "all", "first", "second" or "none"
extern int cincheloption;                    // 0 no eigenvalues, 1 eigenvalues only, 2 density, 3 g-factor
extern int numberofbandfermienergy;
extern int numberofbandforpsi;
extern int numberofbandstoplot;

// The species of each atomic layer as the superlattice converter found
// them (element n - 1: layer n): names cut to 20 characters.
struct type_ion_record {
    std::string name1;
    double concentration1 = 0.0;
    std::string name2;
    double concentration2 = 0.0;
};
extern std::vector<type_ion_record> ionv;

void reset();

} // namespace sq3::mod_cinchel_control

namespace sq3::mod_get_control_cinchel {

// Reads every occurrence of "$cinchel" in order (a later one overwrites what
// an earlier one stored) and stops the run, located, on ill-defined input.
void get_control_cinchel();

} // namespace sq3::mod_get_control_cinchel
