// The check of the "$regions" entries: numbering, priorities, geometry
// names, number and order of the values, shape rules and containment in the
// simulation domain; then the region border planes of every axis.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/region_shape_checks.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sq3::mod_check_regions {

namespace {

using block_entries::entries;
using mod_cluster_regions::base_geometry_names;
namespace masks = module_common_masks;

constexpr std::string_view keyword = "$regions";
const std::string keyword_line = "keyword  : $regions";
constexpr region_shape_checks::reader_words words = {keyword, "Region", "Please reduce size of region.",
                                                     "check_regions(...)"};
using region_shape_checks::kind;

// After the stop on a largest region number below the count of entries:
// each number that more than one entry gives, with the lines of its entries.
void name_repeated_numbers() {
    std::map<int, std::vector<int>> lines;
    for (entries e(keyword); e.next();) {
        int number = 0;
        if (e.get("region-number", number)) lines[number].push_back(e.line());
    }
    for (const auto& [number, at] : lines) {
        if (at.size() < 2) continue;
        std::string text = " region-number = " + std::to_string(number) + " stands in " +
                           std::to_string(at.size()) + " entries of $regions, on lines";
        for (std::size_t i = 0; i < at.size(); ++i)
            text += (i == 0 ? " " : i + 1 == at.size() ? " and " : ", ") + std::to_string(at[i]);
        out::line(text + " of " + std::string(block_entries::input_file()) + ".");
    }
}

} // namespace

void check_regions(const domain_boundaries_type& domain_boundaries, int& number_of_regions,
                   std::vector<int>& region_numbers, std::vector<int>& region_priorities,
                   std::vector<region_planes_type>& region_planes) {
    base_geometry_names names;
    get_base_names(names);
    int minimum_priority = 0;
    get_defaults(minimum_priority);
    const int dim = masks::domain_dimension;

    block_entries::require_keyword<int>(keyword, "region-number");
    // Numbers: none below 1; the count N and the largest number M.
    const auto [n_entries, largest] =
        cluster_entries::count_numbers({keyword, "region-number", "region-number"});
    const int n = static_cast<int>(n_entries);

    // Numbers and priorities.
    region_numbers.assign(static_cast<std::size_t>(n + 1), 0);
    region_priorities.assign(static_cast<std::size_t>(n + 1), 0);
    int k = 0;
    for (entries e(keyword); e.next();) {
        int number = 0;
        e.get("region-number", number);
        region_numbers[static_cast<std::size_t>(k)] = number;
        int priority = 0;
        e.get("region-priority", priority);
        if (priority <= minimum_priority) {
            out::print({"- ERROR --- ERROR --- ERROR --- ERROR --- ERROR --- ERROR -"});
            out::print({"Detected inval input:"});
            out::line(" " + keyword_line);
            out::print({"specifier: region-priority = ", priority});
            out::print({"region-priority", " must be greater then ", minimum_priority});
            stop();
        }
        region_priorities[static_cast<std::size_t>(k)] = priority;
        ++k;
    }

    // Numbering: exactly 1 .. N. The numbers are compared with the count
    // before any flag vector is sized by them, so that a huge number cannot
    // size an array; a largest number above N always leaves a gap.
    if (largest + 1 < n_entries + 1) {
        out::print({"Error check_regions:"});
        out::print(
            {"Max. region-number < no. of defined regions: ", static_cast<int>(largest + 1), " < ", n + 1});
        out::print({"Possible error: You assigned to two regions the same region-number."});
        out::print({"Keyword: $region"});
        name_repeated_numbers();
        stop();
    }
    region_numbers[static_cast<std::size_t>(n)] = n + 1;
    region_priorities[static_cast<std::size_t>(n)] = 0;
    if (largest > n_entries || !cluster_entries::covers_one_to(region_numbers, n + 1)) {
        out::print({"ERROR in $region - regions are missing, number consecutively"});
        out::print({"Region numbers must be sortable as (1,2,3,4,.....) !"});
        out::print({"Region numbers you have defined are:"});
        std::vector<out::item> items;
        for (int r : region_numbers)
            items.emplace_back(r);
        out::line(fortran_format::free_format(items));
        cluster_entries::place_numbers_outside(keyword, "region-number", n, "region");
        stop();
    }

    // Names allowed in the dimension.
    region_shape_checks::check_geometry_names(words, names);
    const std::vector<region_shape_checks::checked_region> shapes =
        region_shape_checks::check_shapes(words, domain_boundaries, names);

    // Region border planes: per axis the region's border coordinates.
    region_planes.assign(static_cast<std::size_t>(dim), region_planes_type{});
    auto add = [&](int i, int region, double x) {
        region_planes[static_cast<std::size_t>(i)].region_number.push_back(region);
        region_planes[static_cast<std::size_t>(i)].coordinates.push_back(x);
    };
    auto add_pair_list = [&](int i, int region, const std::vector<double>& v) {
        const double lower = v[static_cast<std::size_t>(2 * i)],
                     upper = v[static_cast<std::size_t>(2 * i + 1)];
        add(i, region, lower);
        if (lower != upper) add(i, region, upper);
    };
    for (int i = 0; i < dim; ++i) {
        for (const auto& c : shapes) {
            switch (c.shape) {
            case kind::box:
                add(i, c.number, c.lists[static_cast<std::size_t>(i)][0]);
                add(i, c.number, c.lists[static_cast<std::size_t>(i)][1]);
                break;
            case kind::corners: {
                const auto& v = c.lists[0];
                for (std::size_t cn = 0; cn * static_cast<std::size_t>(dim) < v.size(); ++cn)
                    add(i, c.number, v[cn * static_cast<std::size_t>(dim) + static_cast<std::size_t>(i)]);
                break;
            }
            case kind::semi_ellipse:
            case kind::semiellipsoid:
                add_pair_list(i, c.number, c.lists[0]);
                add(i, c.number, c.lists[1][static_cast<std::size_t>(i)]);
                break;
            case kind::frustum:
                add_pair_list(i, c.number, c.lists[0]);
                add_pair_list(i, c.number, c.lists[1]);
                break;
            }
        }
    }
    number_of_regions = n + 1;
}

} // namespace sq3::mod_check_regions
