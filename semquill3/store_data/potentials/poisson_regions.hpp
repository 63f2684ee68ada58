// The contacts of the device, one record per contact in input order, with
// the potentials and voltages that the raw potential files store and
// restore, and the inquiries that count contacts within their kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_poisson_regions {

struct poisson_region {
    std::string kind;                 // "Dirichlet", "mixed", "ohmic", "Schottky", ...
    double dirichlet_potential = 0.0; // V
    double mixed_potential = 0.0;     // V
    std::string ohmic_control;        // "voltage" or "current"
    double ohmic_voltage = 0.0;       // applied voltage, V
    std::string schottky_control;     // "voltage" or "current"
    double schottky_voltage = 0.0;    // applied voltage, V
};

extern std::vector<poisson_region> poisson_regions;

void reset();

} // namespace sq3::mod_poisson_regions

namespace sq3::poisson_contacts {

int num_of_dirichlets();
// Ohmic (Schottky) contacts whose control equals "voltage" or "current";
// another word stops the run.
int num_of_ohmics(std::string_view control);
int num_of_schottkys(std::string_view control);
// The n-th contact of its kind in list order (ohmic and Schottky counted
// among the voltage-controlled ones); a missing one stops the run.
double potential_for_dirichlet(int n);
double voltage_for_ohmic(int n);
double voltage_for_schottky(int n);

} // namespace sq3::poisson_contacts
