// The classical built-in potential of a GaAs pn junction, 0 .. 2000 nm on
// 10001 nodes (0.2 nm), acceptors and donors of 1e17 cm^-3 on either half,
// fully ionised, field-free ends: the whole Poisson block (definition,
// Newton solve with the LAPACK band solver, release). Prints the Newton
// iterations, the time of the block and the time per iteration (best of
// three).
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
using bench_gaas::q;

// Builds the global state by hand, with no input file: settings first, then the grid arrays, then
// the material through fill_material. reset_all comes first so that it cannot undo the values set
// here. Axes 2 and 3 get one node and one cell each.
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
    // Every entry starts at 1, so the loop below fills column 1 only; columns 2 and 3 already hold
    // the single index of the flat axes.
    g::phys_gridm.allocate({n, 3}, 1);
    g::xmultigridv_nm.allocate({n});
    g::poissonclusterpointsv.allocate({n}, 0);
    g::coord_mult_pointsm.allocate({1, 1}, 0);
    g::punktartcv.allocate({1}, '|');
    g::lengvecv = n;
    g::num_mult_points = 0;
    for (int i = 1; i <= n; ++i) {
        // Node i touches cells i - 1 and i. The clamp covers the ends, which have one cell: node 1
        // gets cell 1 twice, node 10001 gets cell 10000 twice.
        g::adjoining_coordm(1, i, 1, 1) = std::clamp(i - 1, 1, ncells);
        g::adjoining_coordm(2, i, 1, 1) = std::clamp(i, 1, ncells);
        g::xgridv(i) = 2000e-9 * (i - 1) / ncells;
        g::xgridv_nm(i) = g::xmultigridv_nm(i) = g::xgridv(i) * 1e9;
        g::addressm(i, 1, 1) = i;
        g::phys_gridm(i, 1) = i;
    }
    // Needs its own pass, because each width reads the node to its right, which the loop above
    // sets one step later.
    for (int i = 1; i < n; ++i)
        g::h_1v(i) = g::xgridv(i + 1) - g::xgridv(i);
    // u can index xgridv directly because addressm numbers node i as i.
    bench_gaas::fill_material(n, [](int u) { return g::xgridv(u) > 1000e-9; });
}

} // namespace

int main() {
    const int ncells = 10000;
    double best = 1e30;
    int iterations = 0;
    double vbi = 0.0;
    for (int run = 0; run < 3; ++run) {
        // Rebuilt before each run and outside the timed call, so a solve does not start from the
        // previous solution.
        device(ncells);
        double seconds = 0.0;
        const std::string text = bench_gaas::timed_builtin_potential(seconds);
        best = std::min(best, seconds);
        iterations = bench_gaas::count_of(text, "Newton-1 iteration");
        // Nodes 7501 and 2501 lie at 2000 * 7500 / 10000 = 1500 nm and at 500 nm, the middle of
        // each half. Both indices assume ncells = 10000 and must change with it.
        vbi = sq3::potentials::phiv(g::addressm(7501, 1, 1)) - sq3::potentials::phiv(g::addressm(2501, 1, 1));
    }
    std::printf("%10s %12s %12s %16s %12s\n", "nodes", "iterations", "seconds", "s/iteration", "V_bi [V]");
    std::printf("%10d %12d %12.4f %16.6f %12.6f\n", ncells + 1, iterations, best,
                best / std::max(iterations, 1), vbi);
    return 0;
}
