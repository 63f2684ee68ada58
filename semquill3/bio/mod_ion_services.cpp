/*
 * Forwards the questions of the carrier densities to the ion table and the electrolyte set-up,
 * without state of its own.
 */
#include "bio/mod_ion_services.hpp"

#include "bio/check_electrolyte.hpp"
#include "bio/electrolyte_data.hpp"
#include "common/one_based.hpp"

namespace sq3::mod_ion_services {

// Both numbers count from 1; the potentials of this ion must have been set before.
double pmf_of_ion(int ion, int adr) {
    return at1(mod_ion_inquiry_funcs::pmf_of_ion(ion), adr);
}
double bufferionconcentration(int slot, int adr) {
    return mod_electrolyte_present::bufferionconcentrationm(slot, adr);
}
bool usepotentialmeanforcel() {
    return mod_electrolyte_present::usepotentialmeanforcel;
}
double calc_class_dens_single_ion(int adr, double phi, int ion) {
    return mod_check_electrolyte::calc_class_dens_single_ion(adr, phi, ion);
}

} // namespace sq3::mod_ion_services
