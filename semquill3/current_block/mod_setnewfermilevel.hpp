// Sets the quasi-Fermi level of one carrier at one unknown, as the current
// equations do after each step. The quantum states of this build carry no
// Fermi levels of their own, so the classical store is the only one.
#pragma once

#include <span>
#include <string_view>

namespace sq3::mod_setnewfermilevel {

// fermi_nv(adr) ("el") or fermi_pv(adr) ("hl") = the first entry of levels
// (J); another carrier stops with "Error SetNewFermiLevel: chargeC ill-defined.".
void setnewfermilevel(std::span<const double> levels, std::string_view chargec, int adr);

} // namespace sq3::mod_setnewfermilevel
