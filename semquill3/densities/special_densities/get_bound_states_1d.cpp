#include "densities/special_densities/get_bound_states_1d.hpp"

namespace sq3::get_bound_states_1d {

void get_em_all() {}

} // namespace sq3::get_bound_states_1d
