/*
 * Passes the pH modes' requests straight on to check_electrolyte, with arguments unchanged and no
 * state of its own. The optional pH step goes through as it is, so an absent step stays absent.
 */
#include "bio/electrolyte_services.hpp"

#include "bio/check_electrolyte.hpp"

namespace sq3::mod_electrolyte_services {

namespace ce = mod_check_electrolyte;

void outputionicstrength(double ph, std::optional<int> ph_step) {
    ce::outputionicstrength(ph, ph_step);
}
void outputdebyescreeninglength(double ph, std::optional<int> ph_step) {
    ce::outputdebyescreeninglength(ph, ph_step);
}
void calcgridpointdepionicstrength(bool iterate) {
    ce::calcgridpointdepionicstrength(iterate);
}
// The result comes back through converged, which is overwritten on every call whatever it held
// before.
void checkconvergence_pka(int iteration, const array1<double>& phi, const array1<double>& ionic_strength,
                          const array1<double>& ph, const array2<double>& pka, const array2<double>& buffer,
                          bool& converged) {
    converged = ce::checkconvergence_pka(iteration, phi, ionic_strength, ph, pka, buffer);
}

} // namespace sq3::mod_electrolyte_services
