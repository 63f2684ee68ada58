// The classical built-in potential of the GaAs pn junction (acceptors and
// donors of 1e17 cm^-3 on either half of 0 .. 2000 nm, fully ionised) extruded
// across the device: 2D 800 x 200 nodes over 2 um x 0.5 um and 3D 100 x 100 x
// 100 nodes over 2 um x 0.5 um x 0.5 um, field-free on every side. The whole
// Poisson block (definition, Newton solve, release) with the linear solvers
// "PCG_Drem" and "cg" of the Newton step. Prints the Newton iterations, the
// iterations of the linear solves (where the solver reports them), the
// time of the block, the time per iteration and V_bi (the potential between
// x = 1500 nm and x = 500 nm, 1.2815 V from the 1D solution).
// Usage: bench_semquill3_poisson23_junction [2D nodes x] [2D nodes y] [3D nodes per axis]
#include "gaas_junction_material.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "poisson_block/nonlinear_poisson/mod_non_linear_poisson.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace g = sq3::gitter;
namespace pd = sq3::physical_data;
using bench_gaas::q;
namespace cn = sq3::control_numeric;

constexpr double length_x = 2000e-9, length_yz = 500e-9;

// nodes: nodes per simulated axis (2 or 3 of them).
void device(const std::vector<int>& nodes) {
    sq3::run_state::reset_all();
    namespace mk = sq3::module_common_masks;
    const int dim = static_cast<int>(nodes.size());
    mk::domain_dimension = dim;
    mk::mask_domain_to_xyz.clear();
    for (int d = 1; d <= dim; ++d)
        mk::mask_domain_to_xyz.push_back(d);
    sq3::mod_physical_constants::electron_charge = -q;
    sq3::mod_physical_constants::vacuum_permeability = 8.8541878128e-12;
    sq3::mod_input_scaling::phi0 = 1.0;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::mod_input_scaling::n3d0 = 1.0;
    sq3::dimension::dimensionc = dim == 2 ? "2D" : "3D";
    cn::poissonboundcond_x_c = cn::poissonboundcond_y_c = cn::poissonboundcond_z_c = "neu";
    g::n_1 = nodes[0];
    g::n_2 = nodes[1];
    g::n_3 = dim == 3 ? nodes[2] : 1;
    g::n_1_matgrid = g::n_1 - 1;
    g::n_2_matgrid = g::n_2 - 1;
    g::n_3_matgrid = dim == 3 ? g::n_3 - 1 : 1;
    const int cells = g::n_1_matgrid * g::n_2_matgrid * g::n_3_matgrid;
    sq3::define_geometry::n_material_points = cells;
    sq3::module_common_grid_conversion::grid_size = {g::n_1_matgrid, g::n_2_matgrid, g::n_3_matgrid};
    // The octants of every node name their cells, clamped at the ends.
    const int noct = 1 << dim;
    g::adjoining_coordm.allocate({noct, g::n_1, g::n_2, g::n_3}, 0);
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                for (int o = 1; o <= noct; ++o) {
                    const int b = o - 1;
                    const int cx = std::clamp(i - 1 + (b & 1), 1, g::n_1_matgrid);
                    const int cy = std::clamp(j - 1 + ((b >> 1) & 1), 1, g::n_2_matgrid);
                    const int cz = std::clamp(k - 1 + ((b >> 2) & 1), 1, g::n_3_matgrid);
                    g::adjoining_coordm(o, i, j, k) =
                        cx + (cy - 1) * g::n_1_matgrid + (cz - 1) * g::n_1_matgrid * g::n_2_matgrid;
                }
    g::h_1v.allocate({g::n_1_matgrid}, length_x / g::n_1_matgrid);
    g::h_2v.allocate({g::n_2_matgrid}, length_yz / g::n_2_matgrid);
    g::h_3v.allocate({g::n_3_matgrid}, dim == 3 ? length_yz / g::n_3_matgrid : 1.0);
    g::xgridv.allocate({g::n_1});
    g::xgridv_nm.allocate({g::n_1});
    for (int i = 1; i <= g::n_1; ++i) {
        g::xgridv(i) = length_x * (i - 1) / g::n_1_matgrid;
        g::xgridv_nm(i) = g::xgridv(i) * 1e9;
    }
    const int n = g::n_1 * g::n_2 * g::n_3;
    g::addressm.allocate({g::n_1, g::n_2, g::n_3}, 0);
    g::pointinfom.allocate({g::n_1, g::n_2, g::n_3}, 0);
    g::phys_gridm.allocate({n, 3}, 1);
    int a = 0;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                g::addressm(i, j, k) = ++a;
                g::phys_gridm(a, 1) = i;
                g::phys_gridm(a, 2) = j;
                g::phys_gridm(a, 3) = k;
            }
    g::lengvecv = n;
    g::num_mult_points = 0;
    g::punktartcv.allocate({1}, ' ');
    g::coord_mult_pointsm.allocate({1, 3}, 0);
    g::poissonclusterpointsv.allocate({n}, 0);
    g::poissonclusterpointsl = false;
    bench_gaas::fill_material(n, [](int u) { return g::xgridv(g::phys_gridm(u, 1)) > 0.5 * length_x; });
}

// The iterations of every preconditioned CG solve, added up ("-" for the
// solver that prints none).
std::string linear_iterations(const std::string& text) {
    const std::string key = " cscg_R: iter,nstep,tol: ";
    long total = 0;
    bool any = false;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        total += std::atol(text.substr(at + key.size(), 8).c_str());
        any = true;
    }
    return any ? std::to_string(total) : "-";
}

// The node of axis 1 nearest to x (m).
int node_at(double x) {
    return 1 + static_cast<int>(std::lround(x / length_x * g::n_1_matgrid));
}

void run(const std::vector<int>& nodes, const char* solver, double limit) {
    device(nodes);
    const int dim = static_cast<int>(nodes.size());
    (dim == 2 ? cn::nonlinpoissoncglineqsolv2d : cn::nonlinpoissoncglineqsolv3d) = solver;
    double seconds = 0.0;
    const std::string text = bench_gaas::timed_builtin_potential(seconds);
    const int iterations = bench_gaas::count_of(text, "Newton-1 iteration");
    const int setups = bench_gaas::count_of(text, "ILU_r preconditioner: path,maxfil");
    const int jm = (g::n_2 + 1) / 2, km = (g::n_3 + 1) / 2;
    const double vbi = sq3::potentials::phiv(g::addressm(node_at(1500e-9), jm, km)) -
                       sq3::potentials::phiv(g::addressm(node_at(500e-9), jm, km));
    std::string shape = std::to_string(nodes[0]);
    for (std::size_t d = 1; d < nodes.size(); ++d)
        shape += " x " + std::to_string(nodes[d]);
    std::printf("%dD %-17s %-9s %10d %10s %10.3f %14.4f %12.6f %8d %12d   (limit %.0f s)\n", dim,
                shape.c_str(), solver, iterations, linear_iterations(text).c_str(), seconds,
                seconds / std::max(iterations, 1), vbi, setups,
                sq3::mod_non_linear_poisson::unconverged_solves, limit);
}

} // namespace

int main(int argc, char** argv) {
    const int nx = argc > 1 ? std::atoi(argv[1]) : 800;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 200;
    const int n3 = argc > 3 ? std::atoi(argv[3]) : 100;
    std::printf("%-20s %-9s %10s %10s %10s %14s %12s %8s %12s\n", "device (nodes)", "solver", "Newton it.",
                "linear it.", "seconds", "s/iteration", "V_bi [V]", "set-ups", "unconverged");
    for (const char* solver : {"PCG_Drem", "cg"})
        run({nx, ny}, solver, 10.0);
    for (const char* solver : {"PCG_Drem", "cg"})
        run({n3, n3, n3}, solver, 120.0);
    return 0;
}
