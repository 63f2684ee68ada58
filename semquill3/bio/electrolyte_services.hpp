// What the pH modes of the driver ask of the electrolyte chemistry: the
// ionic-strength and Debye-length tables and the pKa iteration.
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <span>
#include <string>

namespace sq3::mod_electrolyte_services {

// The ionic strength, ion table, pH and buffer data of the electrolyte, and
// its Debye screening length, numbered by the pH step when given.
void outputionicstrength(double ph, std::optional<int> ph_step);
void outputdebyescreeninglength(double ph, std::optional<int> ph_step);
// Ionic strength, pKa values, pH and buffer ions at every electrolyte point
// (one step of the pKa iteration when iterate).
void calcgridpointdepionicstrength(bool iterate);
void checkconvergence_pka(int iteration, const array1<double>& phi, const array1<double>& ionic_strength,
                          const array1<double>& ph, const array2<double>& pka, const array2<double>& buffer,
                          bool& converged);

} // namespace sq3::mod_electrolyte_services
