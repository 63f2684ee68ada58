// The current regions placed on the material grid: every material grid
// point gets the current region of highest priority that contains it (the
// default current region where none does) and thereby its current cluster;
// every cluster its point list and activity flag.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/text_util.hpp"

#include <string>

namespace sq3::mod_cluster_current_regions {

namespace {

using mod_cluster_regions::region_shape;
namespace conv = module_common_grid_conversion;
namespace cg = mod_current_cluster_grid_points;

constexpr std::string_view cluster_keyword = "$current-cluster";
constexpr std::string_view regions_keyword = "$current-regions";

// The warning about a point that two current regions of equal priority hold.
constexpr mod_cluster_regions::overlap_words current_region_overlap = {
    "-- WARNING --- CURRENT REGION --- WARNING --- WARNING -------",
    "New current region number: ", "Old current region number: "};

} // namespace

void cluster_current_regions(const domain_boundaries_type& /*domain_coordinates*/,
                             const std::vector<int>& current_region_priorities,
                             int number_of_current_clusters,
                             const std::vector<int>& current_region_to_cluster, bool warning_flag) {
    mod_cluster_regions::base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);
    std::array<int, 6> list_sizes{};
    mod_check_regions::sizes(list_sizes);

    const int n = number_of_current_clusters;
    auto& belongs = mod_belongs_to_current_cluster::belongs_to_current_cluster;
    belongs.clear();
    cg::current_cluster_grid_points.clear();
    cg::cluster_active.clear();
    cg::n_current_clusters_defined = n;
    if (n == 0) return;
    mod_check_regions::check_sizes(list_sizes, "cluster_current_regions");

    cg::cluster_active = cluster_entries::active_clusters(cluster_keyword, n);

    // Every point starts in the default region n_cr with the lowest priority;
    // the input regions follow in ascending priority, so that the highest
    // priority wins and, among equal ones, the region placed later.
    long long n_mat = 1;
    for (int s : conv::grid_size)
        n_mat *= s;
    const int n_cr = static_cast<int>(current_region_priorities.size());
    std::vector<int> belongs_to_current_region(static_cast<std::size_t>(n_mat), n_cr);
    std::vector<int> point_priority(static_cast<std::size_t>(n_mat), minimum_priority);
    std::vector<region_shape> shapes =
        cluster_entries::read_shapes(regions_keyword, names, list_sizes, n_cr - 1);
    for (int r = 1; r < n_cr; ++r)
        at1(shapes, r).priority = at1(current_region_priorities, r);
    std::vector<int> order;
    conv::indexi(current_region_priorities, order);
    for (int r : order)
        if (r != n_cr)
            mod_cluster_regions::assign_region(at1(shapes, r), belongs_to_current_region, point_priority,
                                               warning_flag, current_region_overlap);

    // Point lists (every region has its cluster), counts and the map file.
    cluster_entries::fill_cluster_points(belongs_to_current_region, current_region_to_cluster, n,
                                         cg::current_cluster_grid_points, belongs);
    cluster_entries::point_count_lines("current cluster", cg::current_cluster_grid_points);
    cluster_entries::write_named_cluster_map("current-cluster-numbers", belongs,
                                             "current cluster numbers on grid!");
}

} // namespace sq3::mod_cluster_current_regions
