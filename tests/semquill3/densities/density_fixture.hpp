// A one-dimensional row of unknowns with GaAs-like classical bands at 300 K,
// set directly on the run-wide fields the density routines read: one
// conduction band and two valence bands (heavy and light holes), no
// quantum clusters, Fermi integrals by the general algorithm at tight
// precision. Effective densities of states are computed here from the
// masses: N = 2 (2 pi m m0 k_B T / h^2)^(3/2).
#pragma once

#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace density_test {

namespace pd = sq3::physical_data;
namespace gi = sq3::gitter;

constexpr double q = 1.602176634e-19;
constexpr double k_b = 1.380649e-23;
constexpr double h_planck = 6.62607015e-34;
constexpr double m0 = 9.1093837015e-31;
constexpr double temperature = 300.0;
constexpr double kt = k_b * temperature; // J

// Effective density of states of mass m (units of m0), in m^-3.
inline double nc_of_mass(double m) {
    return 2.0 * std::pow(2.0 * std::numbers::pi * m * m0 * kt / (h_planck * h_planck), 1.5);
}

// GaAs (I. Vurgaftman, J. R. Meyer, L. R. Ram-Mohan, J. Appl. Phys. 89, 5815 (2001)):
// m_e = 0.067, gamma1 = 6.98, gamma2 = 2.06, E_g(T) = 1.519 - 0.5405e-3 T^2 / (T + 204) eV.
constexpr double m_e = 0.067;
constexpr double m_hh = 1.0 / (6.98 - 2.0 * 2.06);
constexpr double m_lh = 1.0 / (6.98 + 2.0 * 2.06);
inline double gaas_gap_ev() {
    return 1.519 - 0.5405e-3 * temperature * temperature / (temperature + 204.0);
}

class ClassicalRow : public ::testing::Test {
  protected:
    // n unknowns, conduction edge e_c and valence edge e_v (eV), both Fermi levels at e_f (eV).
    void install(int n, double e_c = 1.4225, double e_v = 0.0, double e_f = 0.7) {
        sq3::run_state::reset_all();
        sq3::mod_physical_constants::electron_charge = -q;
        sq3::module_common_masks::domain_dimension = 1;
        sq3::control_numeric::fermifunctionmode1d = "3";
        sq3::control_numeric::fermifunctionprecision1d = 1e-13;
        pd::betav = 1.0 / kt;
        pd::beta_ev_v = q / kt;
        gi::lengvecv = n;
        pd::max_cond = 1;
        pd::max_valence = 2;
        pd::num_cond_bandsv.allocate({n}, 1);
        pd::num_val_bandsv.allocate({n}, 2);
        pd::e_cm.allocate({1, n}, e_c * q);
        pd::e_vm.allocate({2, n}, e_v * q);
        pd::n_cm.allocate({1, n}, q * nc_of_mass(m_e));
        pd::n_vm.allocate({2, n});
        for (int u = 1; u <= n; ++u) {
            pd::n_vm(1, u) = q * nc_of_mass(m_hh);
            pd::n_vm(2, u) = q * nc_of_mass(m_lh);
        }
        pd::alpha_condm.allocate({1, n}, 0.0);
        pd::alpha_valm.allocate({2, n}, 0.0);
        sq3::fermi_level::fermi_nv.allocate({n}, e_f * q);
        sq3::fermi_level::fermi_pv.allocate({n}, e_f * q);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

// The quantum model of a cluster of one material: the treatment of each of
// its conduction (el) and valence (hl) bands.
inline sq3::quantum_models::quantum_reg_info one_material_model(const std::vector<std::string>& el,
                                                                const std::vector<std::string>& hl) {
    sq3::quantum_models::quantum_reg_info m;
    m.num_mat_qc = 1;
    m.num_condv.allocate({1}, static_cast<int>(el.size()));
    m.num_valv.allocate({1}, static_cast<int>(hl.size()));
    m.treat_elc.allocate({1, static_cast<int>(el.size())});
    m.treat_hlc.allocate({1, static_cast<int>(hl.size())});
    for (std::size_t b = 0; b < el.size(); ++b)
        m.treat_elc(1, static_cast<int>(b) + 1) = el[b];
    for (std::size_t b = 0; b < hl.size(); ++b)
        m.treat_hlc(1, static_cast<int>(b) + 1) = hl[b];
    return m;
}

// The states of one cluster of one carrier: a single-band equation per
// separation energy (eV).
inline sq3::quantum_solutions::sg_diff_energy sg_equations(const std::vector<double>& separation) {
    sq3::quantum_solutions::sg_diff_energy d;
    for (double e : separation) {
        d.sgv.emplace_back();
        d.sgv.back().energy_max = e;
    }
    return d;
}

// The k.p state of one cluster with its separation energy (eV).
inline sq3::quantum_solutions::kp_solution kp_state(double separation) {
    sq3::quantum_solutions::kp_solution k;
    k.e_separate = separation;
    return k;
}

// Fills the single-band store of carrier c (1 "el", 2 "hl") of cluster 1
// with one equation of one degeneracy entry (degeneracy g in the one
// material, weight scale) and one superlattice vector: state ev has the
// eigenvalue e_ev[ev-1] (eV), the real wave function psi[ev-1] over the G
// points of the cluster (per Angstrom) and the averaged in-plane mass
// m_avg[ev-1]; every state Fermi level is e_f (J); e_sep the separation
// energy (eV). The model record of the cluster gets the equation count and
// the entry's degeneracy, its other fields are left as they are.
inline void fill_sg_states(int c, const std::vector<double>& e_ev,
                           const std::vector<std::vector<double>>& psi, const std::vector<double>& m_avg,
                           double e_sep, double g = 2.0, double e_f = 0.0,
                           std::vector<double> scale = {1.0}) {
    namespace qs = sq3::quantum_solutions;
    namespace qm = sq3::quantum_models;
    const auto u = static_cast<std::size_t>(c - 1);
    const int n_ev = static_cast<int>(e_ev.size());
    const int G = static_cast<int>(psi.front().size());
    const int n_deg = static_cast<int>(scale.size());
    if (qm::def_quantum_modelsm.empty()) qm::def_quantum_modelsm.resize(1);
    auto& model = qm::def_quantum_modelsm.front();
    model.num_mat_qc = std::max(model.num_mat_qc, 1);
    model.sg_chargeV[u].num_sg = 1;
    model.sg_chargeV[u].sg.assign(1, {});
    auto& eq = model.sg_chargeV[u].sg.front();
    eq.num_deg = n_deg;
    eq.degeneracy.allocate({n_deg, model.num_mat_qc}, g);
    eq.scalev.allocate({n_deg});
    for (int d = 1; d <= n_deg; ++d)
        eq.scalev(d) = scale[static_cast<std::size_t>(d - 1)];
    eq.boundary_codes = {std::vector<std::string>(static_cast<std::size_t>(n_deg), "dir")};
    qs::sgchargev[u].qcv.assign(1, {});
    auto& s = qs::sgchargev[u].qcv.front().sgv.emplace_back();
    s.num_ev = n_ev;
    s.num_deg = n_deg;
    s.energy_max = s.energy_max_input = e_sep;
    s.eigenvaluesv.allocate({n_ev, n_deg, 1}, 0.0);
    s.psi_realm.allocate({G, n_ev, n_deg, 1}, 0.0);
    s.mass_par_averagedm.allocate({n_deg, n_ev, 1}, 0.0);
    s.k_sl_xV.allocate({1}, 0.0);
    s.k_sl_yV.allocate({1}, 0.0);
    s.k_sl_zV.allocate({1}, 0.0);
    s.k_sl_weightV.allocate({1}, 1.0);
    for (int d = 1; d <= n_deg; ++d)
        for (int ev = 1; ev <= n_ev; ++ev) {
            const auto e = static_cast<std::size_t>(ev - 1);
            s.eigenvaluesv(ev, d, 1) = e_ev[e];
            s.mass_par_averagedm(d, ev, 1) = m_avg[e];
            for (int i = 1; i <= G; ++i)
                s.psi_realm(i, ev, d, 1) = psi[e][static_cast<std::size_t>(i - 1)];
        }
    auto& f = sq3::fermi_level::fermi_sgchargev[u];
    f.qcv.assign(1, {});
    f.qcv.front().sgv.emplace_back().fermim.allocate({n_deg, n_ev, G}, e_f);
}

} // namespace density_test
