// A one-dimensional row of unknowns with GaAs-like classical bands at 300 K,
// set directly on the run-wide fields the density routines read: one
// conduction band and two valence bands (heavy and light holes), no
// quantum clusters, Fermi integrals by the general algorithm at tight
// precision. Effective densities of states are computed here from the
// masses: N = 2 (2 pi m m0 k_B T / h^2)^(3/2).
#pragma once

#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

} // namespace density_test
