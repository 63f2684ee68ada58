#include "bio/electrolyte_services.hpp"

#include "common/stop.hpp"

namespace sq3::mod_electrolyte_services {

void outputionicstrength(double, std::optional<int>) {
    not_available("outputionicstrength");
}
void outputdebyescreeninglength(double, std::optional<int>) {
    not_available("outputdebyescreeninglength");
}
void calcgridpointdepionicstrength(bool) {
    not_available("calcgridpointdepionicstrength");
}
void checkconvergence_pka(int, const array1<double>&, const array1<double>&, const array1<double>&,
                          const array2<double>&, const array2<double>&, bool&) {
    not_available("checkconvergence_pka");
}

} // namespace sq3::mod_electrolyte_services
