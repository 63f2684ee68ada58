// Strained band structure over a line of unstrained GaAs material grid
// points (10^6 by default): times the valence-band edges of every point
// (vb_abs_energyv) and the strain-split conduction-band set-up
// (gen_new_band_struc), whose reports go to a discarded stream.
// Usage: bench_semquill3_strained_bands [points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/vb_abs_energy.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const fs::path dir = fs::temp_directory_path() / "bench_semquill3_strained_bands";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = fs::path(SEMQUILL_DATA_DIR) / "semquill3";
    fs::copy_file(data / "db_keys.in", dir / "db_keys.in");
    fs::copy_file(data / "database.in", dir / "database.in");
    fs::current_path(dir);
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        sq3::d_read_and_analyze_input("database.in", true);
        sq3::type_material_info m;
        m.material_number = 1;
        m.material_name = m.material_type = "GaAs";
        m.material_model_number = 1;
        for (int i = 0; i < 3; ++i)
            m.transform_cxyz_to_xyz[i][i] = 1;
        sq3::module_type_material_info::material_info = {m};
        sq3::alloc_mat_models();
        sq3::read_constants_and_scaling();
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_grid_conversion::grid_size = {n};
        std::vector<double> planes(static_cast<std::size_t>(n) + 1);
        for (int p = 0; p <= n; ++p)
            planes[static_cast<std::size_t>(p)] = 0.1 * p;
        sq3::mod_grid_planes::grid_planes = {sq3::grid_type{planes}};
        sq3::define_geometry::n_material_points = n;
        sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(static_cast<std::size_t>(n), 1);
        sq3::module_cluster_to_material::cluster_to_material = {1};
        sq3::gitter::num_materials = 1;
        sq3::control_numeric::varshniparametersonl = true;
        sq3::mod_global_parameters::lattice_temp = 300;

        const auto t0 = clock::now();
        double sum = 0;
        std::array<double, 3> e{};
        for (int i = 1; i <= n; ++i) {
            sq3::vb_abs_energyv(e, i);
            sum += e[0];
        }
        const auto t1 = clock::now();
        sq3::mod_new_band_struc::gen_new_band_struc();
        const auto t2 = clock::now();
        sq3::out::set_stream(nullptr);
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        std::printf("points                : %d\n", n);
        std::printf("vb_abs_energyv        : %.3f s (%.3f us per point), mean hh edge %.6f eV\n", a,
                    1e6 * a / n, sum / n);
        std::printf("gen_new_band_struc    : %.3f s (%.3f us per point)\n", b, 1e6 * b / n);
        std::printf("together              : %.3f s\n", a + b);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().c_str());
        return 1;
    }
    return 0;
}
