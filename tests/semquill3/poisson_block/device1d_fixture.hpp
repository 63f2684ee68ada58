// A one-dimensional device set directly on the run-wide fields that the
// Poisson problem reads: nodes at given positions (m), one relative
// permittivity per cell, interface multiple points where the permittivity
// changes, GaAs-like classical bands and fully ionised dopants per cell, and
// contacts on region clusters of cells. Lengths are in m (internal length
// unit 1e-9 m per nm), densities in C/m^3.
#pragma once

#include "poisson_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "numerical_library/timetest.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_scale_poisson.hpp"
#include "poisson_block/setup_poisson/mod_set_dirichlet_poisson.hpp"
#include "poisson_block/setup_poisson/poisson_setup1d.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace poisson_test {

namespace pd = sq3::physical_data;
namespace pot = sq3::potentials;

constexpr double q = 1.602176634e-19;
constexpr double k_b = 1.380649e-23;
constexpr double h_planck = 6.62607015e-34;
constexpr double m0 = 9.1093837015e-31;
constexpr double eps0 = 8.8541878128e-12;

// Effective density of states (m^-3) of mass m (units of m0) at temperature t.
inline double dos(double m, double t) {
    return 2.0 * std::pow(2.0 * std::numbers::pi * m * m0 * k_b * t / (h_planck * h_planck), 1.5);
}

// GaAs (I. Vurgaftman, J. R. Meyer, L. R. Ram-Mohan, J. Appl. Phys. 89, 5815
// (2001)): m_e 0.067, gamma1 6.98, gamma2 2.06, eps_r 12.9, Varshni gap.
constexpr double m_e = 0.067;
constexpr double m_hh = 1.0 / (6.98 - 2.0 * 2.06);
constexpr double m_lh = 1.0 / (6.98 + 2.0 * 2.06);
inline double gaas_gap(double t) {
    return 1.519 - 0.5405e-3 * t * t / (t + 204.0);
}

struct cell_data {
    double eps_r = 12.9;
    double donors = 0.0, acceptors = 0.0; // m^-3
};

class Device1D : public PoissonTest {
  protected:
    double temperature = 300.0;
    std::vector<double> x;        // node positions (m)
    std::vector<cell_data> cells; // one per cell between nodes
    bool bands = true;            // classical bands (else no carriers at all)
    // Dopant storage viewed by the dopant records.
    std::vector<std::vector<double>> don_conc, acc_conc;
    std::vector<std::vector<int>> don_imp, acc_imp;

    static std::vector<double> uniform(double length, int ncells) {
        std::vector<double> v(static_cast<std::size_t>(ncells) + 1);
        for (int i = 0; i <= ncells; ++i)
            v[static_cast<std::size_t>(i)] = length * i / ncells;
        return v;
    }

    // Builds grid, addresses, material data and doping from x and cells.
    void build() {
        namespace mk = sq3::module_common_masks;
        const int ncells = static_cast<int>(cells.size());
        box(1, ncells);
        sq3::define_geometry::n_material_points = ncells;
        sq3::mod_physical_constants::vacuum_permeability = eps0;
        sq3::mod_input_scaling::l0 = 1e-9;
        sq3::mod_input_scaling::n3d0 = 1.0;
        sq3::dimension::dimensionc = "1D";
        (void)mk::domain_dimension;
        const int n = g::n_1;
        g::h_1v.allocate({n - 1});
        g::xgridv.allocate({n});
        g::xgridv_nm.allocate({n});
        for (int i = 1; i <= n; ++i) {
            g::xgridv(i) = x[static_cast<std::size_t>(i - 1)];
            g::xgridv_nm(i) = g::xgridv(i) * 1e9;
        }
        for (int t = 1; t < n; ++t)
            g::h_1v(t) = g::xgridv(t + 1) - g::xgridv(t);
        // A node between cells of different permittivity is a multiple point.
        g::addressm.allocate({n, 1, 1}, 0);
        g::pointinfom.allocate({n, 1, 1}, 0);
        std::vector<int> mp_nodes;
        int adr = 0;
        for (int i = 1; i <= n; ++i) {
            g::addressm(i, 1, 1) = ++adr;
            if (i > 1 && i < n &&
                cells[static_cast<std::size_t>(i - 2)].eps_r !=
                    cells[static_cast<std::size_t>(i - 1)].eps_r) {
                mp_nodes.push_back(i);
                g::pointinfom(i, 1, 1) = static_cast<int>(mp_nodes.size());
                ++adr;
            }
        }
        g::lengvecv = adr;
        g::num_mult_points = static_cast<int>(mp_nodes.size());
        g::coord_mult_pointsm.allocate({std::max(1, g::num_mult_points), 1}, 0);
        g::punktartcv.allocate({std::max(1, g::num_mult_points)}, '|');
        for (int m = 1; m <= g::num_mult_points; ++m)
            g::coord_mult_pointsm(m, 1) = mp_nodes[static_cast<std::size_t>(m - 1)];
        g::phys_gridm.allocate({adr, 3}, 1);
        g::xmultigridv_nm.allocate({adr});
        g::poissonclusterpointsv.allocate({adr}, 0);
        g::poissonclusterpointsl = false;
        // Cell of every address: the left cell of a node's first copy, the
        // right cell of a second copy.
        std::vector<int> cell_of(static_cast<std::size_t>(adr) + 1);
        for (int i = 1; i <= n; ++i) {
            const int a = g::addressm(i, 1, 1);
            g::phys_gridm(a, 1) = i;
            g::xmultigridv_nm(a) = g::xgridv_nm(i);
            const int right = std::min(i, ncells);
            const int left = std::max(i - 1, 1);
            if (g::pointinfom(i, 1, 1) != 0) {
                g::phys_gridm(a + 1, 1) = i;
                g::xmultigridv_nm(a) -= 0.001;
                g::xmultigridv_nm(a + 1) = g::xgridv_nm(i) + 0.001;
                cell_of[static_cast<std::size_t>(a)] = left;
                cell_of[static_cast<std::size_t>(a) + 1] = right;
            } else {
                cell_of[static_cast<std::size_t>(a)] = i == 1 ? 1 : left;
            }
        }
        // Material data per address: the permittivity of its cell (an ordinary
        // node between two equal cells).
        pd::epsilonv.allocate({adr});
        const double kt = k_b * temperature;
        pd::temperaturev = temperature;
        pd::kbt = kt;
        pd::betav = 1.0 / kt;
        pd::beta_ev_v = q / kt;
        sq3::control_numeric::fermifunctionmode1d = "3";
        sq3::control_numeric::fermifunctionprecision1d = 1e-13;
        pd::max_cond = 1;
        pd::max_valence = 2;
        pd::num_cond_bandsv.allocate({adr}, bands ? 1 : 0);
        pd::num_val_bandsv.allocate({adr}, bands ? 2 : 0);
        pd::e_cm.allocate({1, adr}, gaas_gap(temperature) * q);
        pd::e_vm.allocate({2, adr}, 0.0);
        pd::n_cm.allocate({1, adr}, q * dos(m_e, temperature));
        pd::n_vm.allocate({2, adr});
        pd::alpha_condm.allocate({1, adr}, 0.0);
        pd::alpha_valm.allocate({2, adr}, 0.0);
        sq3::fermi_level::fermi_nv.allocate({adr}, 0.0);
        sq3::fermi_level::fermi_pv.allocate({adr}, 0.0);
        namespace dop = sq3::doping;
        // Impurity 1 a donor, 2 an acceptor, both with a level 1 eV inside
        // their band: fully ionised.
        dop::num_levelsv.allocate({2}, 1);
        dop::e_v.allocate({2, 1}, -1.0 * q);
        dop::g_v.allocate({2, 1}, 2.0);
        dop::g_v(2, 1) = 4.0;
        dop::dopingv.allocate({adr});
        don_conc.assign(static_cast<std::size_t>(adr) + 1, {});
        acc_conc.assign(static_cast<std::size_t>(adr) + 1, {});
        don_imp.assign(static_cast<std::size_t>(adr) + 1, {});
        acc_imp.assign(static_cast<std::size_t>(adr) + 1, {});
        for (int a = 1; a <= adr; ++a) {
            const int i = g::phys_gridm(a, 1);
            const bool ordinary = g::pointinfom(i, 1, 1) == 0;
            const auto& c = cells[static_cast<std::size_t>(cell_of[static_cast<std::size_t>(a)] - 1)];
            pd::epsilonv(a) = c.eps_r;
            pd::n_vm(1, a) = q * dos(m_hh, temperature);
            pd::n_vm(2, a) = q * dos(m_lh, temperature);
            // An ordinary node between two cells takes their mean doping.
            double nd = c.donors, na = c.acceptors;
            if (ordinary && i > 1 && i < g::n_1) {
                const auto& l = cells[static_cast<std::size_t>(i - 2)];
                const auto& r = cells[static_cast<std::size_t>(i - 1)];
                nd = 0.5 * (l.donors + r.donors);
                na = 0.5 * (l.acceptors + r.acceptors);
            }
            auto& rec = dop::dopingv(a);
            const auto ua = static_cast<std::size_t>(a);
            if (nd > 0.0) {
                don_conc[ua] = {nd};
                don_imp[ua] = {1};
                rec.num_donors = 1;
                rec.donor_concv = don_conc[ua];
                rec.donor_impnumv = don_imp[ua];
            }
            if (na > 0.0) {
                acc_conc[ua] = {na};
                acc_imp[ua] = {2};
                rec.num_acceptors = 1;
                rec.acceptor_concv = acc_conc[ua];
                rec.acceptor_impnumv = acc_imp[ua];
            }
        }
        pot::phiv.allocate({adr}, 0.0);
        pot::builtinpotentialv.allocate({adr}, 0.0);
        pot::builtinpotential_clv.allocate({adr}, 0.0);
    }

    // The nodes whose positions are closest to p (m).
    int node_at(double p) const {
        int best = 1;
        for (int i = 1; i <= g::n_1; ++i)
            if (std::abs(g::xgridv(i) - p) < std::abs(g::xgridv(best) - p)) best = i;
        return best;
    }

    // Assembles the present problem: clusters, matrix, fixed values, scaling.
    static test_support::captured define() {
        return test_support::run_captured([] { sq3::mod_poisson_block::definepoissonproblem(false); });
    }
};

} // namespace poisson_test
