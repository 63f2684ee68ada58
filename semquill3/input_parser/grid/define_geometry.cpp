/*
 * Gives each geometry grid point its material number by following point to region cluster to
 * material, and publishes the result for the rest of the run. It reads the grid sizes, the cluster
 * of every point, the cluster-to-material table and the material records, so all of these must be
 * filled before match_geo_to_fid runs. Point, cluster and material numbers count from 1, while the
 * vectors holding them count from 0.
 */
#include "input_parser/grid/define_geometry.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <algorithm>

namespace sq3::define_geometry {

int n_material_points = 0;
std::vector<int> material_gridv;
std::vector<int>* quantum_halvardv = nullptr;
int iquantumregions = 0;

void reset() {
    n_material_points = 0;
    material_gridv.clear();
    quantum_halvardv = nullptr;
    iquantumregions = 0;
}

const run_state::registrar registered{reset};

void match_geo_to_fid() {
    const auto& belongs = mod_belongs_to_cluster::belongs_to_cluster;
    const auto& cluster_to_material = module_cluster_to_material::cluster_to_material;
    const auto& info = module_type_material_info::material_info;

    n_material_points = 1;
    // The int product relies on init_common_grid_conversion, which stops the run when the larger
    // finite-difference grid would not fit an int.
    for (int s : module_common_grid_conversion::grid_size)
        n_material_points *= s;
    material_gridv.assign(static_cast<std::size_t>(n_material_points), 0);
    for (int p = 1; p <= n_material_points; ++p) {
        // If point 5 lies in cluster 2 and that cluster has material 3, then belongs[4] is 2,
        // cluster_to_material[1] is 3 and the record read is info[2].
        const int m =
            cluster_to_material[static_cast<std::size_t>(belongs[static_cast<std::size_t>(p - 1)] - 1)];
        const type_material_info& record = info[static_cast<std::size_t>(m - 1)];
        material_gridv[static_cast<std::size_t>(p - 1)] = record.material_number;
        // A record must carry its own position as its number, because the listing below looks up
        // names by material number.
        if (record.material_number != m) {
            out::print({"Error match_geo_to_fid: material /= mnu"});
            out::print({"Internal error. I expect these two numbers to be the same."});
            out::print({"i_material    = ", p});
            out::print({"material      = ", m});
            out::print({"mnu           = ", record.material_number});
            out::print({"material name = ", record.material_name});
            stop();
        }
    }
    // This is the highest number in use, not the number of distinct ones: if only materials 1 and
    // 3 occur, it is 3 and material 2 is listed with 0 points.
    gitter::num_materials =
        material_gridv.empty() ? 0 : *std::max_element(material_gridv.begin(), material_gridv.end());

    out::write("(A,I12)", {" no. of material grid points        = ", n_material_points});
    out::write("(A,I12)", {" no. of materials present in device = ", gitter::num_materials});

    std::vector<int> count(static_cast<std::size_t>(gitter::num_materials), 0);
    for (int m : material_gridv)
        ++count[static_cast<std::size_t>(m - 1)];
    for (int m = 1; m <= gitter::num_materials; ++m) {
        // A20: a shorter name right-aligned, a longer one cut to its first 20 characters.
        out::write("(A,I5,A,A20,A,I9,A)",
                   {" material no. ", m, " (", info[static_cast<std::size_t>(m - 1)].material_name,
                    "): ", count[static_cast<std::size_t>(m - 1)], " material grid points"});
    }

    auto& quantum = mod_belongs_to_quantum_cluster::belongs_to_quantum_cluster;
    // Only the address is taken, so later changes to the cluster vector show through this pointer,
    // and the vector must outlive its use.
    quantum_halvardv = quantum.empty() ? nullptr : &quantum;
    iquantumregions = mod_qm_cluster_grid_points::n_qm_clusters_defined;
}

} // namespace sq3::define_geometry
