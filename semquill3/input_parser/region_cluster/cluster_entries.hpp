// The readings and checks that the region clustering ("$regions",
// "$region-cluster") and the quantum clustering ("$quantum-regions",
// "$quantum-cluster") share. The two differ only in their keywords and in
// the words of their messages.
#pragma once

#include "common/output.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::cluster_entries {

// One free-format line: the items of `head`, then the numbers.
void int_list_line(std::initializer_list<out::item> head, const std::vector<int>& values);

// The entry count of a numbered block and its highest number.
struct entry_count {
    long long count = 0;
    long long highest = 0;
};

// The words of the message on a number below 1.
struct number_words {
    std::string_view keyword;   // "$region-cluster"
    std::string_view specifier; // "cluster-number"
    std::string_view label;     // "Cluster-number", the subject of "... must be > 0"
};

// Counts the entries up to the first one without a number; a number below 1
// ends the run with its message.
entry_count count_numbers(const number_words& words);

// Whether the numbers of a block can be listed slot by slot (slot k holding
// k or 0) in the message on a gap or a repetition: a highest number at most
// this far above the count; a higher one is never used to size anything,
// and the message lists the numbers as given.
inline bool slots_listable(long long count, long long highest) {
    return highest <= 4 * count + 16;
}

// Whether every number of 1 .. m stands in `numbers` and no other. Fewer
// numbers than m cannot cover it, so m never sizes anything then.
bool covers_one_to(const std::vector<int>& numbers, long long m);

// After the stop on numbers that do not cover 1 .. count: the entries of
// the keyword whose number lies outside that range or repeats an earlier
// one, each with its line; `what` names the numbers ("region").
void place_numbers_outside(std::string_view keyword, std::string_view specifier, int count,
                           std::string_view what);

// The words of the messages of the region lists of a cluster block.
struct assignment_words {
    std::string_view keyword;        // "$region-cluster"
    std::string_view alien_owner;    // the line before the cluster of an unknown region
    std::string_view cluster_label;  // "cluster no. ", before a cluster number
    void (*place_lines)() = nullptr; // lines of the place, before the closing dashes
};

// Reads the "region-numbers" of every entry and returns the cluster of every
// region (element r - 1 for region r, 0 for none). A region unknown to
// `region_numbers` or in two clusters ends the run; one given twice to the
// same cluster is warned about.
void assign_regions(const assignment_words& words, const std::vector<int>& region_numbers,
                    std::vector<int>& region_to_cluster);

// The value of `specifier` of every cluster 1 .. n, 0 where its entry gives none.
void read_cluster_levels(std::string_view keyword, std::string_view specifier, int n,
                         std::vector<double>& levels);

// Every entry of the regions block as the point tests need it, by region
// number (priority 0): the values in the order of the geometry's list.
std::vector<mod_cluster_regions::region_shape>
read_shapes(std::string_view keyword, const mod_cluster_regions::base_geometry_names& names,
            const std::array<int, 6>& list_sizes, int n_regions);

// The activity of clusters 1 .. n of a cluster block: only a
// "deactivate-cluster" of "yes", "Yes" or "YES" switches one off, any other
// value leaves it on without a word. Element c - 1 belongs to cluster c.
std::vector<bool> active_clusters(std::string_view keyword, int n);

// The point list of every cluster 1 .. n (ascending) and the cluster of
// every material grid point, from the region of every point (0: in no
// region, so in no cluster) and the cluster of every region. Returns 0, or
// the first point (from 1) whose region has no cluster; nothing is filled then.
int fill_cluster_points(const std::vector<int>& region_of_point, const std::vector<int>& region_to_cluster,
                        int n, std::vector<type_cluster_grid_points>& lists, std::vector<int>& belongs);

// The line " <label> c: no. of material grid points = count" of every cluster.
void point_count_lines(std::string_view label, const std::vector<type_cluster_grid_points>& lists);

// Writes the map file that `specifier` of the first "$output-geometry" entry
// names, when it names one (see write_cluster_map).
void write_named_cluster_map(std::string_view specifier, const std::vector<int>& belongs,
                             std::string_view contents);

// Writes the grid sizes, then per material grid point its cluster number and
// coordinates, into the file `name` of the working directory (its separators
// turned into "_"). `contents` ends the message on a failed file ("cluster
// numbers on grid!").
void write_cluster_map(std::string_view name, const std::vector<int>& belongs, std::string_view contents);

} // namespace sq3::cluster_entries
