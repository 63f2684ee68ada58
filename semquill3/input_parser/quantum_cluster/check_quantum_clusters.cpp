// "$quantum-cluster": the numbering of the clusters and the quantum regions
// of each; and the driver of the quantum-cluster input.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/mod_labels.hpp"
#include "input_parser/quantum_cluster/mod_check_quantum_regions.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <numeric>

namespace sq3::mod_check_quantum_clusters {

namespace {

using block_entries::entries;

constexpr std::string_view keyword = "$quantum-cluster";
const std::string dashes60(60, '-');

void list_line(std::initializer_list<out::item> head, const std::vector<int>& values) {
    std::vector<out::item> items(head);
    for (int v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

std::string routine_padded() {
    std::string r = "check_quantum_clusters";
    r.resize(40, ' ');
    return r;
}

// The keyword, specifier and routine lines of messages C, D and E.
void place_lines() {
    out::print({"Keyword   = :$quantum-cluster"});
    out::print({"Specifier = :region-numbers"});
    out::print({"SUBROUTINE " + routine_padded()});
}

} // namespace

void check_quantum_clusters(const std::vector<int>& quantum_region_priorities, int& n,
                            std::vector<int>& quareg_to_cluster) {
    n = 0;
    quareg_to_cluster.clear();
    // Counting: no number below 1; the count and the highest number.
    long long count = 0, highest = 0;
    for (entries e(keyword); e.next();) {
        int c = 0;
        if (!e.get("cluster-number", c)) break;
        if (c < 1) {
            out::line("");
            out::print({"ERROR in $quantum-cluster, specifier = cluster-number."});
            out::print({"Cluster-number must be > 0"});
            out::print({"Wrong input was found in line number = ", e.line()});
            out::line("");
            stop();
        }
        ++count;
        highest = std::max<long long>(highest, c);
    }
    if (count == 0) return;
    n = static_cast<int>(count);

    // Numbering: exactly 1 .. n, each once. A highest number above n leaves
    // a gap for sure, so the flags are never sized by it.
    std::vector<int> cluster_numbers;
    cluster_numbers.reserve(static_cast<std::size_t>(n));
    for (entries e(keyword); e.next() && static_cast<int>(cluster_numbers.size()) < n;) {
        int c = 0;
        e.get("cluster-number", c);
        cluster_numbers.push_back(c);
    }
    bool complete = highest <= count;
    if (complete) {
        std::vector<bool> logical_vector_mask(static_cast<std::size_t>(n), false);
        for (int c : cluster_numbers)
            at1(logical_vector_mask, c) = true;
        complete = std::find(logical_vector_mask.begin(), logical_vector_mask.end(), false) ==
                   logical_vector_mask.end();
    }
    if (!complete) {
        out::line("");
        out::print({"ERROR in $quantum-cluster - clusters are missing or "});
        out::print({"multiply defined "});
        out::print({"Ordering of numbers must be possible in a natural"});
        out::print({"unique and ascending way (1,2,3,4...). "});
        out::print({"Cluster numbers you have defined are:"});
        list_line({}, cluster_numbers);
        out::line("");
        stop();
    }

    // Assignment of the regions.
    const int regions = static_cast<int>(quantum_region_priorities.size());
    std::vector<int> region_numbers(static_cast<std::size_t>(regions));
    std::iota(region_numbers.begin(), region_numbers.end(), 1);
    quareg_to_cluster.assign(static_cast<std::size_t>(regions), 0);
    for (entries e(keyword); e.next();) {
        int c = 0;
        e.get("cluster-number", c);
        const std::vector<int>* list = nullptr;
        if (!e.get("region-numbers", list)) continue;
        const int line = e.line();
        for (int v : *list) {
            if (v < 1 || v > regions) {
                out::line("");
                out::print({dashes60});
                out::print({"ERROR: Who in the hell is region no. ", v, " ?"});
                list_line({"Region numbers I know are: "}, region_numbers);
                out::print({"Give me a hint what you are talking about!"});
                out::print({"The quantum-cluster to which this alien should belong is  "});
                out::print({"cluster no. ", c});
                out::print({"You wrote this crazy input in line number = ", line});
                place_lines();
                out::print({dashes60});
                out::line("");
                stop();
            }
            int& owner = at1(quareg_to_cluster, v);
            if (owner == 0) {
                owner = c;
            } else if (owner == c) {
                out::line("");
                out::print({dashes60});
                out::print({"WARNING:  Multiple assignment of region ", v, " to"});
                out::print({"quantum cluster no. ", c});
                out::print({"Don`t sleep when you type your input!"});
                out::print({"You wrote this crazy input in line number = ", line});
                place_lines();
                out::print({dashes60});
                out::line("");
            } else {
                out::line("");
                out::print({dashes60});
                out::print({"ERROR: Assignment of one region to different clusters!"});
                out::print({"Region no. ", v, " already assigned to cluster."});
                out::print({"Region belongs to cluster no. ", owner});
                out::print({"and (?) to quantum cluster no. ", c});
                out::print({"Clean up your brain - drink a coffee - correct input file"});
                place_lines();
                out::print({dashes60});
                out::line("");
                stop();
            }
        }
    }

    // Coverage: every quantum region in a cluster.
    if (std::find(quareg_to_cluster.begin(), quareg_to_cluster.end(), 0) != quareg_to_cluster.end()) {
        out::line("");
        out::print({"WARNING SENT BY SUBROUTINE " + routine_padded()});
        out::print({"WARNING in $quantum-cluster - some defined quantum regions are"});
        std::string unused = "not in use as part of a quantum cluster.";
        unused.resize(62, ' ');
        out::print({unused});
        out::print({"Region numbers are:"});
        list_line({}, region_numbers);
        out::print({"These regions belong to cluster numbers:"});
        list_line({}, quareg_to_cluster);
        out::print({"Zeros indicate quantum regions not in use."});
        out::print({"This is probably an error in your input file."});
        stop();
    }
}

} // namespace sq3::mod_check_quantum_clusters

namespace sq3::mod_get_quantum_clusters {

void get_quantum_clusters(const domain_boundaries_type& domain_borders) {
    std::vector<int> quantum_region_priorities, quareg_to_cluster;
    int n = 0;
    mod_check_quantum_regions::check_quantum_regions(domain_borders, quantum_region_priorities);
    mod_check_quantum_clusters::check_quantum_clusters(quantum_region_priorities, n, quareg_to_cluster);
    mod_cluster_quantum_regions::cluster_quantum_regions(domain_borders, quantum_region_priorities, n,
                                                         quareg_to_cluster, mod_labels::warningflagl);
}

} // namespace sq3::mod_get_quantum_clusters
