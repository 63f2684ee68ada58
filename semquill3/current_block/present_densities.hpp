// The carrier densities the current equations see at an address: for the
// present potential phiv, with the quantum levels shifted by phiv - potv_old
// while potv_old is set (a quantum iteration runs), and the classical part
// alone while poisson_control::classl is set. Charge densities (C/m^3) and
// their derivatives with respect to the potential (C/(m^3 V)); callers take
// magnitudes.
#pragma once

#include <string_view>

namespace sq3::present_densities {

double density_at(int adr, std::string_view chargec);
double deriv_density_at(int adr, std::string_view chargec);

} // namespace sq3::present_densities
