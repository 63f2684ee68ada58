// The fully coupled current-Poisson Newton step of one current-Poisson
// iteration: the equations selected by the three flags (the potential, the
// electron and the hole quasi-Fermi levels) are solved together.
//
// Not part of this build: a call ends the run.
#pragma once

namespace sq3::mod_current_poisson_coupled {

[[noreturn]] void current_poisson_coupled(bool poissonl, bool fermi_nl, bool fermi_pl);

} // namespace sq3::mod_current_poisson_coupled
