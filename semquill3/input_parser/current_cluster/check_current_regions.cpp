// The check of "$current-regions": numbering, priorities, geometry names and
// the values of every shape; the default current region closes the list.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/region_shape_checks.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>

namespace sq3::mod_check_current_regions {

namespace {

using block_entries::entries;

constexpr std::string_view keyword = "$current-regions";
constexpr region_shape_checks::reader_words words = {
    keyword, "Current region", "Please reduce size of current region.", "check_current_regions(...)"};

[[noreturn]] void numbering_error(const std::vector<int>& listing, int count) {
    out::print({"ERROR in $current-region:"});
    out::print({"Either regions are missing or multiply defined!"});
    out::print({"Current region numbers must be sortable as (1,2,3,4,.....) !"});
    out::print({"Current region numbers you have defined are:"});
    cluster_entries::int_list_line({}, listing);
    cluster_entries::place_numbers_outside(keyword, "region-number", count, "current region");
    stop();
}

} // namespace

void check_current_regions(const domain_boundaries_type& domain_coordinates,
                           std::vector<int>& current_region_priorities) {
    mod_cluster_regions::base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);

    // Counting: no number below 1; the count C and the highest number M.
    // The default region takes the number max(C, M) + 1, which is N + 1 for
    // valid input. Slots are only made for a highest number that the count
    // bounds; above that a gap is certain, and the message lists the numbers
    // in entry order, then the default region's 0.
    const auto [count, highest] = cluster_entries::count_numbers({keyword, "region-number", "region-number"});
    const bool slotted = cluster_entries::slots_listable(count, highest);
    const auto n_cr = static_cast<std::size_t>((slotted ? std::max(count, highest) : count) + 1);
    current_region_priorities.assign(n_cr, minimum_priority);
    if (count == 0) return;

    // Numbers and priorities.
    std::vector<int> current_region_numbers(slotted ? n_cr : 0, 0), given;
    for (entries e(keyword); e.next();) {
        int number = 0, priority = 0;
        if (!e.get("region-number", number)) continue;
        e.get("region-priority", priority);
        if (slotted)
            at1(current_region_numbers, number) = number;
        else
            given.push_back(number);
        if (priority <= minimum_priority) {
            out::print({"- ERROR --- ERROR --- ERROR --- ERROR --- ERROR --- ERROR -"});
            out::print({"Detected inval input:"});
            out::line(input_parser::cat(" keyword  : ", keyword));
            out::print({"specifier: region-priority = ", priority});
            out::print({"region-priority", " must be greater then ", minimum_priority});
            stop();
        }
        if (slotted) at1(current_region_priorities, number) = priority;
    }
    if (!slotted) {
        given.push_back(0);
        numbering_error(given, static_cast<int>(count));
    }
    // Every slot but the default region's must hold its number.
    if (std::find(current_region_numbers.begin(), current_region_numbers.end() - 1, 0) !=
        current_region_numbers.end() - 1)
        numbering_error(current_region_numbers, static_cast<int>(count));

    // Geometry names, then the values of every shape.
    region_shape_checks::check_geometry_names(words, names);
    region_shape_checks::check_shapes(words, domain_coordinates, names);
}

} // namespace sq3::mod_check_current_regions
