// The quantum regions placed on the material grid: every material grid
// point gets the quantum region of highest priority that contains it and
// thereby its quantum cluster; every cluster its point list, activity flag
// and constant Fermi levels.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/text_util.hpp"

namespace sq3::mod_cluster_quantum_regions {

namespace {

using mod_cluster_regions::region_shape;
namespace conv = module_common_grid_conversion;
namespace qm = mod_qm_cluster_grid_points;

constexpr std::string_view cluster_keyword = "$quantum-cluster";
constexpr std::string_view regions_keyword = "$quantum-regions";

} // namespace

// Works in two stages: the regions are first painted onto the material grid in order of priority,
// then each point's region is translated into its cluster through quareg_to_cluster. The results
// go into shared module variables, not back to the caller.
void cluster_quantum_regions(const domain_boundaries_type& /*domain_borders*/,
                             const std::vector<int>& quantum_region_priorities, int n,
                             const std::vector<int>& quareg_to_cluster, bool warning_flag) {
    mod_cluster_regions::base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);
    std::array<int, 6> list_sizes{};
    mod_check_regions::sizes(list_sizes);

    // A reference to the shared map, so filling it below publishes the result. Everything shared
    // is cleared before the return for n = 0; otherwise clusters of an earlier call would stay
    // visible.
    auto& belongs = mod_belongs_to_quantum_cluster::belongs_to_quantum_cluster;
    belongs.clear();
    qm::qm_cluster_grid_points.clear();
    qm::cluster_active.clear();
    for (auto& f : qm::fermilevelconstantchargev)
        f.fermi_levelv.clear();
    qm::n_qm_clusters_defined = n;
    if (n == 0) return;

    qm::cluster_active = cluster_entries::active_clusters(cluster_keyword, n);

    // Constant Fermi levels of electrons, then holes.
    cluster_entries::read_cluster_levels(cluster_keyword, "apply-constant-el-Fermi-level", n,
                                         qm::fermilevelconstantchargev[0].fermi_levelv);
    cluster_entries::read_cluster_levels(cluster_keyword, "apply-constant-hl-Fermi-level", n,
                                         qm::fermilevelconstantchargev[1].fermi_levelv);

    // The regions in ascending priority; among equal priorities the one
    // placed later takes the point over.
    long long n_mat = 1;
    // Multiplied in long long because the product can exceed the range of int: three extents of
    // 2000 already give 8,000,000,000.
    for (int s : conv::grid_size)
        n_mat *= s;
    // 0 stands for a point in no region, which is why region numbers start at 1.
    std::vector<int> belongs_to_region(static_cast<std::size_t>(n_mat), 0);
    // check_quantum_regions accepts only priorities above this minimum, so any region outranks the
    // starting value of a point.
    std::vector<int> holding_priority(static_cast<std::size_t>(n_mat), minimum_priority);
    std::vector<region_shape> shapes = cluster_entries::read_shapes(
        regions_keyword, names, list_sizes, static_cast<int>(quantum_region_priorities.size()));
    // Shapes and priorities share one index, element r for region r + 1. There must be no more
    // shapes than priorities.
    for (std::size_t r = 0; r < shapes.size(); ++r)
        shapes[r].priority = quantum_region_priorities[r];
    std::vector<int> order;
    // The order holds region numbers counted from 1, hence at1 below. Priorities 5, 2, 9 give the
    // order 2, 1, 3: region 3 is placed last and keeps the points it shares with the others.
    // Without regions the sort is skipped and the order stays empty.
    if (!quantum_region_priorities.empty()) conv::indexi(quantum_region_priorities, order);
    for (int r : order)
        mod_cluster_regions::assign_region(at1(shapes, r), belongs_to_region, holding_priority, warning_flag,
                                           quantum_region_overlap);

    // Point lists, counts and the map file.
    if (const int l = cluster_entries::fill_cluster_points(belongs_to_region, quareg_to_cluster, n,
                                                           qm::qm_cluster_grid_points, belongs)) {
        const int r = at1(belongs_to_region, l);
        out::print({"Error cluster_quantum_regions: "});
        out::print({" number of quantum clusters             = ", n});
        out::print({"                                    l   = ", l});
        out::print({"                  belongs_to_region(l)  = ", r});
        out::print({"quareg_to_cluster(belongs_to_region(l)) = ", at1(quareg_to_cluster, r)});
        stop();
    }
    // Reached only when the point lists are complete, so neither the counts nor the map file come
    // from a half-filled grid.
    cluster_entries::point_count_lines("quantum cluster", qm::qm_cluster_grid_points);
    cluster_entries::write_named_cluster_map("quantum-cluster-numbers", belongs,
                                             "quantum cluster numbers on grid!");
}

} // namespace sq3::mod_cluster_quantum_regions
