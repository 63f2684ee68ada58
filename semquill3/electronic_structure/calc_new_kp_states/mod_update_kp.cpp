#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"

#include "common/stop.hpp"

namespace sq3::mod_update_kp {

void update_kp(int, std::span<const double>, std::string_view) {
    not_available("update_kp");
}

} // namespace sq3::mod_update_kp
