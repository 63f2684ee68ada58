// Import of a two-dimensional column data file of 400 x 400 points onto the
// 160 000 points of a 400 x 400 material grid of 1 nm cells. The data grid
// spans the device with lines 400/399 nm apart, so every material point is
// interpolated between four data points; the values x + 2 y are linear, so
// the interpolation is exact and the largest deviation shows it. The file is
// timed as written with x running fastest and with y running fastest (whose
// points the table files by cell). Prints the seconds of readindatafromfile
// (reading the file three times, the table and the mapping).
#include "common/output.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "setup_structure/importdatafromfile.hpp"
#include "unique_scratch_dir.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int n = 400;

void install_square() {
    namespace mcm = sq3::module_common_masks;
    namespace gp = sq3::mod_grid_planes;
    mcm::domain_dimension = 2;
    mcm::mask_domain_to_xyz = {1, 2};
    sq3::module_common_grid_conversion::grid_size = {n, n};
    gp::grid_planes.assign(2, {});
    for (auto& axis : gp::grid_planes)
        for (int m = 0; m < n; ++m)
            axis.coordinates.push_back(m + 0.5);
    gp::x_min = {0.0, 0.0, 0.0};
    sq3::define_geometry::n_material_points = n * n;
    sq3::gitter::lengvecv = (n + 1) * (n + 1);
}

double line(int i) {
    return i * static_cast<double>(n) / (n - 1);
}

void write_file(const std::string& name, bool x_fastest) {
    std::ofstream f(name);
    f << "x[nm] y[nm] f\n";
    char row[96];
    for (int outer = 0; outer < n; ++outer)
        for (int inner = 0; inner < n; ++inner) {
            const int i = x_fastest ? inner : outer, j = x_fastest ? outer : inner;
            std::snprintf(row, sizeof row, "%.12e %.12e %.12e\n", line(i), line(j), line(i) + 2 * line(j));
            f << row;
        }
}

} // namespace

int main() {
    install_square();
    const auto dir = bench_support::unique_scratch_dir("semquill3_bench_import");
    std::printf("%12s %12s %14s %10s\n", "data points", "targets", "max deviation", "seconds");
    for (const bool x_fastest : {true, false}) {
        const std::string name = (dir / (x_fastest ? "x_fastest.dat" : "y_fastest.dat")).string();
        write_file(name, x_fastest);
        for (int repeat = 0; repeat < 3; ++repeat) {
            sq3::array2<double> datam;
            const auto start = std::chrono::steady_clock::now();
            {
                sq3::out::capture cap;
                sq3::importdatafromfile::readindatafromfile(datam, 2, 1, n * n, name);
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            double deviation = 0.0;
            for (int p = 1; p <= n * n; ++p) {
                const auto x = sq3::input_block_one::material_coordinates(p);
                deviation = std::max(deviation, std::abs(datam(p, 1) - (x[0] + 2 * x[1])));
            }
            std::printf("%12d %12d %14.3e %10.3f  %s\n", n * n, n * n, deviation, seconds,
                        x_fastest ? "x fastest" : "y fastest");
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
