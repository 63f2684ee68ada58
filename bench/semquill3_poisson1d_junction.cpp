// The classical built-in potential of a GaAs pn junction, 0 .. 2000 nm on
// 10001 nodes (0.2 nm), acceptors and donors of 1e17 cm^-3 on either half,
// fully ionised, field-free ends: the whole Poisson block (definition,
// Newton solve with the LAPACK band solver, release). Prints the Newton
// iterations, the time of the block and the time per iteration (best of
// three).
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace g = sq3::gitter;
namespace pd = sq3::physical_data;

constexpr double q = 1.602176634e-19;
constexpr double k_b = 1.380649e-23;
constexpr double h_planck = 6.62607015e-34;
constexpr double m0 = 9.1093837015e-31;
constexpr double t = 300.0;

double dos(double m) {
    return 2.0 * std::pow(2.0 * std::numbers::pi * m * m0 * k_b * t / (h_planck * h_planck), 1.5);
}

std::vector<double> conc;
std::vector<int> imp;

void device(int ncells) {
    sq3::run_state::reset_all();
    namespace mk = sq3::module_common_masks;
    mk::domain_dimension = 1;
    mk::mask_domain_to_xyz = {1};
    sq3::mod_physical_constants::electron_charge = -q;
    sq3::mod_physical_constants::vacuum_permeability = 8.8541878128e-12;
    sq3::mod_input_scaling::phi0 = 1.0;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::mod_input_scaling::n3d0 = 1.0;
    sq3::dimension::dimensionc = "1D";
    sq3::control_numeric::poissonboundcond_x_c = "neu";
    const int n = ncells + 1;
    g::n_1 = n;
    g::n_2 = g::n_3 = 1;
    g::n_1_matgrid = ncells;
    g::n_2_matgrid = g::n_3_matgrid = 1;
    sq3::define_geometry::n_material_points = ncells;
    g::adjoining_coordm.allocate({2, n, 1, 1}, 0);
    g::h_1v.allocate({ncells});
    g::xgridv.allocate({n});
    g::xgridv_nm.allocate({n});
    g::addressm.allocate({n, 1, 1});
    g::pointinfom.allocate({n, 1, 1}, 0);
    g::phys_gridm.allocate({n, 3}, 1);
    g::xmultigridv_nm.allocate({n});
    g::poissonclusterpointsv.allocate({n}, 0);
    g::coord_mult_pointsm.allocate({1, 1}, 0);
    g::punktartcv.allocate({1}, '|');
    g::lengvecv = n;
    g::num_mult_points = 0;
    for (int i = 1; i <= n; ++i) {
        g::adjoining_coordm(1, i, 1, 1) = std::clamp(i - 1, 1, ncells);
        g::adjoining_coordm(2, i, 1, 1) = std::clamp(i, 1, ncells);
        g::xgridv(i) = 2000e-9 * (i - 1) / ncells;
        g::xgridv_nm(i) = g::xmultigridv_nm(i) = g::xgridv(i) * 1e9;
        g::addressm(i, 1, 1) = i;
        g::phys_gridm(i, 1) = i;
    }
    for (int i = 1; i < n; ++i)
        g::h_1v(i) = g::xgridv(i + 1) - g::xgridv(i);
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
    namespace dop = sq3::doping;
    dop::num_levelsv.allocate({2}, 1);
    dop::e_v.allocate({2, 1}, -1.0 * q);
    dop::g_v.allocate({2, 1}, 2.0);
    dop::dopingv.allocate({n});
    conc.assign(static_cast<std::size_t>(n), 1e23);
    imp.resize(static_cast<std::size_t>(n));
    for (int u = 1; u <= n; ++u) {
        pd::n_vm(1, u) = q * dos(1.0 / (6.98 - 2.0 * 2.06));
        pd::n_vm(2, u) = q * dos(1.0 / (6.98 + 2.0 * 2.06));
        auto& rec = dop::dopingv(u);
        const auto k = static_cast<std::size_t>(u - 1);
        const std::span<double> c(&conc[k], 1);
        const bool donor = g::xgridv(u) > 1000e-9;
        imp[k] = donor ? 1 : 2;
        const std::span<int> number(&imp[k], 1);
        if (donor) {
            rec.num_donors = 1;
            rec.donor_concv = c;
            rec.donor_impnumv = number;
        } else {
            rec.num_acceptors = 1;
            rec.acceptor_concv = c;
            rec.acceptor_impnumv = number;
        }
    }
    sq3::potentials::phiv.allocate({n}, 0.0);
    sq3::potentials::builtinpotentialv.allocate({n}, 0.0);
    sq3::potentials::builtinpotential_clv.allocate({n}, 0.0);
}

} // namespace

int main() {
    const int ncells = 10000;
    double best = 1e30;
    int iterations = 0;
    double vbi = 0.0;
    for (int run = 0; run < 3; ++run) {
        device(ncells);
        sq3::system_specific_module::debuglevel = 1; // the Newton solver lists its iterations
        std::string text;
        const auto start = std::chrono::steady_clock::now();
        {
            sq3::out::capture cap;
            sq3::mod_poisson_block::calcbuiltinpotential("cl");
            text = cap.str();
        }
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        iterations = 0;
        for (auto at = text.find("Newton-1 iteration"); at != std::string::npos;
             at = text.find("Newton-1 iteration", at + 1))
            ++iterations;
        vbi = sq3::potentials::phiv(g::addressm(7501, 1, 1)) - sq3::potentials::phiv(g::addressm(2501, 1, 1));
    }
    std::printf("%10s %12s %12s %16s %12s\n", "nodes", "iterations", "seconds", "s/iteration", "V_bi [V]");
    std::printf("%10d %12d %12.4f %16.6f %12.6f\n", ncells + 1, iterations, best,
                best / std::max(iterations, 1), vbi);
    return 0;
}
