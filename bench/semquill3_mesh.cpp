// Mesh generation of a 3D device: nodes, cells around every node, multiple
// points at the faces, edges and corners of a box-shaped inclusion,
// addresses with their volumes and the node coordinates. Prints the time for
// grids of increasing size, to show that it scales linearly.
#include "common/output.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "sq3_cube_device.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using bench_support::install_cube;

int main() {
    std::printf("%12s %12s %12s %10s %12s\n", "nodes", "addresses", "mult.points", "seconds", "ns/node");
    for (int n : {49, 62, 79, 99, 125}) {
        install_cube(n);
        std::string printed;
        const auto start = std::chrono::steady_clock::now();
        {
            sq3::out::capture cap;
            sq3::generate_mesh_module::generate_mesh();
            printed = cap.str();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long long nodes =
            static_cast<long long>(sq3::gitter::n_1) * sq3::gitter::n_2 * sq3::gitter::n_3;
        std::printf("%12lld %12d %12d %10.3f %12.1f%s\n", nodes, sq3::gitter::lengvecv,
                    sq3::gitter::num_mult_points, seconds, 1e9 * seconds / static_cast<double>(nodes),
                    printed.find("Warning") != std::string::npos ? "  (volume warning)" : "");
    }
    return 0;
}
