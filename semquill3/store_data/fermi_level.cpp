/*
 * Holds the run-wide quasi-Fermi level storage and hands reset to run_state, so the state can be
 * returned to empty arrays and a zero equilibrium level.
 */
#include "store_data/fermi_level.hpp"

#include "common/run_state.hpp"

namespace sq3::fermi_level {

array1<double> fermi_nv, fermi_pv;
std::array<sg_fermi_charge, 2> fermi_sgchargev;
std::array<kp_fermi_charge, 2> fermi_kpchargev;
double fermi_equilibrium = 0.0;

void reset() {
    fermi_nv = {};
    fermi_pv = {};
    // The two carrier slots are fixed, so clearing drops the per-cluster entries inside each.
    for (auto& f : fermi_sgchargev)
        f.qcv.clear();
    for (auto& f : fermi_kpchargev)
        f.qcv.clear();
    fermi_equilibrium = 0.0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::fermi_level
