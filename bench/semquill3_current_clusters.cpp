// Current clusters of a 3D device: 100 x 100 x 100 material grid points and
// twenty cuboid current regions in four current clusters (with the default
// current region), read from an input file through the readers of the
// domain, the regions and the grid; times the whole current-cluster input
// (get_current_clusters: the region and cluster checks and the placement of
// every point).
// Usage: bench_semquill3_current_clusters [points per axis]
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "sq3_region_input.hpp"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Twenty cuboids: a 4 x 4 array of columns through the whole height, each
// 25 nm square, then four slabs across the device at higher priorities.
std::string current_regions() {
    std::string s = "\n$current-regions\n";
    auto cuboid = [&](int number, int priority, double x0, double x1, double y0, double y1, double z0,
                      double z1) {
        auto d = [](double v) { return std::to_string(v) + "d0"; };
        s += " region-number = " + std::to_string(number) +
             " base-geometry = cuboid region-priority = " + std::to_string(priority) +
             "\n  x-coordinates = " + d(x0) + " " + d(x1) + " y-coordinates = " + d(y0) + " " + d(y1) +
             " z-coordinates = " + d(z0) + " " + d(z1) + "\n";
    };
    int r = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cuboid(++r, 1, 25.0 * i, 25.0 * (i + 1), 25.0 * j, 25.0 * (j + 1), 0.0, 100.0);
    for (int k = 0; k < 4; ++k)
        cuboid(++r, 2 + k, 0.0, 100.0, 0.0, 100.0, 10.0 + 20.0 * k, 20.0 + 20.0 * k);
    return s + "$end_current-regions\n";
}

std::string input(int n) {
    return std::string(bench_support::cube_domain) +
           "$regions region-number = 1 base-geometry = cuboid region-priority = 1\n"
           " x-coordinates = 0d0 100d0 y-coordinates = 0d0 100d0 z-coordinates = 0d0 100d0 $end_regions\n" +
           current_regions() + bench_support::cube_grid(n) +
           "$current-cluster\n"
           " cluster-number = 1 region-numbers = 1 2 3 4 5 6 7 8 21\n"
           " cluster-number = 2 region-numbers = 9 10 11 12 13 14 15 16\n"
           " cluster-number = 3 region-numbers = 17 18\n"
           " cluster-number = 4 region-numbers = 19 20\n"
           "$end_current-cluster\n";
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::filesystem::path dir =
        bench_support::enter_work_dir("bench_semquill3_current_clusters", input(n));
    bench_support::placement_times t;
    if (!bench_support::time_placement(
            [](const bench_support::region_input& in) {
                sq3::mod_get_current_clusters::get_current_clusters(in.borders);
            },
            t))
        return 1;
    bench_support::leave_work_dir(dir);
    bench_support::print_placement(static_cast<long long>(n) * n * n, "current regions", 20,
                                   "current clusters:", t, "current cluster",
                                   sq3::mod_current_cluster_grid_points::current_cluster_grid_points);
    return 0;
}
