// The ion species of an electrolyte: the table of "$electrolyte-ion-content"
// with the buffer ions of electrolyte 1 and the four ions every electrolyte
// holds. Record i is ion number i: the input ions 1 .. N, then the B buffer
// ions, then "H3O+", "OH-", "anion-" and "cation+" (T = N + B + 4 records;
// none when the block is absent). Concentrations in mol/l, valencies in
// units of the elementary charge, regions in nm (minimum and maximum per
// domain axis in turn), potentials of mean force in k_B T per address.
#pragma once

#include <string>
#include <vector>

namespace sq3::mod_ion_content {

struct type_of_ion {
    int number = 0;
    std::string name; // without trailing blanks
    double concentration = 0.0;
    double valency = 0.0;
    std::vector<double> region;
    std::vector<double> pmf; // empty until the potentials of mean force are set
};

// "$electrolyte-ion-content" is given.
extern bool ion_presentl;

void reset();

} // namespace sq3::mod_ion_content

namespace sq3::mod_params_ion {

// Element i - 1: ion i.
extern std::vector<mod_ion_content::type_of_ion> params_ion;

} // namespace sq3::mod_params_ion
