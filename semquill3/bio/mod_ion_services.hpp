// What the carrier densities ask of the electrolyte: the equation of the
// electrolyte, the ion species and the charge of one ion species at an
// address. The electrolyte set-up is not part of this build: every call
// ends the run (no address is an electrolyte point, so the classical
// densities never get here).
#pragma once

#include <string>

namespace sq3::mod_ion_services {

[[noreturn]] std::string name_of_electrolyteequation(int electrolyte);
[[noreturn]] int number_of_all_ions();
[[noreturn]] double valency_of_ion(int ion);
[[noreturn]] double concentration_of_ion(int ion);
[[noreturn]] double pmf_of_ion(int ion, int adr);
[[noreturn]] bool pka_spatialdependence(int electrolyte);
[[noreturn]] int number_of_all_bufferions(int electrolyte);
[[noreturn]] double bufferionconcentration(int slot, int adr);
[[noreturn]] bool usepotentialmeanforcel();
// Charge density of ion species i at the address (0 where it is absent).
[[noreturn]] double calc_class_dens_single_ion(int adr, double phi, int ion);

void reset();

} // namespace sq3::mod_ion_services
