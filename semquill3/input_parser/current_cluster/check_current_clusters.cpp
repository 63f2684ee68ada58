// "$current-cluster": the numbering of the clusters and the current regions
// of each; and the driver of the current-cluster input.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "input_parser/mod_labels.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <numeric>

namespace sq3::mod_check_current_clusters {

namespace {

using block_entries::entries;

constexpr std::string_view keyword = "$current-cluster";

std::string routine_padded() {
    return input_parser::padded("check_current_clusters", 40);
}

// The lines that close the messages on the region lists, before the dashes.
void place_lines() {
    out::print({"Keyword   = :$current-cluster"});
    out::print({"Specifier = :region-numbers"});
    out::print({"SUBROUTINE " + routine_padded()});
}

} // namespace

void check_current_clusters(const std::vector<int>& current_region_priorities,
                            int& number_of_current_clusters, std::vector<int>& current_region_to_cluster) {
    number_of_current_clusters = 0;
    current_region_to_cluster.clear();
    // Counting: no number below 1; the count K and the highest number Y.
    const auto [count, highest] =
        cluster_entries::count_numbers({keyword, "cluster-number", "Cluster-number"});
    if (count == 0) return;

    // Numbering: exactly 1 .. K, each once, listed slot by slot (1 .. max(K, Y))
    // when they are not; far too high a number is listed as given.
    std::vector<int> numbers;
    for (entries e(keyword); e.next();) {
        int c = 0;
        if (e.get("cluster-number", c)) numbers.push_back(c);
    }
    if (!cluster_entries::covers_one_to(numbers, count)) {
        std::vector<int> listing = numbers;
        if (cluster_entries::slots_listable(count, highest)) {
            listing.assign(static_cast<std::size_t>(std::max(count, highest)), 0);
            for (int c : numbers)
                at1(listing, c) = c;
        }
        out::line("");
        out::print({"ERROR in $current-cluster - clusters are missing or"});
        out::print({"multiply defined"});
        out::print({"Ordering of numbers must be possible in a natural"});
        out::print({"unique and ascending way (1,2,3,4...)."});
        out::print({"Cluster numbers you have defined are:"});
        cluster_entries::int_list_line({}, listing);
        out::line("");
        cluster_entries::place_numbers_outside(keyword, "cluster-number", static_cast<int>(count), "cluster");
        stop();
    }

    // Assignment of the regions, the default region included.
    std::vector<int> region_numbers(current_region_priorities.size());
    std::iota(region_numbers.begin(), region_numbers.end(), 1);
    cluster_entries::assign_regions({keyword, "The current-cluster to which this alien should belong is",
                                     "current cluster no. ", place_lines},
                                    region_numbers, current_region_to_cluster);

    // Coverage: every current region in a cluster; a region left out stops
    // the run like an error.
    if (std::find(current_region_to_cluster.begin(), current_region_to_cluster.end(), 0) !=
        current_region_to_cluster.end()) {
        out::line("");
        out::print({"WARNING in $current-cluster - some defined current regions are"});
        out::print({"not in use as part of a current cluster."});
        out::print({"Region numbers are:"});
        cluster_entries::int_list_line({}, region_numbers);
        out::print({"These regions belong to cluster numbers:"});
        cluster_entries::int_list_line({}, current_region_to_cluster);
        out::print({"Zeros indicate current regions not in use."});
        out::print({"If you want that - I don`t care either."});
        out::print({"WARNING SENT BY SUBROUTINE " + routine_padded()});
        out::line("");
        stop();
    }
    number_of_current_clusters = static_cast<int>(count);
}

} // namespace sq3::mod_check_current_clusters

namespace sq3::mod_get_current_clusters {

int get_current_clusters(const domain_boundaries_type& domain_coordinates) {
    std::vector<int> current_region_priorities, current_region_to_cluster;
    int number_of_current_clusters = 0;
    mod_check_current_regions::check_current_regions(domain_coordinates, current_region_priorities);
    mod_check_current_clusters::check_current_clusters(current_region_priorities, number_of_current_clusters,
                                                       current_region_to_cluster);
    mod_cluster_current_regions::cluster_current_regions(domain_coordinates, current_region_priorities,
                                                         number_of_current_clusters,
                                                         current_region_to_cluster, mod_labels::warningflagl);
    return number_of_current_clusters;
}

} // namespace sq3::mod_get_current_clusters
