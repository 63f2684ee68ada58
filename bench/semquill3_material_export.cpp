// Material-parameter export over a line of GaAs material grid points (10^6
// by default): times the column files of "$output-material", each one pass
// over the material grid, and the all-material database export.
// Usage: bench_semquill3_material_export [points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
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
#include "input_parser/read_and_analyze_input.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "output/out_in.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const fs::path dir = fs::temp_directory_path() / "bench_semquill3_material_export";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = fs::path(SEMQUILL_DATA_DIR) / "semquill3";
    for (const char* f : {"db_keys.in", "database.in", "keywords.in"})
        fs::copy_file(data / f, dir / f);
    fs::current_path(dir);
    const char* files[] = {"conduction-band-energies", "conduction-band-masses", "material-numbers",
                           "8x8kp-parameters"};
    {
        std::ofstream in("bench.in");
        in << "$output-material\n destination-directory = mat/\n";
        for (const char* f : files)
            in << " " << f << " = " << f << ".dat\n";
        in << "$end_output-material\n";
    }
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        sq3::read_and_analyze_input("bench.in", true, false);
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
        sq3::system_specific_module::outputdirc = "out/";

        const auto t0 = clock::now();
        sq3::module_out_in::out_in();
        const auto t1 = clock::now();
        sq3::out::set_stream(nullptr);
        const double a = std::chrono::duration<double>(t1 - t0).count();
        std::printf("points                : %d\n", n);
        std::printf("column files          : %zu\n", std::size(files));
        std::printf("out_in                : %.3f s (%.3f s per file, %.3f us per point and file)\n", a,
                    a / std::size(files), 1e6 * a / n / std::size(files));
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().c_str());
        return 1;
    }
    return 0;
}
