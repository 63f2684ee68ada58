// The current regions placed on the material grid: every material grid
// point gets the current region of highest priority that contains it (the
// default current region where none does) and thereby its current cluster;
// every cluster its point list and activity flag.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/text_util.hpp"

#include <string>

namespace sq3::mod_cluster_current_regions {

namespace {

using block_entries::entries;
using mod_cluster_regions::region_shape;
namespace conv = module_common_grid_conversion;
namespace cg = mod_current_cluster_grid_points;

constexpr std::string_view cluster_keyword = "$current-cluster";
constexpr std::string_view regions_keyword = "$current-regions";
constexpr std::string_view geometry_keyword = "$output-geometry";
constexpr std::size_t text_width = 40; // the map-file name and "deactivate-cluster"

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

    // Active clusters: only the three spellings of yes switch one off.
    cg::cluster_active.assign(static_cast<std::size_t>(n), true);
    for (entries e(cluster_keyword); e.next();) {
        int c = 0;
        e.get("cluster-number", c);
        std::string off;
        if (!e.get("deactivate-cluster", off)) continue;
        if (off.size() > text_width)
            input_parser::too_long_input("value", block_entries::input_file(), e.line(), cluster_keyword,
                                         "deactivate-cluster", text_width, off.size());
        const std::string_view v = input_parser::rtrim(off);
        if (v == "yes" || v == "Yes" || v == "YES")
            cg::cluster_active[static_cast<std::size_t>(c - 1)] = false;
    }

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

    // Point lists: counted, then filled in one ascending scan.
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    for (int r : belongs_to_current_region)
        ++at1(count, at1(current_region_to_cluster, r));
    cg::current_cluster_grid_points.assign(static_cast<std::size_t>(n), type_cluster_grid_points{});
    for (int c = 1; c <= n; ++c)
        at1(cg::current_cluster_grid_points, c).grid_points.reserve(static_cast<std::size_t>(at1(count, c)));
    belongs.assign(static_cast<std::size_t>(n_mat), 0);
    for (std::size_t l = 0; l < belongs_to_current_region.size(); ++l) {
        const int c = at1(current_region_to_cluster, belongs_to_current_region[l]);
        at1(cg::current_cluster_grid_points, c).grid_points.push_back(static_cast<int>(l + 1));
        belongs[l] = c;
    }
    for (int c = 1; c <= n; ++c)
        out::write("(A,I5,A,I8)",
                   {" current cluster ", c, ": no. of material grid points = ", at1(count, c)});

    // The map file, when the input names one.
    std::string file;
    entries output(geometry_keyword);
    output.next();
    if (output.get("current-cluster-numbers", file)) {
        if (file.size() > text_width)
            input_parser::too_long_input("value", block_entries::input_file(), output.line(),
                                         geometry_keyword, "current-cluster-numbers", text_width,
                                         file.size());
        cluster_entries::write_cluster_map(std::string(input_parser::trim(file)), belongs,
                                           "current cluster numbers on grid!");
    }
}

} // namespace sq3::mod_cluster_current_regions
