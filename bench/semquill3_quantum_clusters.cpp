// Quantum clusters of a 3D device: 200 x 200 x 200 material grid points and
// ten quantum regions of every 3D base geometry in three quantum clusters,
// read from an input file through the readers of the domain, the regions
// and the grid; times the whole quantum-cluster input (get_quantum_clusters:
// the region and cluster checks and the placement of every point).
// Usage: bench_semquill3_quantum_clusters [points per axis]
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "sq3_region_input.hpp"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string quantum_regions =
    "\n$quantum-regions\n" + std::string(bench_support::cube_shapes) + "$end_quantum-regions\n";

std::string input(int n) {
    return std::string(bench_support::cube_domain) +
           "$regions region-number = 1 base-geometry = cuboid region-priority = 1\n"
           " x-coordinates = 0d0 100d0 y-coordinates = 0d0 100d0 z-coordinates = 0d0 100d0 $end_regions\n" +
           quantum_regions + bench_support::cube_grid(n) +
           "$quantum-cluster\n"
           " cluster-number = 1 region-numbers = 1 2\n"
           " cluster-number = 2 region-numbers = 3 4 5 6\n"
           " cluster-number = 3 region-numbers = 7 8 9 10\n"
           "$end_quantum-cluster\n";
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::filesystem::path dir =
        bench_support::enter_work_dir("bench_semquill3_quantum_clusters", input(n));
    bench_support::placement_times t;
    if (!bench_support::time_placement(
            [](const bench_support::region_input& in) {
                sq3::mod_get_quantum_clusters::get_quantum_clusters(in.borders);
            },
            t))
        return 1;
    bench_support::leave_work_dir(dir);
    bench_support::print_placement(static_cast<long long>(n) * n * n, "quantum regions", 10,
                                   "quantum clusters:", t, "quantum cluster",
                                   sq3::mod_qm_cluster_grid_points::qm_cluster_grid_points);
    return 0;
}
