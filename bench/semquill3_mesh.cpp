// Mesh generation of a 3D device: nodes, cells around every node, multiple
// points at the faces, edges and corners of a box-shaped inclusion,
// addresses with their volumes and the node coordinates. Prints the time for
// grids of increasing size, to show that it scales linearly.
#include "common/output.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// n x n x n cells of 1 nm, material 2 in the middle third along every axis.
void install_cube(int n) {
    namespace mcm = sq3::module_common_masks;
    namespace gc = sq3::module_common_grid_conversion;
    namespace gp = sq3::mod_grid_planes;
    namespace dg = sq3::define_geometry;
    sq3::gitter::reset();
    mcm::domain_dimension = 3;
    mcm::mask_domain_to_xyz = {1, 2, 3};
    gc::grid_size = {n, n, n};
    gp::grid_planes.assign(3, {});
    for (auto& axis : gp::grid_planes)
        for (int m = 0; m < n; ++m)
            axis.coordinates.push_back(m + 0.5);
    gp::x_min = {0.0, 0.0, 0.0};
    dg::n_material_points = n * n * n;
    dg::material_gridv.assign(static_cast<std::size_t>(n) * n * n, 1);
    const int lo = n / 3, hi = 2 * n / 3;
    for (int k = lo; k < hi; ++k)
        for (int j = lo; j < hi; ++j)
            for (int i = lo; i < hi; ++i)
                dg::material_gridv[static_cast<std::size_t>(i + n * (j + n * k))] = 2;
    sq3::gitter::num_materials = 2;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::dimension::dimensionc = "3D";
}

} // namespace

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
