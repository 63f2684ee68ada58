// Position of every node relative to the contacts: a 3D box of 100 x 100 x 98
// cells (1.01e6 nodes) with a Dirichlet contact on the bottom layer of cells
// and an ohmic contact on the top layer (1e4 cells each); times the Poisson
// clusters (define_poisson_clusters, which maps the contact cells) and one
// irregular_boundary call per node.
// Usage: bench_semquill3_irregular_boundary [cells along x and y] [cells along z]
#include "common/output.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace g = sq3::gitter;

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int nxy = argc > 1 ? std::atoi(argv[1]) : 100;
    const int nz = argc > 2 ? std::atoi(argv[2]) : 98;

    sq3::module_common_masks::domain_dimension = 3;
    sq3::module_common_masks::mask_domain_to_xyz = {1, 2, 3};
    g::n_1 = g::n_2 = nxy + 1;
    g::n_3 = nz + 1;
    g::n_1_matgrid = g::n_2_matgrid = nxy;
    g::n_3_matgrid = nz;
    g::adjoining_coordm.allocate({8, g::n_1, g::n_2, g::n_3}, 0);
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                for (int o = 1; o <= 8; ++o) {
                    const int b = o - 1;
                    const int cx = std::clamp(i - 1 + (b & 1), 1, nxy);
                    const int cy = std::clamp(j - 1 + ((b >> 1) & 1), 1, nxy);
                    const int cz = std::clamp(k - 1 + ((b >> 2) & 1), 1, nz);
                    g::adjoining_coordm(o, i, j, k) = cx + (cy - 1) * nxy + (cz - 1) * nxy * nxy;
                }
    // Region clusters 1 and 2: the bottom and the top layer of cells.
    sq3::type_cluster_grid_points bottom, top;
    for (int c = 1; c <= nxy * nxy; ++c) {
        bottom.grid_points.push_back(c);
        top.grid_points.push_back(c + (nz - 1) * nxy * nxy);
    }
    sq3::mod_cluster_grid_points::cluster_grid_points = {bottom, top};
    sq3::pois_info dirichlet, ohmic;
    dirichlet.poisson_cluster_number = 1;
    dirichlet.region_cluster_number = 1;
    dirichlet.typeC = "Dirichlet";
    dirichlet.dirichlet_bc.potential = 0.5;
    ohmic.poisson_cluster_number = 2;
    ohmic.region_cluster_number = 2;
    ohmic.typeC = "ohmic";
    ohmic.ohmic_bc.controlc = "voltage";
    ohmic.ohmic_bc.applied_voltage = 1.0;
    sq3::mod_poisson_regions::poisson_regions = {dirichlet, ohmic};
    sq3::mod_input_scaling::phi0 = 1.0;

    const auto t0 = clock::now();
    sq3::mod_define_poisson_clusters::define_poisson_clusters(false);
    const auto t1 = clock::now();
    long long in = 0, on = 0, ot = 0;
    std::string position;
    std::vector<int> free(8);
    sq3::array2<double> values({8, 3}, 0.0);
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                sq3::poisson_functions::irregular_boundary("Poisson", i, j, k, position, free, values);
                (position == "in" ? in : position == "on" ? on : ot) += 1;
            }
    const auto t2 = clock::now();
    const double define_s = std::chrono::duration<double>(t1 - t0).count();
    const double walk_s = std::chrono::duration<double>(t2 - t1).count();
    const long long nodes = static_cast<long long>(g::n_1) * g::n_2 * g::n_3;
    sq3::out::print({"nodes:", nodes, " contact cells:", static_cast<long long>(2) * nxy * nxy});
    sq3::out::write("(1x,A,F10.3,A)", {"Poisson clusters and cell map: ", define_s, " s"});
    sq3::out::write("(1x,A,F10.3,A,F10.2,A)",
                    {"irregular_boundary, all nodes: ", walk_s, " s", 1e9 * walk_s / nodes, " ns/node"});
    sq3::out::print({"nodes in:", in, " on:", on, " ot:", ot});
    return walk_s + define_s < 1.0 ? 0 : 1;
}
