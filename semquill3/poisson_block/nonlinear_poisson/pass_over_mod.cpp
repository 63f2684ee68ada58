#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include "common/run_state.hpp"

namespace sq3::pass_over_mod {

array1<double> jacv;
array1<double> potv_old;
std::span<const double> phi_kpv;

void reset() {
    jacv.deallocate();
    potv_old.deallocate();
    phi_kpv = {};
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
