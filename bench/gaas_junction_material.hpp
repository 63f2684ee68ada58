// GaAs material data of the pn-junction benchmarks at 300 K: permittivity,
// Gamma conduction band and heavy/light-hole valence bands with their
// effective densities of states, and fully ionised acceptors and donors of
// 1e17 cm^-3 on either side of the junction. One acceptor and one donor
// record serve every unknown of their side, so the set-up allocates nothing
// per unknown beyond the stores themselves.
#pragma once

#include "common/output.hpp"
#include "common/system_specific_module.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace bench_gaas {

constexpr double q = 1.602176634e-19;
constexpr double k_b = 1.380649e-23;
constexpr double h_planck = 6.62607015e-34;
constexpr double m0 = 9.1093837015e-31;
constexpr double t = 300.0;

inline double dos(double m) {
    return 2.0 * std::pow(2.0 * std::numbers::pi * m * m0 * k_b * t / (h_planck * h_planck), 1.5);
}

inline std::vector<double> donor_conc = {1e23}, acceptor_conc = {1e23};
inline std::vector<int> donor_imp = {1}, acceptor_imp = {2};

// Fills the material, Fermi-level, dopant and potential stores for n
// unknowns; on_donor_side(u) tells whether unknown u lies on the donor side.
template <class DonorSide> void fill_material(int n, DonorSide on_donor_side) {
    namespace pd = sq3::physical_data;
    namespace dop = sq3::doping;
    pd::epsilonv.allocate({n}, 12.9);
    pd::temperaturev = t;
    pd::kbt = k_b * t;
    pd::betav = 1.0 / (k_b * t);
    pd::beta_ev_v = q / (k_b * t);
    pd::max_cond = 1;
    pd::max_valence = 2;
    pd::num_cond_bandsv.allocate({n}, 1);
    pd::num_val_bandsv.allocate({n}, 2);
    pd::e_cm.allocate({1, n}, (1.519 - 0.5405e-3 * t * t / (t + 204.0)) * q);
    pd::e_vm.allocate({2, n}, 0.0);
    pd::n_cm.allocate({1, n}, q * dos(0.067));
    pd::n_vm.allocate({2, n});
    pd::alpha_condm.allocate({1, n}, 0.0);
    pd::alpha_valm.allocate({2, n}, 0.0);
    sq3::fermi_level::fermi_nv.allocate({n}, 0.0);
    sq3::fermi_level::fermi_pv.allocate({n}, 0.0);
    dop::num_levelsv.allocate({2}, 1);
    dop::e_v.allocate({2, 1}, -1.0 * q);
    dop::g_v.allocate({2, 1}, 2.0);
    dop::dopingv.allocate({n});
    for (int u = 1; u <= n; ++u) {
        pd::n_vm(1, u) = q * dos(1.0 / (6.98 - 2.0 * 2.06));
        pd::n_vm(2, u) = q * dos(1.0 / (6.98 + 2.0 * 2.06));
        auto& rec = dop::dopingv(u);
        if (on_donor_side(u)) {
            rec.num_donors = 1;
            rec.donor_concv = donor_conc;
            rec.donor_impnumv = donor_imp;
        } else {
            rec.num_acceptors = 1;
            rec.acceptor_concv = acceptor_conc;
            rec.acceptor_impnumv = acceptor_imp;
        }
    }
    sq3::potentials::phiv.allocate({n}, 0.0);
    sq3::potentials::builtinpotentialv.allocate({n}, 0.0);
    sq3::potentials::builtinpotential_clv.allocate({n}, 0.0);
}

// How often key stands in text.
inline int count_of(const std::string& text, const std::string& key) {
    int c = 0;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        ++c;
    return c;
}

// The classical built-in potential of the device set up, timed; returns what
// it printed, the Newton solver's iteration lines included.
inline std::string timed_builtin_potential(double& seconds) {
    sq3::system_specific_module::debuglevel = 1; // the Newton solver lists its iterations
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    {
        sq3::out::capture cap;
        sq3::mod_poisson_block::calcbuiltinpotential("cl");
        text = cap.str();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return text;
}

} // namespace bench_gaas
