// Writing the classical profiles of a three-dimensional device of n^3 cells
// (default n = 99, 10^6 grid nodes): quasi-Fermi levels and band edges, the
// electric field and the material grid, each timed once.
// Usage: bench_semquill3_profiles [n] [directory]
#include "common/output.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/control_output.hpp"
#include "output/profile_output.hpp"
#include "profiles/band_edges.hpp"
#include "profiles/electric_field.hpp"
#include "sq3_cube_device.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"
#include "unique_scratch_dir.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

// Installs a cube and its mesh, fills the potential, band edges and Fermi levels with made-up
// values instead of solving for them, then times three writers on that shared global state. The
// mesh has to exist before any field is allocated, since it gives the number of unknowns u that
// sizes them.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 99;
    const std::filesystem::path dir =
        argc > 2 ? std::filesystem::path(argv[2]) : bench_support::unique_scratch_dir("bench_profiles");
    std::filesystem::create_directories(dir);
    const std::string d = dir.string() + "/";

    bench_support::install_cube(n);
    {
        sq3::out::capture cap;
        sq3::generate_mesh_module::generate_mesh();
    }
    namespace gi = sq3::gitter;
    const int u = gi::lengvecv;
    const double q = 1.602176634e-19;
    sq3::mod_physical_constants::electron_charge = -q;
    namespace mi = sq3::module_type_material_info;
    mi::material_info.assign(2, {});
    for (auto& m : mi::material_info)
        m.material_model_number = 1;
    sq3::module_cluster_to_material::cluster_to_material = {1, 2};
    // The cast widens n before the product, so n * n * n is not computed in int. Every cell
    // belongs to cluster 1, which the line above maps to material 1.
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(static_cast<std::size_t>(n) * n * n, 1);
    sq3::potentials::phiv.allocate({u});
    // A ramp over the unknowns, 0.001 at a = 1000, so the potential is not constant when the
    // electric field is written.
    for (int a = 1; a <= u; ++a)
        sq3::potentials::phiv(a) = 1e-6 * a;
    gi::poissonclusterpointsv.allocate({u}, 0);
    // Energies are in joules: a conduction edge at 1.5 eV, a valence edge at 0 and both Fermi
    // levels at 0.7 eV, inside the gap.
    sq3::physical_data::e_cm.allocate({1, u}, 1.5 * q);
    sq3::physical_data::e_vm.allocate({1, u}, 0.0);
    sq3::fermi_level::fermi_nv.allocate({u}, 0.7 * q);
    sq3::fermi_level::fermi_pv.allocate({u}, 0.7 * q);
    namespace co = sq3::control_output;
    co::output_format3d_c = "AVS_binary_double";
    co::fermi_levels_out_l = true;
    // Band 1 is the only row allocated in e_cm and e_vm above, so a further number here needs a
    // further row there.
    co::band_struc_cb_numbers_out = std::vector<int>{1};
    co::band_struc_vb_numbers_out = std::vector<int>{1};

    const auto timed = [&](const char* what, auto&& f) {
        // The inner block ends the capture before the result is written, so the messages of f are
        // held back but the timing line is not. The time includes closing the capture.
        const auto t0 = clock::now();
        {
            sq3::out::capture cap;
            f();
        }
        const double s = std::chrono::duration<double>(clock::now() - t0).count();
        sq3::out::write("(1x,A,A,F9.4,A)", {what, ": ", s, " s"});
    };
    sq3::out::print({"grid nodes", gi::n_1 * gi::n_2 * gi::n_3, "unknowns", u, "in ", d});
    timed("Fermi levels and band edges", [&] { sq3::profiles::outputbandedgesfermilevels(d, d); });
    timed("electric field", [&] { sq3::profiles::electric_field_output(d, "electric_field3D"); });
    timed("material grid", [&] { sq3::profile_output::material_grid_out(d); });
    std::filesystem::remove_all(dir);
    return 0;
}
