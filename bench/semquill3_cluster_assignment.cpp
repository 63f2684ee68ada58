// Region clustering of a 3D device: 200 x 200 x 200 material grid points and
// ten regions of every 3D base geometry, read from an input file through the
// readers of the domain, the regions and the grid; times the assignment of
// every point to its region and cluster (cluster_regions).
// Usage: bench_semquill3_cluster_assignment [points per axis]
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "sq3_region_input.hpp"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string regions = "\n$regions\n" + std::string(bench_support::cube_shapes) + "$end_regions\n";

std::string input(int n) {
    // n a multiple of 200 keeps every region border on a grid plane.
    return std::string(bench_support::cube_domain) + regions + bench_support::cube_grid(n) +
           "$region-cluster\n"
           " cluster-number = 1 region-numbers = 1 2 11\n"
           " cluster-number = 2 region-numbers = 3 4 5 6\n"
           " cluster-number = 3 region-numbers = 7 8 9 10\n"
           "$end_region-cluster\n";
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::filesystem::path dir =
        bench_support::enter_work_dir("bench_semquill3_cluster_assignment", input(n));
    bench_support::placement_times t;
    if (!bench_support::time_placement(
            [](const bench_support::region_input& in) {
                std::vector<int> clusters;
                sq3::mod_cluster_regions::cluster_regions(in.borders, in.numbers, in.priorities, clusters,
                                                          false);
            },
            t))
        return 1;
    bench_support::leave_work_dir(dir);
    bench_support::print_placement(static_cast<long long>(n) * n * n, "regions", 10, "cluster assignment:", t,
                                   "cluster", sq3::mod_cluster_grid_points::cluster_grid_points);
    return 0;
}
