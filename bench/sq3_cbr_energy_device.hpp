// The 2D device of the CBR energy-loop benchmarks: 100 x 50 nodes (0.5 nm,
// mass 0.067) and two leads of 50 contact points with 10 modes each; the
// lowest closed-device states are the standing waves of the box (Neumann
// along x, hard walls along y), prepared with their projections onto the
// lead modes, and the energies lie between the states' levels.
#pragma once

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace bench_support::cbr_device {

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;

inline constexpr int nx = 100, ny = 50, modes = 10;
inline constexpr double pi = std::numbers::pi;

inline double psi_x(int n, int x) {
    return n == 0 ? std::sqrt(1.0 / nx) : std::sqrt(2.0 / nx) * std::cos(n * pi * (x - 0.5) / nx);
}
inline double psi_y(int m, int y) {
    return std::sqrt(2.0 / (ny + 1)) * std::sin(m * pi * y / (ny + 1));
}

inline void install(int states, int energies) {
    sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
    sq3::module_common_masks::domain_dimension = 2;
    sq3::control_numeric::cbr_arccosc = "arccos";
    const double t = 3.80998212 / 0.067 / 25.0;
    cc::calculatecbr_dos_l = true;
    cc::num_leads = 2;
    cc::dim_mat = 2 * modes;
    cc::main_qr_num = 1;
    cc::num_energy_gridpoints = energies;
    cc::num_eigenvectors_used.allocate({3}, states);
    cm::total_num_sg = 1;
    cm::devicegridpoints = nx * ny;
    cm::maxval_num_modes = modes;

    // The lowest box states by energy.
    struct level {
        double e;
        int n, m;
    };
    std::vector<level> levels;
    for (int n = 0; n < nx; ++n)
        for (int m = 1; m <= ny; ++m)
            levels.push_back(
                {2 * t * (1 - std::cos(n * pi / nx)) + 2 * t * (1 - std::cos(m * pi / (ny + 1))), n, m});
    std::partial_sort(levels.begin(), levels.begin() + states, levels.end(),
                      [](const level& a, const level& b) { return a.e < b.e; });
    cm::main_eigenvaluesm.allocate({states, 1});
    cm::main_eigenvectorsm.allocate({nx * ny, states, 1});
    for (int s = 1; s <= states; ++s) {
        const auto& l = levels[static_cast<std::size_t>(s - 1)];
        cm::main_eigenvaluesm(s, 1) = l.e;
        for (int y = 1; y <= ny; ++y)
            for (int x = 1; x <= nx; ++x)
                cm::main_eigenvectorsm(x + nx * (y - 1), s, 1) = psi_x(l.n, x) * psi_y(l.m, y);
    }
    cm::cbr_leadv.assign(2, {});
    for (int lead = 1; lead <= 2; ++lead) {
        auto& l = cm::lead(lead);
        const int x = lead == 1 ? 1 : nx;
        l.num_contact_points = ny;
        l.contact_spacing = 5e-10;
        l.num_modes_used.allocate({3}, modes);
        l.effective_massv.allocate({1}, 0.067);
        l.mode_energiesm.allocate({modes, 1});
        l.projectionsm.allocate({modes, states, 1});
        for (int k = 1; k <= modes; ++k) {
            l.mode_energiesm(k, 1) = 2 * t * (1 - std::cos(k * pi / (ny + 1)));
            for (int s = 1; s <= states; ++s) {
                double sum = 0;
                for (int y = 1; y <= ny; ++y)
                    sum += psi_y(k, y) * cm::main_eigenvectorsm(x + nx * (y - 1), s, 1);
                l.projectionsm(k, s, 1) = sum;
            }
        }
        l.lead_ldosm.allocate({nx * ny, energies, 1});
        l.lead_integrated_ldosm.allocate({1, energies});
    }
    cm::transmissionm.allocate({1, 2, 2, energies});
    sq3::allocate_cbr_mod::set_identitymatrixm(cc::dim_mat);
    // Energies between the states' levels: shifted off any eigenvalue by a third of a step.
    const double lo = 0.005, hi = 0.3;
    sq3::allocate_cbr_mod::allocateenergygridcbr(energies, lo + (hi - lo) / (3.0 * energies), hi);
    sq3::gitter::qcv.allocate({1});
    sq3::gitter::qcv(1).norm_sgv.allocate({nx * ny}, 0.25e-18);
    sq3::allocate_cbr_mod::allocatepsih0_v(states, cc::dim_mat);
    sq3::mod_cbr_routine::projecteigenvectors_to_reduced(1, cm::psih0_v);
}

} // namespace bench_support::cbr_device
