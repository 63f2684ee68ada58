// "$quantum-cluster": the numbering of the clusters and the quantum regions
// of each; and the driver of the quantum-cluster input.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/mod_labels.hpp"
#include "input_parser/quantum_cluster/mod_check_quantum_regions.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <numeric>

namespace sq3::mod_check_quantum_clusters {

namespace {

using block_entries::entries;

constexpr std::string_view keyword = "$quantum-cluster";

// The name has 22 characters, so 18 blanks are added. resize would also cut a name longer than 40.
std::string routine_padded() {
    std::string r = "check_quantum_clusters";
    r.resize(40, ' ');
    return r;
}

// The keyword, specifier and routine lines of messages C, D and E.
void place_lines() {
    // Passed to assign_regions as a function, so that the shared code can print the lines that
    // belong to this keyword.
    out::print({"Keyword   = :$quantum-cluster"});
    out::print({"Specifier = :region-numbers"});
    out::print({"SUBROUTINE " + routine_padded()});
}

} // namespace

// Works in four steps, each relying on the one before: count the entries, check their numbers,
// assign the regions, look for regions left over. On return quareg_to_cluster holds the cluster of
// region r in element r - 1.
void check_quantum_clusters(const std::vector<int>& quantum_region_priorities, int& n,
                            std::vector<int>& quareg_to_cluster) {
    // Both results are set before the early return below, so without clusters the caller gets n =
    // 0 and an empty list, whatever it passed in.
    n = 0;
    quareg_to_cluster.clear();
    // Counting: no number below 1; the count and the highest number.
    const cluster_entries::entry_count counted =
        cluster_entries::count_numbers({keyword, "cluster-number", "Cluster-number"});
    if (counted.count == 0) return;
    n = static_cast<int>(counted.count);

    // Numbering: exactly 1 .. n, each once.
    std::vector<int> cluster_numbers;
    cluster_numbers.reserve(static_cast<std::size_t>(n));
    // The size test keeps the list at n numbers at most, the amount reserved above. c starts at 0,
    // which lies outside 1 to n and so cannot pass for a cluster number.
    for (entries e(keyword); e.next() && static_cast<int>(cluster_numbers.size()) < n;) {
        int c = 0;
        e.get("cluster-number", c);
        cluster_numbers.push_back(c);
    }
    // n is the count, not the highest number. Two entries numbered 1 and 3 give n = 2 and fail,
    // because 2 is missing; 1 and 1 fail for the same reason.
    if (!cluster_entries::covers_one_to(cluster_numbers, n)) {
        out::line("");
        out::print({"ERROR in $quantum-cluster - clusters are missing or "});
        out::print({"multiply defined "});
        out::print({"Ordering of numbers must be possible in a natural"});
        out::print({"unique and ascending way (1,2,3,4...). "});
        out::print({"Cluster numbers you have defined are:"});
        cluster_entries::int_list_line({}, cluster_numbers);
        out::line("");
        cluster_entries::place_numbers_outside(keyword, "cluster-number", n, "cluster");
        stop();
    }

    // Assignment of the regions.
    std::vector<int> region_numbers(quantum_region_priorities.size());
    // The regions are already known to be numbered 1 to their count, so the list can be generated
    // from the number of priorities without reading "$quantum-regions" again.
    std::iota(region_numbers.begin(), region_numbers.end(), 1);
    cluster_entries::assign_regions({keyword, "The quantum-cluster to which this alien should belong is  ",
                                     "quantum cluster no. ", place_lines},
                                    region_numbers, quareg_to_cluster);

    // Coverage: every quantum region in a cluster.
    if (std::find(quareg_to_cluster.begin(), quareg_to_cluster.end(), 0) != quareg_to_cluster.end()) {
        out::line("");
        out::print({"WARNING SENT BY SUBROUTINE " + routine_padded()});
        out::print({"WARNING in $quantum-cluster - some defined quantum regions are"});
        std::string unused = "not in use as part of a quantum cluster.";
        unused.resize(62, ' ');
        out::print({unused});
        out::print({"Region numbers are:"});
        cluster_entries::int_list_line({}, region_numbers);
        out::print({"These regions belong to cluster numbers:"});
        cluster_entries::int_list_line({}, quareg_to_cluster);
        out::print({"Zeros indicate quantum regions not in use."});
        out::print({"This is probably an error in your input file."});
        stop();
    }
}

} // namespace sq3::mod_check_quantum_clusters

namespace sq3::mod_get_quantum_clusters {

// The order is fixed: the priorities from the first call give the second its number of regions,
// and the third needs the results of both. The third is called even for n = 0, since it clears the
// cluster data left by an earlier call.
void get_quantum_clusters(const domain_boundaries_type& domain_borders) {
    std::vector<int> quantum_region_priorities, quareg_to_cluster;
    int n = 0;
    mod_check_quantum_regions::check_quantum_regions(domain_borders, quantum_region_priorities);
    mod_check_quantum_clusters::check_quantum_clusters(quantum_region_priorities, n, quareg_to_cluster);
    mod_cluster_quantum_regions::cluster_quantum_regions(domain_borders, quantum_region_priorities, n,
                                                         quareg_to_cluster, mod_labels::warningflagl);
}

} // namespace sq3::mod_get_quantum_clusters
