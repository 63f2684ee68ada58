/*
 * Owns the store kp_parametersv, which a registered reset releases, and hands out single sets as
 * views into a cluster's flat value array, with the cluster's length as stride.
 */
#include "electronic_structure/setup_and_storage_of_data/kp_parameters.hpp"

#include "common/run_state.hpp"

namespace sq3::kp_parameters {

array1<kp_cluster_parameters> kp_parametersv;

int kind_length(std::string_view kind_kpc) {
    if (kind_kpc == "6x6_zb") return 7;
    if (kind_kpc == "8x8_zb") return 10;
    if (kind_kpc == "6x6_wz") return 15;
    if (kind_kpc == "8x8_wz") return 21;
    return 0;
}

std::span<double> kp_cluster_parameters::set(int n) {
    bounds::check("kp_cluster_parameters::set", 0, n, number_of_sets);
    const auto len = static_cast<std::size_t>(length);
    // Sets lie back to back: with length 10, set 2 covers values[10] to values[19]. The view is
    // valid only until values is reallocated.
    return std::span<double>(values).subspan(static_cast<std::size_t>(n - 1) * len, len);
}

std::span<const double> kp_cluster_parameters::set(int n) const {
    bounds::check("kp_cluster_parameters::set", 0, n, number_of_sets);
    const auto len = static_cast<std::size_t>(length);
    return std::span<const double>(values).subspan(static_cast<std::size_t>(n - 1) * len, len);
}

void reset() {
    kp_parametersv.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::kp_parameters
