/*
 * Reads numbered input blocks entry by entry, checks their numbers and turns them into tables
 * indexed by region, cluster or grid point, which can be written out as a text map. Keywords and
 * message words come in as arguments, so one loop can serve several blocks. The checks on the
 * numbering belong first, because the later readers use the numbers they find as table positions.
 * Number k stands at element k - 1, and 0 means no owner. Errors in the numbers or region lists
 * are reported and end the run through stop.
 */
#include "input_parser/region_cluster/cluster_entries.hpp"

#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <fstream>

namespace sq3::cluster_entries {

namespace {

using block_entries::entries;
using mod_cluster_regions::base_geometry;
using mod_cluster_regions::region_shape;
namespace masks = module_common_masks;
namespace conv = module_common_grid_conversion;

const std::string dashes60(60, '-');

} // namespace

void int_list_line(std::initializer_list<out::item> head, const std::vector<int>& values) {
    std::vector<out::item> items(head);
    for (int v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// Count and highest are returned together because the caller learns from their difference: numbers
// 1, 2, 4 give count 3 and highest 4, a gap, while 1, 2, 2 give count 3 and highest 2, a
// repetition. An empty block returns 0 and 0.
entry_count count_numbers(const number_words& words) {
    entry_count n;
    for (entries e(words.keyword); e.next();) {
        int number = 0;
        // Ends the whole walk, so entries behind one without the number are neither counted nor
        // checked.
        if (!e.get(words.specifier, number)) break;
        if (number < 1) {
            out::line("");
            out::print(
                {input_parser::cat("ERROR in ", words.keyword, ", specifier = ", words.specifier, ".")});
            out::print({input_parser::cat(words.label, " must be > 0")});
            out::print({"Wrong input was found in line number = ", e.line()});
            out::line("");
            stop();
        }
        ++n.count;
        n.highest = std::max<long long>(n.highest, number);
    }
    return n;
}

// Repetitions alone do not fail here: {1, 2, 2} with m = 2 returns true, so a caller that needs
// unique numbers must also compare the count with m. With m = 0 only an empty list passes. m must
// not be negative, since it becomes an unsigned size.
bool covers_one_to(const std::vector<int>& numbers, long long m) {
    // This test has to precede the allocation: a highest number of 2000000000 among three entries
    // returns here, before it can ask for two billion flags.
    if (m > static_cast<long long>(numbers.size())) return false;
    std::vector<bool> seen(static_cast<std::size_t>(m), false);
    for (int v : numbers) {
        if (v < 1 || v > m) return false;
        at1(seen, v) = true;
    }
    return std::find(seen.begin(), seen.end(), false) == seen.end();
}

void place_numbers_outside(std::string_view keyword, std::string_view specifier, int count,
                           std::string_view what) {
    out::line(" The " + std::string(what) + " numbers outside 1 to " + std::to_string(count) +
              ", or given twice, stand at:");
    std::vector<char> seen(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (block_entries::entries e(keyword); e.next();) {
        int number = 0;
        e.get(specifier, number);
        // The range tests come first so that at1 sees just numbers from 1 to count. With count 3
        // and the numbers 1, 5, 1, the second entry is printed for its range and the third as a
        // repeat, while the first marks its slot silently.
        if (number < 1 || number > count || at1(seen, number) != 0)
            block_entries::place_lines(e.line(), keyword, specifier, block_entries::labels::compact);
        else
            at1(seen, number) = 1;
    }
}

// Which regions exist is decided by the size of region_numbers alone, the contents being used for
// the message, so the caller must pass numbers that run densely from 1. Entries are taken in input
// order, and the first to list a region becomes its owner.
void assign_regions(const assignment_words& words, const std::vector<int>& region_numbers,
                    std::vector<int>& region_to_cluster) {
    const int regions = static_cast<int>(region_numbers.size());
    // Zero marks a region without owner, so cluster numbers below 1 must have been refused before
    // this call.
    region_to_cluster.assign(region_numbers.size(), 0);
    // The line of the entry that gave each region its cluster.
    std::vector<int> owner_line(region_numbers.size(), 0);
    auto close = [&]() {
        if (words.place_lines) words.place_lines();
        out::print({dashes60});
        out::line("");
    };
    for (entries e(words.keyword); e.next();) {
        int c = 0;
        e.get("cluster-number", c);
        const std::vector<int>* list = nullptr;
        if (!e.get("region-numbers", list)) continue;
        const int line = e.line();
        for (int r : *list) {
            if (r < 1 || r > regions) {
                out::line("");
                out::print({dashes60});
                out::print({"ERROR: Who in the hell is region no. ", r, " ?"});
                int_list_line({"Region numbers I know are: "}, region_numbers);
                out::print({"Give me a hint what you are talking about!"});
                out::print({words.alien_owner});
                out::print({"cluster no. ", c});
                out::print({"You wrote this crazy input in line number = ", line});
                close();
                stop();
            }
            // owner refers into the table, so the assignment below records the cluster. If cluster
            // 1 lists 3, 3, the second 3 finds owner 1 and draws a warning; if cluster 2 lists 3
            // as well, the run ends.
            int& owner = at1(region_to_cluster, r);
            if (owner == 0) {
                owner = c;
                at1(owner_line, r) = line;
            } else if (owner == c) {
                out::line("");
                out::print({dashes60});
                out::print({"WARNING:  Multiple assignment of region ", r, " to"});
                out::print({words.cluster_label, c});
                out::print({"Don`t sleep when you type your input!"});
                out::print({"You wrote this crazy input in line number = ", line});
                close();
            } else {
                out::line("");
                out::print({dashes60});
                out::print({"ERROR: Assignment of one region to different clusters!"});
                out::print({"Region no. ", r, " already assigned to cluster."});
                out::print({"Region belongs to cluster no. ", owner});
                out::print({input_parser::cat("and (?) to ", words.cluster_label), c});
                out::print({"Clean up your brain - drink a coffee - correct input file"});
                close();
                // Both entries that list the region.
                for (const auto& [cluster, at] : {std::pair{owner, at1(owner_line, r)}, std::pair{c, line}}) {
                    out::write("(A,I0,A,A,I0,A)",
                               {" Region ", r, " is listed by ",
                                std::string(words.keyword) + " cluster-number = ", cluster, ":"});
                    block_entries::place_lines(at, words.keyword, "region-numbers",
                                               block_entries::labels::compact);
                }
                stop();
            }
        }
    }
}

// The cluster numbers must already be known to lie in 1 to n, as they are used as positions in
// levels. An explicit 0 cannot be told from an absent specifier afterwards.
void read_cluster_levels(std::string_view keyword, std::string_view specifier, int n,
                         std::vector<double>& levels) {
    levels.assign(static_cast<std::size_t>(n), 0.0);
    for (entries e(keyword); e.next();) {
        int c = 0;
        e.get("cluster-number", c);
        double value = 0.0;
        if (e.get(specifier, value)) at1(levels, c) = value;
    }
}

// The region numbers must have been checked against n_regions beforehand, since each shape goes to
// the slot of its number.
std::vector<region_shape> read_shapes(std::string_view keyword,
                                      const mod_cluster_regions::base_geometry_names& names,
                                      const std::array<int, 6>& list_sizes, int n_regions) {
    std::vector<region_shape> shapes(static_cast<std::size_t>(n_regions));
    if (n_regions == 0) return shapes; // the block may be absent: nothing to read
    for (entries e(keyword); e.next();) {
        region_shape s;
        e.get("region-number", s.number);
        e.get("base-geometry", s.name);
        s.name = std::string(input_parser::rtrim(s.name));
        s.geometry = mod_cluster_regions::geometry_of(names, s.name);
        // The list gets its full length for this geometry at once, filled with zeros, so
        // coordinates that the input omits read as 0 and the length does not depend on how many
        // were typed.
        s.values.assign(static_cast<std::size_t>(at1(list_sizes, mod_cluster_regions::list_of(s.geometry))),
                        0.0);
        // The position carries over from one copy call to the next, so several specifiers fill one
        // list back to back, and numbers beyond its length are dropped. The order of the copy
        // calls below is therefore the layout of values.
        std::size_t at = 0;
        auto copy = [&](std::string_view spec) {
            const std::vector<double>* v = nullptr;
            if (!e.get(spec, v)) return;
            for (double x : *v)
                if (at < s.values.size()) s.values[at++] = x;
        };
        switch (s.geometry) {
        case base_geometry::box_1d:
        case base_geometry::box_2d:
        case base_geometry::box_3d:
            for (int i = 0; i < masks::domain_dimension; ++i) {
                static constexpr const char* axis_spec[] = {"x-coordinates", "y-coordinates",
                                                            "z-coordinates"};
                // The mask holds axis numbers from 1, hence the - 1. A two-dimensional domain with
                // mask values 1 and 3 reads x-coordinates, then z-coordinates: x = 0 10 and z = 5
                // 20 become 0, 10, 5, 20 when the list has four places.
                copy(axis_spec[masks::mask_domain_to_xyz[static_cast<std::size_t>(i)] - 1]);
            }
            break;
        case base_geometry::triangle:
        case base_geometry::triangular_prism:
            copy("corner-coordinates");
            break;
        case base_geometry::semi_ellipse:
            copy("semi-ellipse-base");
            copy("semi-ellipse-top");
            break;
        default: // semiellipsoid and the three frustums
            copy("base-coordinates");
            copy("top-coordinates");
            break;
        }
        s.line = e.line();
        const int number = s.number;
        at1(shapes, number) = std::move(s);
    }
    return shapes;
}

std::vector<bool> active_clusters(std::string_view keyword, int n) {
    constexpr std::size_t text_width = 40;
    std::vector<bool> active(static_cast<std::size_t>(n), true);
    for (entries e(keyword); e.next();) {
        int c = 0;
        e.get("cluster-number", c);
        std::string off;
        if (!e.get("deactivate-cluster", off)) continue;
        if (off.size() > text_width)
            input_parser::too_long_input("value", block_entries::input_file(), e.line(), keyword,
                                         "deactivate-cluster", text_width, off.size());
        const std::string_view v = input_parser::rtrim(off);
        // The cluster number serves as an index just as it was read, so it must have been checked
        // to lie in 1 to n before this call.
        if (v == "yes" || v == "Yes" || v == "YES") active[static_cast<std::size_t>(c - 1)] = false;
    }
    return active;
}

int fill_cluster_points(const std::vector<int>& region_of_point, const std::vector<int>& region_to_cluster,
                        int n, std::vector<type_cluster_grid_points>& lists, std::vector<int>& belongs) {
    // Counted first, so that every list is allocated once and filled in one ascending scan.
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    for (std::size_t l = 0; l < region_of_point.size(); ++l) {
        const int r = region_of_point[l];
        if (r == 0) continue;
        const int c = at1(region_to_cluster, r);
        // Leaves before lists or belongs are touched. The point is numbered from 1, which keeps 0
        // free to mean success.
        if (c < 1) return static_cast<int>(l + 1);
        ++at1(count, c);
    }
    lists.assign(static_cast<std::size_t>(n), type_cluster_grid_points{});
    for (int c = 1; c <= n; ++c)
        at1(lists, c).grid_points.reserve(static_cast<std::size_t>(at1(count, c)));
    belongs.assign(region_of_point.size(), 0);
    // With points in regions 2, 0, 1 and regions 1, 2 in clusters 2, 1, cluster 1 receives point
    // 1, cluster 2 receives point 3, and belongs becomes 1, 0, 2. The test of c is not repeated,
    // as the first pass went over the same points.
    for (std::size_t l = 0; l < region_of_point.size(); ++l) {
        const int r = region_of_point[l];
        if (r == 0) continue;
        const int c = at1(region_to_cluster, r);
        at1(lists, c).grid_points.push_back(static_cast<int>(l + 1));
        belongs[l] = c;
    }
    return 0;
}

void point_count_lines(std::string_view label, const std::vector<type_cluster_grid_points>& lists) {
    for (std::size_t c = 0; c < lists.size(); ++c)
        out::write("(A,I5,A,I8)",
                   {input_parser::cat(" ", label, " "), static_cast<int>(c + 1),
                    ": no. of material grid points = ", static_cast<int>(lists[c].grid_points.size())});
}

void write_named_cluster_map(std::string_view specifier, const std::vector<int>& belongs,
                             std::string_view contents) {
    constexpr std::string_view geometry_keyword = "$output-geometry";
    constexpr std::size_t name_width = 40;
    std::string file;
    entries output(geometry_keyword);
    output.next();
    if (!output.get(specifier, file)) return;
    if (file.size() > name_width)
        input_parser::too_long_input("value", block_entries::input_file(), output.line(), geometry_keyword,
                                     specifier, name_width, file.size());
    write_cluster_map(std::string(input_parser::trim(file)), belongs, contents);
}

void write_cluster_map(std::string_view given, const std::vector<int>& belongs, std::string_view contents) {
    // The name is the input's, taken as a file of the working directory.
    const std::string name = directoryfileexist::file_label(given);
    result_stream f(name, std::ios::trunc);
    auto failed = [&]() {
        out::print({input_parser::cat("Error in OPEN for output file >", name, "< containing ")});
        out::print({contents});
        stop();
    };
    if (!f) failed();
    for (int s : conv::grid_size)
        f << ' ' << fortran_format::format_i(s, 5);
    f << '\n';
    const int dim = masks::domain_dimension;
    std::array<double, 3> x{};
    for (std::size_t p = 0; p < belongs.size(); ++p) {
        // Row p describes grid point p + 1, so belongs must follow the point numbering of the grid
        // conversion.
        conv::get_geo_coordinates(x, static_cast<int>(p + 1));
        f << ' ' << fortran_format::format_i(belongs[p], 3);
        for (int d = 0; d < dim; ++d)
            f << ' ' << fortran_format::format_e(x[static_cast<std::size_t>(d)], 16, 6);
        f << '\n';
    }
    // Tested again because a write error in the rows shows up in the state of the stream, even if
    // the file could be opened.
    if (!f) failed();
}

} // namespace sq3::cluster_entries
