/*
 * Holds start values for the domain dimension and the length scale, and two database accessors
 * that stop the run through not_available without touching their arguments.
 */
#include "control_routines/awaiting_services.hpp"

namespace sq3::module_common_masks {
int domain_dimension = 0;
} // namespace sq3::module_common_masks

namespace sq3::mod_input_scaling {
double l0 = 1.0;
} // namespace sq3::mod_input_scaling

#include "common/stop.hpp"

namespace sq3 {
void d_get_spec_datab_in(std::string_view, bool, std::string_view, bool, int&, bool&, int&, bool&) {
    not_available("d_get_spec_datab_in");
}
void d_get_spec_datab_ca(std::string_view, bool, std::string_view, bool, std::string&, bool&, int&, bool&) {
    not_available("d_get_spec_datab_ca");
}
} // namespace sq3
