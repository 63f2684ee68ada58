/*
 * Holds the global vectors and kept diagonals through which the Poisson solve and its callbacks
 * exchange data, along with the arrays of the three-dimensional preconditioner. A diagonal is
 * stored with copies of the vectors it was computed from and is handed out once, to a request with
 * the same vectors.
 */
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include "common/run_state.hpp"

#include <algorithm>
#include <cstring>

namespace sq3::pass_over_mod {

array1<double> jacv;
array1<double> potv_old;
std::span<const double> phi_kpv;
step_diagonal classical_step;
step_diagonal quantum_step;

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN matches an identical NaN.
// The empty test keeps memcmp away from null pointers.
bool same_bits(const std::vector<double>& kept, std::span<const double> v) {
    return kept.size() == v.size() && (v.empty() || std::memcmp(kept.data(), v.data(), v.size_bytes()) == 0);
}

} // namespace

void step_diagonal::keep(std::span<const double> phi, std::span<const double> other,
                         std::span<const double> values) {
    // assign() reuses the storage of the previous step.
    phi_.assign(phi.begin(), phi.end());
    other_.assign(other.begin(), other.end());
    values_.assign(values.begin(), values.end());
    valid_ = true;
}

bool step_diagonal::take(std::span<const double> phi, std::span<const double> other,
                         std::span<double> values) {
    if (!valid_ || values.size() != values_.size() || !same_bits(phi_, phi) || !same_bits(other_, other))
        return false;
    std::copy(values_.begin(), values_.end(), values.begin());
    // One keep serves one take; a second request returns false and has to compute the values
    // itself.
    valid_ = false;
    return true;
}

void reset() {
    jacv.deallocate();
    potv_old.deallocate();
    phi_kpv = {};
    classical_step.drop();
    quantum_step.drop();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::pass_over_mod

namespace sq3::miccg3ddv {

array1<double> dv;
array2<int> vorsubindices3d_m;
array2<double> vorsubwerte3d_m;

void reset() {
    dv.deallocate();
    vorsubindices3d_m.deallocate();
    vorsubwerte3d_m.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::miccg3ddv
