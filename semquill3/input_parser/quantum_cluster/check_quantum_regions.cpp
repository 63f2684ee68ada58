// The check of "$quantum-regions": numbering, priorities, geometry names and
// the values of every shape.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/quantum_cluster/mod_check_quantum_regions.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/region_shape_checks.hpp"

#include <algorithm>

namespace sq3::mod_check_quantum_regions {

namespace {

using block_entries::entries;

constexpr std::string_view keyword = "$quantum-regions";
constexpr region_shape_checks::reader_words words = {
    keyword, "Quantum region", "Please reduce size of quantum region.", "check_quantum_regions(...)"};

[[noreturn]] void numbering_error(const std::vector<int>& listing, int count) {
    out::print({"ERROR in $quantum-region:"});
    out::print({"Either regions are missing or multiple defined!"});
    out::print({"Quantum region numbers must be sortable as (1,2,3,4,.....) !"});
    out::print({"Quantum region numbers you have defined are:"});
    std::vector<out::item> items;
    for (int r : listing)
        items.emplace_back(r);
    out::line(fortran_format::free_format(items));
    cluster_entries::place_numbers_outside(keyword, "region-number", count, "quantum region");
    stop();
}

} // namespace

void check_quantum_regions(const domain_boundaries_type& domain_borders,
                           std::vector<int>& quantum_region_priorities) {
    mod_cluster_regions::base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);

    // Counting: no number below 1; the count C and the highest number M.
    const auto [count, highest] = cluster_entries::count_numbers({keyword, "region-number", "region-number"});
    quantum_region_priorities.clear();
    if (count == 0) return;

    // Numbers and priorities. Slots are only made for a highest number that
    // the count bounds; above that a gap is certain, and the message lists
    // the numbers in entry order instead of slot by slot.
    const bool slotted = cluster_entries::slots_listable(count, highest);
    const auto n = static_cast<std::size_t>(slotted ? std::max(highest, count) : count);
    std::vector<int> quantum_region_numbers(slotted ? n : 0, 0), given;
    quantum_region_priorities.assign(n, 0);
    for (entries e(keyword); e.next();) {
        int number = 0, priority = 0;
        e.get("region-number", number);
        e.get("region-priority", priority);
        if (slotted)
            at1(quantum_region_numbers, number) = number;
        else
            given.push_back(number);
        if (priority <= minimum_priority) {
            out::print({"- ERROR --- ERROR --- ERROR --- ERROR --- ERROR --- ERROR -"});
            out::print({"Detected inval input:"});
            out::line(" keyword  : $quantum-regions");
            out::print({"specifier: region-priority = ", priority});
            out::print({"region-priority", " must be greater then ", minimum_priority});
            stop();
        }
        if (slotted) at1(quantum_region_priorities, number) = priority;
    }
    if (!slotted) numbering_error(given, static_cast<int>(count));
    if (std::find(quantum_region_numbers.begin(), quantum_region_numbers.end(), 0) !=
        quantum_region_numbers.end())
        numbering_error(quantum_region_numbers, static_cast<int>(count));

    // Geometry names, then the values of every shape.
    region_shape_checks::check_geometry_names(words, names);
    region_shape_checks::check_shapes(words, domain_borders, names);
}

} // namespace sq3::mod_check_quantum_regions
