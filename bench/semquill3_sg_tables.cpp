// The one-dimensional single-band state tables of one equation: 999 states
// (the most a table can name: its labels carry three digits) on a quantum
// cluster of 5001 grid points (5000 cells of 0.1 nm), written as the density
// and the shifted density tables, and then as all four tables (with the
// complex wave functions); prints the time of each.
// Usage: bench_semquill3_sg_tables [states] [cells]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "output/control_output.hpp"
#include "profiles/sg_state_tables.hpp"

#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <vector>

// Times the table writer alone: no eigenvalue problem is solved, since the states are filled in
// from a formula. The grid and cluster globals are set first, because the mesh and the cluster
// maps are built from them and give the number of points per state. The finished solution is moved
// into the global state store, and the writer is then called twice with different output switches.
// The file sizes are read between the two calls, and the scratch directory is removed at the end
// of a successful run.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int states = argc > 1 ? std::atoi(argv[1]) : 999;
    const int cells = argc > 2 ? std::atoi(argv[2]) : 5000;
    const auto dir = bench_support::enter_scratch_dir("bench_semquill3_sg_tables", {});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_masks::mask_domain_to_xyz = {1};
        sq3::module_common_grid_conversion::grid_size = {cells};
        sq3::grid_type line;
        // Cell centres from 0.05 to 499.95 for 5000 cells, which puts the faces 0.1 apart.
        for (int p = 0; p < cells; ++p)
            line.coordinates.push_back(0.1 * p + 0.05);
        sq3::mod_grid_planes::grid_planes = {line};
        sq3::mod_grid_planes::x_min = {};
        sq3::mod_input_scaling::l0 = 1e-9;
        sq3::define_geometry::n_material_points = cells;
        sq3::define_geometry::material_gridv.assign(static_cast<std::size_t>(cells), 1);
        // All cells belong to the cluster, so it reaches both ends of the line and has one point
        // more than cells. It is static because the geometry module keeps a pointer to it.
        static std::vector<int> membership(static_cast<std::size_t>(cells), 1);
        sq3::define_geometry::quantum_halvardv = &membership;
        sq3::define_geometry::iquantumregions = 1;
        sq3::mod_qm_cluster_grid_points::cluster_active = {true};
        sq3::gitter::num_materials = 1;
        sq3::dimension::dimensionc = "1D";
        sq3::generate_mesh_module::generate_mesh();
        sq3::quantumregionsetup::build_quantum_cluster_maps();
        const int g = sq3::gitter::dim_qrv(1);

        // Well states normalised per Angstrom.
        sq3::quantum_solutions::sg_solution st;
        st.num_ev = states;
        st.num_deg = 1;
        st.energy_max = 0.5;
        st.eigenvaluesv.allocate({states, 1, 1}, 0.0);
        st.psi_realm.allocate({g, states, 1, 1}, 0.0);
        // Cells of 0.1 nm times 10 Angstrom per nm: 5000 cells give 5000 Angstrom.
        const double length = 0.1 * cells * 10.0;
        for (int n = 1; n <= states; ++n) {
            // Energies grow with the square of n, as in a well with hard walls: 0.001 for the
            // first state, 998.001 for state 999.
            st.eigenvaluesv(n, 1, 1) = 1e-3 * n * n;
            // The argument runs from 0 to n * pi, so each state vanishes at both end points, apart
            // from rounding. By default the squared sines add up to 2500 over points 1 Angstrom
            // apart, and 2500 * 2 / 5000 = 1 is the norm.
            for (int i = 1; i <= g; ++i)
                st.psi_realm(i, n, 1, 1) =
                    std::sqrt(2 / length) * std::sin(n * std::numbers::pi * (i - 1) / (g - 1));
        }
        // The writer is handed indices and labels but no state arrays, so the store has to be
        // filled before the first call. After the move st must not be read again.
        sq3::quantum_solutions::sgchargev[0].qcv.resize(1);
        sq3::quantum_solutions::sgchargev[0].qcv[0].sgv = {std::move(st)};

        // Sets the switch before the clock starts, then times one call that writes the tables of
        // states 1 to the last.
        const auto time = [&](bool complex_tables) {
            sq3::control_output::sg_complex_wavefunctions_outl = complex_tables;
            const auto t0 = clock::now();
            sq3::out_routines::multi_sg_1b_1d("el", 1, 1, 1, 1, states, 1, "cb001_qc001_sg001_deg001_dir",
                                              1.0, true, true);
            return std::chrono::duration<double>(clock::now() - t0).count();
        };
        // Has to run before the call with complex tables: the byte count below would otherwise
        // include their files too.
        const double two = time(false);
        std::uintmax_t bytes = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            bytes += e.file_size();
        const double four = time(true);
        sq3::out::set_stream(nullptr);
        std::printf("states, grid points        : %d, %d\n", states, g);
        std::printf("density and shifted tables : %.3f s (%.1f MB)\n", two, bytes / 1e6);
        std::printf("all four tables            : %.3f s\n", four);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().substr(0, 4000).c_str());
        return 1;
    }
    // Steps out of the scratch directory first, since some platforms refuse to remove the current
    // directory. A stopped run returns earlier and does not reach this removal.
    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return 0;
}
