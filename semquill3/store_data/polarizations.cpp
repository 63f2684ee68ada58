/*
 * Defines the shared bound-charge arrays and registers their reset with run_state.
 */
#include "store_data/polarizations.hpp"

#include "common/run_state.hpp"

namespace sq3::polarizations {

array1<double> background_pyrov, background_piezov;
array2<double> interface_pyrov, interface_piezov;
array1<double> boundary_pyro1dv({2}), boundary_piezo1dv({2});

void reset() {
    background_pyrov = {};
    background_piezov = {};
    interface_pyrov = {};
    interface_piezov = {};
    // These two keep their two end elements after a reset, unlike the arrays above, which go back
    // to default-constructed.
    boundary_pyro1dv.allocate({2});
    boundary_piezo1dv.allocate({2});
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::polarizations
