// The multi-band k.p CBR mode: hole transmission between the leads of a
// built-in two-dimensional device ("ZeroPotential", "Tshaped21",
// "Tshaped41") with a four-band k.p Hamiltonian, the lead dispersions, the
// density of states and the hole density.
#pragma once

#include <string_view>

namespace sq3::mod_cbr_multi_band {

// The whole mode, steered by the "$CBR-current" controls; returns at once
// when CBR is not requested.
void cbr_multi_band(std::string_view name);

} // namespace sq3::mod_cbr_multi_band
