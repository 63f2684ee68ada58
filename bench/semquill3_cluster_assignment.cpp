// Region clustering of a 3D device: 200 x 200 x 200 material grid points and
// ten regions of every 3D base geometry, read from an input file through the
// readers of the domain, the regions and the grid; times the assignment of
// every point to its region and cluster (cluster_regions).
// Usage: bench_semquill3_cluster_assignment [points per axis]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "sq3_region_input.hpp"

#include <chrono>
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
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::filesystem::path dir =
        bench_support::enter_work_dir("bench_semquill3_cluster_assignment", input(n));

    double read_s = 0.0, assign_s = 0.0;
    std::string log;
    try {
        sq3::out::capture cap;
        const auto t0 = clock::now();
        const bench_support::region_input in = bench_support::read_regions_and_grid();
        std::vector<int> clusters;
        const auto t1 = clock::now();
        sq3::mod_cluster_regions::cluster_regions(in.borders, in.numbers, in.priorities, clusters, false);
        const auto t2 = clock::now();
        read_s = std::chrono::duration<double>(t1 - t0).count();
        assign_s = std::chrono::duration<double>(t2 - t1).count();
        log = cap.str();
    } catch (const sq3::stop_exception& e) {
        sq3::out::line(log);
        sq3::out::print({"stopped:", e.message()});
        return 1;
    }
    bench_support::leave_work_dir(dir);

    const long long points = static_cast<long long>(n) * n * n;
    sq3::out::print({"material grid points:", points, " regions:", 10});
    sq3::out::write("(1x,A,F10.3,A)", {"input, domain, regions and grid: ", read_s, " s"});
    sq3::out::write("(1x,A,F10.3,A,F10.2,A)", {"cluster assignment:              ", assign_s, " s",
                                               1e9 * assign_s / points, " ns/point"});
    for (std::size_t c = 0; c < sq3::mod_cluster_grid_points::cluster_grid_points.size(); ++c)
        sq3::out::print({"cluster", static_cast<int>(c + 1), "points:",
                         static_cast<long long>(
                             sq3::mod_cluster_grid_points::cluster_grid_points[c].grid_points.size())});
    return 0;
}
