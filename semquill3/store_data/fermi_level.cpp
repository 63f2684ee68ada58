#include "store_data/fermi_level.hpp"

#include "common/run_state.hpp"

namespace sq3::fermi_level {

array1<double> fermi_nv, fermi_pv;

void reset() {
    fermi_nv = {};
    fermi_pv = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::fermi_level
