#include "current_block/present_densities.hpp"

#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

namespace sq3::present_densities {

namespace {

double shift_at(int adr) {
    const auto& old = pass_over_mod::potv_old;
    return old.allocated() ? potentials::phiv(adr) - old(adr) : 0.0;
}

} // namespace

double density_at(int adr, std::string_view chargec) {
    const double phi = potentials::phiv(adr);
    if (poisson_control::classl)
        return densities::density(adr, phi, shift_at(adr), chargec, 0, 0, "BothSpin", "class");
    return densities::density(adr, phi, shift_at(adr), chargec, 0, 0, "BothSpin");
}

double deriv_density_at(int adr, std::string_view chargec) {
    const double phi = potentials::phiv(adr);
    if (poisson_control::classl)
        return deriv_densities::deriv_density(adr, phi, shift_at(adr), chargec, "class");
    return deriv_densities::deriv_density(adr, phi, shift_at(adr), chargec);
}

} // namespace sq3::present_densities
