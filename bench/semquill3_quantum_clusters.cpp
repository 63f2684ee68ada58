// Quantum clusters of a 3D device: 200 x 200 x 200 material grid points and
// ten quantum regions of every 3D base geometry in three quantum clusters,
// read from an input file through the readers of the domain, the regions
// and the grid; times the whole quantum-cluster input (get_quantum_clusters:
// the region and cluster checks and the placement of every point).
// Usage: bench_semquill3_quantum_clusters [points per axis]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "sq3_region_input.hpp"

#include <chrono>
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
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::filesystem::path dir =
        bench_support::enter_work_dir("bench_semquill3_quantum_clusters", input(n));

    double read_s = 0.0, place_s = 0.0;
    std::string log;
    try {
        sq3::out::capture cap;
        const auto t0 = clock::now();
        const bench_support::region_input in = bench_support::read_regions_and_grid();
        const auto t1 = clock::now();
        sq3::mod_get_quantum_clusters::get_quantum_clusters(in.borders);
        const auto t2 = clock::now();
        read_s = std::chrono::duration<double>(t1 - t0).count();
        place_s = std::chrono::duration<double>(t2 - t1).count();
        log = cap.str();
    } catch (const sq3::stop_exception& e) {
        sq3::out::line(log);
        sq3::out::print({"stopped:", e.message()});
        return 1;
    }
    bench_support::leave_work_dir(dir);

    namespace qm = sq3::mod_qm_cluster_grid_points;
    const long long points = static_cast<long long>(n) * n * n;
    sq3::out::print({"material grid points:", points, " quantum regions:", 10});
    sq3::out::write("(1x,A,F10.3,A)", {"input, domain, regions and grid: ", read_s, " s"});
    sq3::out::write("(1x,A,F10.3,A,F10.2,A)", {"quantum clusters:                ", place_s, " s",
                                               1e9 * place_s / points, " ns/point"});
    for (std::size_t c = 0; c < qm::qm_cluster_grid_points.size(); ++c)
        sq3::out::print({"quantum cluster", static_cast<int>(c + 1), "points:",
                         static_cast<long long>(qm::qm_cluster_grid_points[c].grid_points.size())});
    return 0;
}
