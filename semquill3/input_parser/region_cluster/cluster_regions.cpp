// The region clustering: "$region-cluster" groups the regions, every
// material grid point gets the region of highest priority that contains it
// (or the default region) and thereby its cluster, and every cluster its
// list of points.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <string>

namespace sq3::mod_cluster_regions {

namespace {

using block_entries::entries;
namespace masks = module_common_masks;
namespace conv = module_common_grid_conversion;

constexpr std::string_view cluster_keyword = "$region-cluster";
constexpr std::string_view regions_keyword = "$regions";
constexpr std::string_view geometry_keyword = "$output-geometry";
constexpr std::size_t file_name_width = 40;
const std::string dashes63(63, '-');

// After the stop on regions that no cluster takes: each such region, the
// default one said as such, and the region lists of the clusters.
void place_regions_without_cluster(const std::vector<int>& region_to_cluster, int default_region) {
    for (int r = 1; r <= static_cast<int>(region_to_cluster.size()); ++r) {
        if (at1(region_to_cluster, r) != 0) continue;
        // The default region has no entry in $regions, so there is no input line to show and the
        // walk below is skipped.
        if (r == default_region) {
            out::line(" Region " + std::to_string(r) +
                      " is the default region, the points that no entry of $regions claims; no entry of " +
                      std::string(cluster_keyword) + " names it.");
            continue;
        }
        for (entries e(regions_keyword); e.next();) {
            int number = 0;
            if (!e.get("region-number", number) || number != r) continue;
            out::line(" Region " + std::to_string(r) + " belongs to no cluster; it stands at:");
            block_entries::place_lines(e, block_entries::labels::compact);
            break;
        }
    }
    out::line(" The region lists of the clusters stand at:");
    for (entries e(cluster_keyword); e.next();) {
        const std::vector<int>* regions = nullptr;
        if (!e.get("region-numbers", regions) || !regions) continue;
        cluster_entries::int_list_line({"region-numbers ="}, *regions);
        block_entries::place_lines(e, block_entries::labels::compact);
    }
}

} // namespace

// The order of the steps is fixed: cluster numbers are checked, then the region lists, then points
// get regions, and finally regions become clusters; the later steps use the checked numbers as
// table positions. The last element of region_numbers stands for the default region, whose number
// equals the size of that vector, so only the regions before it have shapes.
void cluster_regions(const domain_boundaries_type& /*domain_boundaries*/,
                     const std::vector<int>& region_numbers, const std::vector<int>& region_priorities,
                     std::vector<int>& cluster_numbers, bool warningflagl) {
    base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);
    std::array<int, 6> list_sizes{};
    mod_check_regions::sizes(list_sizes);
    mod_check_regions::check_sizes(list_sizes, "cluster_regions");

    const int n_plus_1 = static_cast<int>(region_numbers.size());
    long long points = 1;
    for (int s : conv::grid_size)
        points *= s;
    // This shared vector plays two parts: during the takeover it holds region numbers, and the
    // counting loop further down overwrites them with cluster numbers.
    auto& belongs = mod_belongs_to_cluster::belongs_to_cluster;

    block_entries::require_keyword<int>(cluster_keyword, "cluster-number");
    // Cluster numbers: none below 1, the count C and the largest number M.
    const auto [n_clusters, largest] =
        cluster_entries::count_numbers({cluster_keyword, "cluster-number", "Cluster-number"});
    const int c_count = static_cast<int>(n_clusters);
    cluster_numbers.clear();
    for (entries e(cluster_keyword); e.next();) {
        int c_number = 0;
        e.get("cluster-number", c_number);
        cluster_numbers.push_back(c_number);
    }
    // The order in the input does not matter: 2, 1, 3 passes. 1, 2, 4 fails because the largest
    // number 4 exceeds the three entries. 1, 2, 2 passes here, as 1 and 2 both occur, and is
    // caught by the comparison of count and largest number below.
    if (!cluster_entries::covers_one_to(cluster_numbers, largest)) {
        out::line("");
        out::print({"ERROR in $region-cluster - clusters are missing."});
        out::print({"Numbering must be unique and ascending 1,2,3,4... "});
        out::print({"Cluster numbers you have defined are:"});
        cluster_entries::int_list_line({}, cluster_numbers);
        out::line("");
        cluster_entries::place_numbers_outside(cluster_keyword, "cluster-number", c_count, "cluster");
        stop();
    }
    out::line("");
    out::print({dashes63});
    out::print({"number of entries for  $region-cluster = ", c_count});
    out::print({dashes63});
    out::line("");
    // Once this test is passed, the numbers are exactly 1 to c_count, each used once, and the code
    // below may use a cluster number as a table position.
    if (n_clusters != largest) {
        out::line("");
        out::print({dashes63});
        out::print({"max. cluster-number in $region-cluster = ", static_cast<int>(largest)});
        out::print({"ERROR: multiple defined region clusters"});
        cluster_entries::int_list_line({"cluster numbers you have defined are: "}, cluster_numbers);
        out::print({dashes63});
        out::line("");
        stop();
    }

    // Regions of every cluster.
    std::vector<int> region_to_cluster;
    cluster_entries::assign_regions(
        {cluster_keyword, "The region-cluster to which this alien should belong is  ", "cluster no. "},
        region_numbers, region_to_cluster);
    // A zero left over would later turn the points of that region into points of cluster 0, which
    // has no list, so the default region must be listed by a cluster too.
    if (std::find(region_to_cluster.begin(), region_to_cluster.end(), 0) != region_to_cluster.end()) {
        out::line("");
        out::print({"ERROR in $region-cluster - regions are missing."});
        out::print({"Any region must belong to a cluster - don't forget the default"});
        out::print({"region - that's region no. ", n_plus_1, "."});
        out::print({"Region numbers are:"});
        cluster_entries::int_list_line({}, region_numbers);
        out::print({"These regions belong to cluster numbers:"});
        cluster_entries::int_list_line({}, region_to_cluster);
        out::print({"Zeros indicate missing assignments."});
        out::line("");
        place_regions_without_cluster(region_to_cluster, n_plus_1);
        stop();
    }

    // Constant Fermi levels per cluster.
    cluster_entries::read_cluster_levels(cluster_keyword, "apply-constant-el-Fermi-level", c_count,
                                         mod_cluster_grid_points::fermilevel_el_clusterv);
    cluster_entries::read_cluster_levels(cluster_keyword, "apply-constant-hl-Fermi-level", c_count,
                                         mod_cluster_grid_points::fermilevel_hl_clusterv);

    // Region of every point, by ascending priority: a later region of the
    // same priority takes the point over.
    belongs.assign(static_cast<std::size_t>(points), n_plus_1);
    // Points start in the default region at the minimum priority, so those that no shape claims
    // keep the region number n_plus_1.
    std::vector<int> priority_of_point(static_cast<std::size_t>(points), minimum_priority);
    std::vector<region_shape> shapes =
        cluster_entries::read_shapes(regions_keyword, names, list_sizes, n_plus_1 - 1);
    std::vector<int> order;
    conv::indexi(region_priorities, order);
    for (int j : order) {
        if (j == n_plus_1) continue; // the default region has no shape
        // j is a position in region_numbers, not a region number: with region_numbers 2, 1, 3,
        // position 1 leads to the shape of region 2, while the priority is looked up with j
        // itself.
        region_shape& s = at1(shapes, at1(region_numbers, j));
        // read_shapes does not fill in the priority, so it must be set before assign_region
        // receives the shape.
        s.priority = at1(region_priorities, j);
        const region_takeover t = assign_region(s, belongs, priority_of_point, warningflagl);
        // The printed total is the sum of both counts, so 30 new and 5 equal points show as 35
        // with the split 30 + 5 behind it; without equal ones the split is left out.
        if (t.taken_equal == 0)
            out::write("(A,A,A,I12,A)", {" Region ", s.name, " processed: ", t.taken_new, " grid points"});
        else
            out::write("(A,A,A,I12,A,I12,A,I9,A)",
                       {" Region ", s.name, " processed: ", t.taken_new + t.taken_equal, " grid points (",
                        t.taken_new, " +", t.taken_equal, " )"});
    }

    // Point lists of the clusters: counted, then filled in ascending order.
    auto& lists = mod_cluster_grid_points::cluster_grid_points;
    // Fresh lists drop the points of an earlier call before new ones are appended.
    lists.assign(static_cast<std::size_t>(c_count), type_cluster_grid_points{});
    std::vector<int> count(static_cast<std::size_t>(c_count), 0);
    // Replaces region by cluster in place, through the reference: with regions 1, 2, 3 in clusters
    // 2, 1, 1, a point of region 3 becomes 1. A second run would take cluster numbers for region
    // numbers, so this must happen once, after the last assign_region.
    for (int& b : belongs) {
        b = at1(region_to_cluster, b);
        ++at1(count, b);
    }
    for (int c = 0; c < c_count; ++c)
        lists[static_cast<std::size_t>(c)].grid_points.reserve(
            static_cast<std::size_t>(count[static_cast<std::size_t>(c)]));
    // Scanning the points upwards keeps each list ascending, with point numbers from 1. No point
    // is skipped, since the default region gives a cluster even to those outside all shapes.
    for (std::size_t p = 0; p < belongs.size(); ++p)
        at1(lists, belongs[p]).grid_points.push_back(static_cast<int>(p + 1));
    out::write("(A,I8)", {" no. of clusters                            = ", c_count});
    for (int c = 1; c <= c_count; ++c)
        out::write("(A,I5,A,I8)", {" cluster ", c, ": no. of material grid points = ",
                                   static_cast<int>(at1(lists, c).grid_points.size())});

    std::string file;
    entries output(geometry_keyword);
    // A single step, so only the first $output-geometry entry is asked; the map is optional, and
    // nothing is written if no file is named.
    output.next();
    if (output.get("cluster-numbers", file)) {
        // The limit applies to the text as read, blanks at its ends included, because trim runs
        // afterwards.
        if (file.size() > file_name_width)
            input_parser::too_long_input("value", block_entries::input_file(), output.line(),
                                         geometry_keyword, "cluster-numbers", file_name_width, file.size());
        cluster_entries::write_cluster_map(std::string(input_parser::trim(file)), belongs,
                                           "cluster numbers on grid!");
    }
}

} // namespace sq3::mod_cluster_regions
